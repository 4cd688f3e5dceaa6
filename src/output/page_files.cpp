// SPDX-License-Identifier: MIT
// Drawing a page into its file: the PNG encoded as it is written, the PDF printed into the file
// that takes the page's place and checked whole there, the metafile and its SVG written while
// they are recorded, each through one FileReplacement.
#include "output/page_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "files/file_replacement.h"
#include "metafile/wmf_reader.h"
#include "metafile/wmf_svg.h"
#include "output/page_jobs.h"
#include "output/pdf_document_id.h"
#include "output/png_encoding.h"
#include "output/window_picture.h"
#include "painter/banded_drawing.h"
#include "painter/qt_printer_surface.h"
#include "painter/qt_raster_surface.h"

namespace karvo::output {

namespace {

// The reasons a run ends without its page; the file written so far is dropped.
struct PageNotWritten {
    std::string reason;
};

[[noreturn]] void notWritten(std::string reason) { throw PageNotWritten{std::move(reason)}; }

// zlib fails only for want of memory: the encoder's writes never fail (a failed write ends
// the page by itself).
constexpr auto kNoMemoryForPng =
    "there is not enough memory for the page: the PNG could not be encoded";

// Where a page's bytes go: a file being replaced, or bytes in memory.
class PageOutput {
  public:
    PageOutput() = default;
    virtual ~PageOutput() = default;
    PageOutput(const PageOutput&) = delete;
    PageOutput& operator=(const PageOutput&) = delete;
    // Appends `size` bytes; false, with error() set, when they could not be written.
    virtual bool write(const void* data, std::size_t size) = 0;
    // Writes over bytes written before (FileReplacement::overwrite).
    virtual bool overwrite(std::uint64_t offset, const void* data, std::size_t size) = 0;
    // True when what was written cannot be written over (FileReplacement::direct).
    [[nodiscard]] virtual bool direct() const = 0;
    [[nodiscard]] virtual std::string error() const = 0;
    // The file the page goes into, for a writer that writes it by itself; -1 when there is
    // none (FileReplacement::newFileDescriptor).
    [[nodiscard]] virtual int newFile() const { return -1; }
    // Takes what that writer wrote as the page written so far (FileReplacement::adoptWritten).
    virtual bool adoptWritten() { return false; }
};

class FileOutput final : public PageOutput {
  public:
    explicit FileOutput(model::FileReplacement& file) : m_file(file) {}
    bool write(const void* data, std::size_t size) override { return m_file.write(data, size); }
    bool overwrite(std::uint64_t offset, const void* data, std::size_t size) override {
        return m_file.overwrite(offset, data, size);
    }
    [[nodiscard]] bool direct() const override { return m_file.direct(); }
    [[nodiscard]] std::string error() const override { return m_file.error(); }
    [[nodiscard]] int newFile() const override { return m_file.newFileDescriptor(); }
    bool adoptWritten() override { return m_file.adoptWritten(); }

  private:
    model::FileReplacement& m_file;
};

// Bytes is std::string or QByteArray.
template <typename Bytes>
class MemoryOutput final : public PageOutput {
  public:
    explicit MemoryOutput(Bytes& bytes) : m_bytes(bytes) { m_bytes.clear(); }
    bool write(const void* data, std::size_t size) override {
        if constexpr (std::is_same_v<Bytes, QByteArray>) {
            // QByteArray's append grows into a new block and copies, twice the bytes at once;
            // reserve reallocates, which moves a large block without a copy.
            const qsizetype need = m_bytes.size() + static_cast<qsizetype>(size);
            if (need > m_bytes.capacity()) m_bytes.reserve(std::max(need, 2 * m_bytes.capacity()));
        }
        m_bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
        return true;
    }
    bool overwrite(std::uint64_t offset, const void* data, std::size_t size) override {
        const auto held = static_cast<std::size_t>(m_bytes.size());
        if (offset > held || size > held - offset) return false;
        std::memcpy(m_bytes.data() + offset, data, size);
        return true;
    }
    [[nodiscard]] bool direct() const override { return false; }
    [[nodiscard]] std::string error() const override { return "the page could not be kept"; }

  private:
    Bytes& m_bytes;
};

// The placeable header and the header before a metafile's records.
constexpr std::size_t kWmfHeadBytes = 40;

void writeOrEnd(PageOutput& file, const void* data, std::size_t size) {
    if (!file.write(data, size)) notWritten(file.error());
}

// A file without a name: in memory, or on the disk, for what an output that cannot be
// written over gets after its head; or the page's own new file opened again, for Qt's PDF
// writer, which writes only to a file name.
class ScratchFile {
  public:
    enum class Place { Memory, Disk };
    // The file open at `fd`, opened again for reading and writing; see ok().
    struct Reopen {
        int fd;
    };

    explicit ScratchFile(Place place) : m_fd(open(place)) {
        if (m_fd < 0)
            notWritten(std::string(place == Place::Memory ? kNoRoomForPdf : kNoTemporaryRoom) +
                       ": " + model::systemReason(errno));
    }
    explicit ScratchFile(Reopen file)
        : m_fd(file.fd < 0 ? -1
                           : ::open(("/proc/self/fd/" + std::to_string(file.fd)).c_str(),
                                    O_RDWR | O_CLOEXEC)) {}
    ~ScratchFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    [[nodiscard]] bool ok() const { return m_fd >= 0; }
    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] QString name() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }

    [[nodiscard]] off_t size() const { return ::lseek(m_fd, 0, SEEK_END); }

    // `size` bytes at `at`; fewer when the file is shorter.
    [[nodiscard]] std::string read(off_t at, std::size_t size) const {
        std::string out(size, '\0');
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n =
                ::pread(m_fd, out.data() + got, size - got, at + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        out.resize(got);
        return out;
    }

    // Writes `bytes` over the file's bytes at `at`; a failure ends the page.
    void writeAt(off_t at, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::pwrite(m_fd, bytes.data(), bytes.size(), at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) notWritten("the page could not be written back");
            bytes.remove_prefix(static_cast<std::size_t>(n));
            at += n;
        }
    }

    // Up to `into`'s size of bytes at `at`; 0 at the end.
    [[nodiscard]] std::size_t readInto(off_t at, std::span<std::uint8_t> into) const {
        for (;;) {
            const ssize_t n = ::pread(m_fd, into.data(), into.size(), at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) notWritten("the page could not be read back");
            return static_cast<std::size_t>(n);
        }
    }

    // Appends `bytes`; a failure ends the page.
    void append(std::span<const std::uint8_t> bytes) {
        const auto* data = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, data, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                notWritten(std::string(kNoTemporaryRoom) + ": " +
                           model::systemReason(n < 0 ? errno : EIO));
            data += n;
            left -= static_cast<std::size_t>(n);
        }
    }

    // Copies the whole file to `file` in pieces, through one buffer.
    void copyTo(PageOutput& file) const {
        constexpr std::size_t kPiece = 1 << 20;
        const off_t size = this->size();
        if (size <= 0) return;
        const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kPiece);
        for (off_t at = 0; at < size;) {
            const std::size_t n = readInto(at, {buffer.get(), kPiece});
            if (n == 0) notWritten("the page could not be read back");
            writeOrEnd(file, buffer.get(), n);
            at += static_cast<off_t>(n);
        }
    }

  private:
    static int open(Place place) {
        if (place == Place::Memory) return ::memfd_create("karvo-page.pdf", MFD_CLOEXEC);
        const char* tmp = std::getenv("TMPDIR");
        const std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
        // A file system without unnamed files: a named one, its name removed at once.
        std::string name = folder + "/karvo-page.XXXXXX";
        const int named = ::mkostemp(name.data(), O_CLOEXEC);
        if (named >= 0) ::unlink(name.c_str());
        return named;
    }

    int m_fd;
};

// Draws the page of a PNG and hands its picture to `use` while the picture's painter is still
// open: the pixels are read where they were drawn (a QImage taken out of an active painter
// would be a copy of the whole page, 140 MB at 600 dpi).
void drawPngImage(const render::PageSlots& slots, const PageFileOptions& o,
                  render::MessageSink* messages, const std::function<void(const QImage&)>& use) {
    if (!o.printerPicture) {
        if (o.picture != nullptr) {
            use(*o.picture);
            return;
        }
        // Only the page picture: no window shows a virtual canvas here, so its mesh lines,
        // half the drawing of the screen target, are left out.
        ScreenPage page;
        page.picture = makeScreenPicture(o.screen, o.pixelRatio);
        page.pixelRatio = o.pixelRatio;
        drawScreenPage(page, slots, o.screen, messages, o.beforeSlot, o.lines, o.readAhead);
        use(page.picture->image());
        return;
    }
    const auto printer = render::twipsPerPixelForDpi(o.printerDpi, o.printerDpi);
    surface::QtRasterSurface page(surface::pagePixelSize(printer.x, printer.y), o.printerDpi,
                                  o.printerDpi);
    // Printer fonts are fitted to their width on a screen picture; nothing is drawn there.
    const auto screenPicture = makeScreenPicture(o.screen);
    printPage(page, slots, o.screen, printer, *screenPicture, messages, o.lines, o.readAhead,
              o.beforeSlot);
    use(page.image());
}

void encodeOrEnd(PageOutput& file, const PngRows& rows) {
    const bool written = encodePng(rows, [&](std::string_view piece) {
        writeOrEnd(file, piece.data(), piece.size());
        return true;
    });
    if (!written) notWritten(kNoMemoryForPng);
}

// Plays the recorded calls of `calls` on `target`.
void playCallsOrEnd(const ScratchFile& calls, off_t& at, surface::DrawSurface& target) {
    try {
        surface::playDrawCalls(
            [&](std::span<std::uint8_t> into) {
                const std::size_t n = calls.readInto(at, into);
                at += static_cast<off_t>(n);
                return n;
            },
            target);
    } catch (const std::runtime_error&) {
        notWritten("the page's drawing could not be read back");
    }
}

// The printer's picture in bands of about `bandRows` rows: the print run is recorded first
// (its calls go to a file on the disk, drawn on one row only), then each band plays the calls
// again when the encoder comes to its first row. Only one band holds memory at a time.
void writeBandedPrinterPng(PageOutput& file, const render::PageSlots& slots,
                           const PageFileOptions& o, render::MessageSink* messages, QSize size,
                           int bandRows) {
    const auto printer = render::twipsPerPixelForDpi(o.printerDpi, o.printerDpi);
    const QRect part = o.pictureOfSelection
                           ? windowPixels(size, render::MetaScl(o.selection), printer)
                           : QRect(QPoint(0, 0), size);
    const auto newBand = [&](int top, int rows) {
        return std::make_unique<surface::QtBandSurface>(size, o.printerDpi, o.printerDpi, top,
                                                        rows);
    };
    ScratchFile calls(ScratchFile::Place::Disk);
    std::vector<surface::ClipBoundRows::Span> whole;
    QPoint pageDots;
    {
        // Measured on the picture's device as the whole picture measures; drawn on no row.
        const auto measure = newBand(0, 1);
        surface::BandRows none(*measure, -1, -1);
        surface::ClipBoundRows clipBound(none);
        surface::DrawCallRecorder recorder(
            clipBound, [&](std::span<const std::uint8_t> bytes) { calls.append(bytes); });
        // Printer fonts are fitted to their width on a screen picture; nothing is drawn there.
        const auto screenPicture = makeScreenPicture(o.screen);
        printPage(recorder, slots, o.screen, printer, *screenPicture, messages, o.lines,
                  o.readAhead, o.beforeSlot);
        recorder.finish();
        whole = clipBound.spans();
        pageDots = {measure->dotsPerMeterX(), measure->dotsPerMeterY()};
    }
    if (part.isEmpty()) notWritten("the selection lies outside the page");
    // The bands are those of the whole page: a band edge at the selection's edge would cut
    // its calls there as the whole picture does not.
    const std::vector<int> starts =
        surface::bandStarts(0, size.height() - 1, bandRows, std::move(whole));
    std::unique_ptr<surface::QtBandSurface> band;
    const QPoint dots = o.pictureOfSelection ? windowDotsPerMeter(printer) : pageDots;
    const PngRows picture{part.width(), part.height(), dots.x(), dots.y(), [&](int y) {
                              const int row = part.top() + y;
                              if (!band || row >= band->top() + band->rows()) {
                                  // The band that holds the row.
                                  const auto after =
                                      std::upper_bound(starts.begin(), starts.end(), row);
                                  const int top = *std::prev(after);
                                  const int end = after == starts.end() ? size.height() : *after;
                                  band.reset();
                                  band = newBand(top, end - top);
                                  surface::BandRows rows(*band, top, end - 1);
                                  off_t at = 0;
                                  playCallsOrEnd(calls, at, rows);
                              }
                              return band->row(row) + part.left();
                          }};
    encodeOrEnd(file, picture);
}

void writePng(PageOutput& file, const render::PageSlots& slots, const PageFileOptions& o,
              render::MessageSink* messages) {
    if (o.printerPicture) {
        if (o.printerDpi < 1 || o.printerDpi > 1200)
            notWritten("a PNG of the printer target takes at most 1200 dpi");
        const auto printer = render::twipsPerPixelForDpi(o.printerDpi, o.printerDpi);
        const QSize size = surface::pagePixelSize(printer.x, printer.y);
        const std::size_t rowBytes = 4 * static_cast<std::size_t>(std::max(1, size.width()));
        const std::size_t bandRows = std::max<std::size_t>(1, o.printerBandBytes / rowBytes);
        if (bandRows < static_cast<std::size_t>(size.height()))
            return writeBandedPrinterPng(file, slots, o, messages, size,
                                         static_cast<int>(bandRows));
    }
    const auto encode = [&](const QImage& image) {
        const bool written = encodePng(image, [&](std::string_view piece) {
            writeOrEnd(file, piece.data(), piece.size());
            return true;
        });
        if (!written) notWritten(kNoMemoryForPng);
    };
    drawPngImage(slots, o, messages, [&](const QImage& drawn) {
        if (!o.pictureOfSelection) {
            encode(drawn);
            return;
        }
        const render::TwipsPerPixel tpp =
            o.printerPicture ? render::twipsPerPixelForDpi(o.printerDpi, o.printerDpi)
                             : render::devicePixels(o.screen, o.pixelRatio);
        const QImage window = windowPicture(drawn, render::MetaScl(o.selection), tpp);
        if (window.isNull()) notWritten("the selection lies outside the page");
        encode(window);
    });
}

// Qt's PDF writer does not tell a failed write: a document is whole when it ends with
// "startxref", the offset of its cross-reference table and "%%EOF", and that offset holds
// the table. A lost piece anywhere moves the table or takes the end away.
bool pdfIsWhole(const ScratchFile& pdf) {
    const off_t size = pdf.size();
    if (size <= 0) return false;
    const off_t tailAt = size > 64 ? size - 64 : 0;
    const std::string tail = pdf.read(tailAt, static_cast<std::size_t>(size - tailAt));
    const std::size_t key = tail.rfind("startxref");
    if (key == std::string::npos) return false;
    std::size_t at = key + 9;
    while (at < tail.size() && std::isspace(static_cast<unsigned char>(tail[at]))) ++at;
    off_t offset = 0;
    bool digits = false;
    while (at < tail.size() && std::isdigit(static_cast<unsigned char>(tail[at]))) {
        offset = offset * 10 + (tail[at++] - '0');
        digits = true;
        if (offset > size) return false;
    }
    while (at < tail.size() && std::isspace(static_cast<unsigned char>(tail[at]))) ++at;
    if (!digits || tail.compare(at, 5, "%%EOF") != 0) return false;
    return pdf.read(offset, 4) == "xref";
}

// Why a document that Qt's writer, which tells no failed write, left short in `pdf` is so:
// the file system's own reason when the file cannot grow (a full disk, a quota).
std::string whyNotWhole(const ScratchFile& pdf) {
    const off_t size = pdf.size();
    const int e = ::posix_fallocate(pdf.fd(), std::max<off_t>(size, 0), off_t{1} << 20);
    if (e == ENOSPC || e == EDQUOT || e == EFBIG || e == EIO) return model::systemReason(e);
    return "the PDF could not be written whole";
}

// The date SOURCE_DATE_EPOCH gives (whole seconds since 1970, UTC), as a PDF writes a date:
// "YYYYMMDDHHmmSS"; none when it is not set or not such a number.
std::optional<std::string> sourceDate() {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr || *epoch == '\0') return std::nullopt;
    long long seconds = 0;
    const char* end = epoch + std::strlen(epoch);
    const auto [at, ec] = std::from_chars(epoch, end, seconds);
    if (ec != std::errc() || at != end || seconds < 0) return std::nullopt;
    const auto t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    if (::gmtime_r(&t, &utc) == nullptr || utc.tm_year + 1900 > 9999) return std::nullopt;
    char text[16];
    if (std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &utc) != 14) return std::nullopt;
    return std::string(text, 14);
}

// Qt dates the document with the time of the run, "/CreationDate (D:YYYYMMDDHHmmSSZ)" in UTC,
// in its information dictionary near the start. When SOURCE_DATE_EPOCH is set (the
// reproducible-builds convention), its date stands there instead, digit for digit, so that the
// same page gives the same bytes every time.
void dateFromSource(ScratchFile& pdf) {
    const std::optional<std::string> date = sourceDate();
    if (!date) return;
    const std::string head = pdf.read(0, 4096);
    // Qt 6.8 writes a /ModDate of the run's time beside it.
    for (const std::string_view key : {"/CreationDate (D:", "/ModDate (D:"}) {
        const std::size_t at = head.find(key);
        if (at == std::string::npos) continue;
        const std::size_t digits = at + key.size();
        if (head.size() < digits + 15 || head[digits + 14] != 'Z') continue;
        bool allDigits = true;
        for (std::size_t i = 0; i < 14; ++i)
            allDigits =
                allDigits && std::isdigit(static_cast<unsigned char>(head[digits + i])) != 0;
        if (allDigits) pdf.writeAt(static_cast<off_t>(digits), *date);
    }
    // And its XMP metadata the same times as xmp:CreateDate="YYYY-MM-DDTHH:MM:SS+HH:MM" in the
    // zone of the machine: the source date in UTC, "+00:00", stands there, length for length.
    const std::string& d = *date;
    const std::string iso = d.substr(0, 4) + '-' + d.substr(4, 2) + '-' + d.substr(6, 2) + 'T' +
                            d.substr(8, 2) + ':' + d.substr(10, 2) + ':' + d.substr(12, 2);
    for (const std::string_view key :
         {"xmp:CreateDate=\"", "xmp:ModifyDate=\"", "xmp:MetadataDate=\""}) {
        const std::size_t at = head.find(key);
        if (at == std::string::npos) continue;
        const std::size_t time = at + key.size();
        if (head.size() < time + 26 || head[time + 4] != '-' || head[time + 10] != 'T') continue;
        const char zone = head[time + 19];
        if (zone == 'Z') {
            pdf.writeAt(static_cast<off_t>(time), iso);
        } else if ((zone == '+' || zone == '-') && head[time + 22] == ':') {
            pdf.writeAt(static_cast<off_t>(time), iso + "+00:00");
        }
    }
}

void writePdf(PageOutput& file, const render::PageSlots& slots, const PageFileOptions& o,
              render::MessageSink* messages) {
    const auto screen = o.screen;
    const auto printer = render::twipsPerPixelForDpi(o.printerDpi, o.printerDpi);
    // Qt writes the document into the new file that takes the page's place, where it is
    // checked and given its date and identity: none of it is held in memory. An output
    // written straight into (standard output, a pipe) gets it through an unnamed file in the
    // temporary folder, or in memory when that folder cannot have it, and bytes in memory
    // through a file in memory.
    std::optional<ScratchFile> pdf;
    pdf.emplace(ScratchFile::Reopen{file.newFile()});
    const bool inPlace = pdf->ok();
    if (!inPlace && file.direct()) {
        try {
            pdf.emplace(ScratchFile::Place::Disk);
        } catch (const PageNotWritten&) {
            pdf.reset();
        }
    }
    if (!inPlace && !(pdf && pdf->ok())) pdf.emplace(ScratchFile::Place::Memory);
    QString error;
    auto page = surface::QtPrinterSurface::toPdf(pdf->name(), o.printerDpi, &error);
    if (!page) notWritten(error.toStdString());
    const auto screenPicture = makeScreenPicture(screen);
    printPage(*page, slots, screen, printer, *screenPicture, messages, o.lines, o.readAhead,
              o.beforeSlot);
    if (!page->finish(&error)) notWritten(error.toStdString());
    page.reset();
    if (!pdfIsWhole(*pdf)) notWritten(whyNotWhole(*pdf));
    dateFromSource(*pdf);
    if (!idFromContent(pdf->fd())) notWritten("the page could not be written back");
    if (!inPlace) {
        pdf->copyTo(file);
    } else if (!file.adoptWritten()) {
        notWritten(file.error());
    }
}

// Runs `write` for the pieces of a recording while the page is drawn: memory running out
// there ends the page, not only the graph being drawn.
template <class Write>
surface::WmfRecordSink pageSink(Write write) {
    return [write](std::span<const std::uint8_t> records) {
        try {
            write(records);
        } catch (const std::bad_alloc&) {
            notWritten("there is not enough memory for the page");
        }
    };
}

// The metafile goes to its place as it is recorded, after room for its headers, which are
// written over that room at the end. An output that cannot be written over gets the records
// through a file on the disk, after the headers.
void writeWmf(PageOutput& file, const render::PageSlots& slots, const PageFileOptions& o,
              surface::DrawSurface& measure, render::MessageSink* messages) {
    std::optional<ScratchFile> spill;
    if (file.direct()) {
        spill.emplace(ScratchFile::Place::Disk);
    } else {
        const std::vector<std::uint8_t> room(kWmfHeadBytes, 0);
        writeOrEnd(file, room.data(), room.size());
    }
    std::uint64_t recordBytes = 0;
    const auto sink = pageSink([&](std::span<const std::uint8_t> records) {
        // Stopped before it goes past what its header can count: never a file whose header
        // lies about its size.
        recordBytes += records.size();
        if (!surface::WmfRecorder::fitsHeader(recordBytes)) throw MetafileTooLarge();
        if (spill)
            spill->append(records);
        else
            writeOrEnd(file, records.data(), records.size());
    });
    const StreamedMetafile metafile =
        streamMetafile(slots, o.selection, o.screen, measure, sink, messages, o.lines, o.readAhead,
                       o.beforeSlot, o.progress, o.meshLines ? &o.meshLines : nullptr);
    if (metafile.heads.size() != kWmfHeadBytes)
        notWritten("the metafile has no room for its heads");
    if (!spill) {
        if (!file.overwrite(0, metafile.heads.data(), metafile.heads.size()))
            notWritten(file.error());
        return;
    }
    writeOrEnd(file, metafile.heads.data(), metafile.heads.size());
    spill->copyTo(file);
}

void writeMetafile(PageOutput& file, const render::PageSlots& slots, const PageFileOptions& o,
                   render::MessageSink* messages) {
    // Metafile text is measured on a screen picture, the virtual canvas of the windows. What
    // a text measures there depends on the picture's resolution, not on its size: one pixel
    // of it serves, without a page of memory to clear.
    surface::QtRasterSurface measure(QSize(1, 1), o.screen.dpiX(), o.screen.dpiY());
    if (o.kind == PageFileKind::Wmf) return writeWmf(file, slots, o, measure, messages);
    // The SVG is played from the records as they are made and goes to the file in pieces:
    // neither the metafile nor its document, several times its size, is held whole. It is
    // played and written on a thread of its own while the page is recorded.
    const render::MetaWindow window = render::MetaScl(o.selection);
    surface::SvgStreamThread svg(
        window.origin, {window.extX, window.extY},
        [&](std::string_view piece) { writeOrEnd(file, piece.data(), piece.size()); },
        o.lines == render::LineMode::Visible ? surface::SvgLines::Compact
                                             : surface::SvgLines::AsRecorded);
    const auto sink = pageSink([&](std::span<const std::uint8_t> records) { svg.play(records); });
    static_cast<void>(streamMetafile(slots, o.selection, o.screen, measure, sink, messages, o.lines,
                                     o.readAhead, o.beforeSlot, o.progress,
                                     o.meshLines ? &o.meshLines : nullptr));
    svg.end();
}

}  // namespace

render::LineMode defaultLines(PageFileKind kind) {
    return kind == PageFileKind::Pdf || kind == PageFileKind::Svg ? render::LineMode::Visible
                                                                  : render::LineMode::Painted;
}

std::optional<PageFileKind> pageFileKindOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    std::string ext(name.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png") return PageFileKind::Png;
    if (ext == "pdf") return PageFileKind::Pdf;
    if (ext == "wmf") return PageFileKind::Wmf;
    if (ext == "svg") return PageFileKind::Svg;
    return std::nullopt;
}

namespace {

// Draws the page into `out`; none when it was drawn whole, else why not.
std::optional<std::string> writePage(PageOutput& out, const render::PageSlots& slots,
                                     const PageFileOptions& options,
                                     render::MessageSink* messages) {
    try {
        const bool selected = options.kind == PageFileKind::Wmf ||
                              options.kind == PageFileKind::Svg || options.pictureOfSelection;
        if (selected && !render::metaWindowFits(options.selection))
            notWritten("the selection lies beyond what a metafile's window can hold");
        switch (options.kind) {
            case PageFileKind::Png:
                writePng(out, slots, options, messages);
                break;
            case PageFileKind::Pdf:
                writePdf(out, slots, options, messages);
                break;
            case PageFileKind::Wmf:
            case PageFileKind::Svg:
                writeMetafile(out, slots, options, messages);
                break;
        }
    } catch (const PageNotWritten& e) {
        return e.reason;
    } catch (const std::bad_alloc&) {
        // A page too large for the memory left (the metafile or SVG of millions of mesh
        // points) is not written; the run still ends with a clear error.
        return std::string(kNoMemoryForPage);
    } catch (const MetafileTooLarge& e) {
        return e.what();
    } catch (const surface::WmfError& e) {
        return std::string("the metafile cannot be played: ") + e.what();
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> writePageFile(const std::string& path, const render::PageSlots& slots,
                                         const PageFileOptions& options,
                                         render::MessageSink* messages) {
    model::FileReplacement file = path == "-"
                                      ? model::FileReplacement::toStandardOutput()
                                      : model::FileReplacement(path, model::LinkRule::FollowNamed,
                                                               model::FileAccess::UserFile);
    if (!file.ok()) return file.error();
    FileOutput out(file);
    if (auto error = writePage(out, slots, options, messages)) return error;
    if (!file.commit()) return file.error();
    return std::nullopt;
}

std::optional<std::string> drawPageBytes(std::string& bytes, const render::PageSlots& slots,
                                         const PageFileOptions& options,
                                         render::MessageSink* messages) {
    MemoryOutput out(bytes);
    auto error = writePage(out, slots, options, messages);
    if (error) bytes.clear();
    return error;
}

void recordPageBytes(QByteArray& bytes, const render::PageSlots& slots,
                     const PageFileOptions& options) {
    MemoryOutput out(bytes);
    try {
        writeMetafile(out, slots, options, nullptr);
    } catch (const PageNotWritten& e) {
        throw std::runtime_error(e.reason);
    }
    // Growing, the bytes took up to twice their size.
    bytes.squeeze();
}

}  // namespace karvo::output
