// SPDX-License-Identifier: MIT
// Fuzz target of a whole page: the input holds a format, a numeric and a comment file and an
// optional fourth part (separated by the byte 0x1E), drawn in slots A and D. The fourth part
// may name a metafile selection as four page millimetres "x1 y1 x2 y2" and ask for the visible
// lines of the meshes with a "v" after them; a "p" anywhere in it asks for the printed page as
// a PDF on Qt's PDF engine too (a run of its own costs several times the page's drawing).
//
// Every page is drawn on the surfaces the program draws with: the page picture and virtual
// canvas of the screen, a PDF printer page when asked for (its fonts fitted on a real screen
// picture) and the metafile recorder, whose recording is read back and played as SVG. The
// same runs, for a screen of 96 dpi and a printer of 600, go over checking surfaces that stop on a
// font restored that was never selected, text without a font or a polygon without points. Nothing
// may escape a drawing run, every font must be restored, the PDF must end whole and the metafile
// must read back whole.
//
// An input that makes a run cost far more than it asks for is stopped by the fuzzer's time
// and memory limits (scripts/fuzz). What a mesh asks for grows with its grid times its spline
// density, up to millions of points from a few bytes; a mesh of more than kMeshPoints points
// is left out (the slot drawn with an empty numeric box), so that the time limit finds the
// runs that cost more than their points, not the large meshes.
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "metafile/wmf_reader.h"
#include "metafile/wmf_svg.h"
#include "model/format_data.h"
#include "model/numeric_data.h"
#include "output/page_jobs.h"
#include "painter/qt_printer_surface.h"
#include "painter/qt_raster_surface.h"
#include "render/page_run.h"
#include "render/page_scale.h"

namespace {

using karvo::fuzz::require;

class CheckingSink final : public karvo::render::MessageSink {
  public:
    void show(const karvo::model::Message& m) override {
        require(!m.text.empty(), "a message has a text");
    }
    void graphSkipped(int slot, const karvo::model::Message& m) override {
        require(slot >= 1 && slot <= 6 && !m.text.empty() && !m.detail.empty(),
                "a skipped graph names its slot and why");
    }
};

// The mesh points that a page of these files draws per slot and target, beyond which its
// mesh is left out.
constexpr std::int64_t kMeshPoints = 5'000;

std::int64_t meshPoints(const karvo::model::Source& format, const karvo::model::Source& numeric) {
    if (numeric.empty()) return 0;
    const auto f = karvo::model::readFormat(format, {});
    if (!f.ok) return 0;
    const auto n = karvo::model::readNumeric(numeric, {});
    if (n.stop != karvo::model::NumericStop::None) return 0;
    const std::int64_t step = std::max<std::int64_t>(f.data.IPL, 0) + 1;
    const std::int64_t xn = n.data.XN, yn = n.data.YN;
    return yn * ((xn - 1) * step + 1) + xn * ((yn - 1) * step + 1);
}

// What the fourth part asks for.
struct PageChoice {
    karvo::render::Selection selection;
    karvo::render::LineMode lines = karvo::render::LineMode::Painted;
    bool pdf = false;
};

PageChoice choiceOf(std::string_view part) {
    PageChoice choice;
    const std::string text(part.substr(0, 200));
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    char mode[2] = {};
    const int got = std::sscanf(text.c_str(), "%f %f %f %f %1s", &x1, &y1, &x2, &y2, mode);
    // karvo-render refuses a selection beyond the metafile's range, and the canvas makes none.
    const karvo::render::Selection selection{x1, y1, x2, y2};
    if (got >= 4 && karvo::render::metaWindowFits(selection)) choice.selection = selection;
    if (got == 5 && mode[0] == 'v') choice.lines = karvo::render::LineMode::Visible;
    choice.pdf = text.find('p') != std::string::npos;
    return choice;
}

// An anonymous file in memory for Qt's PDF writer, which writes only to a file name.
class MemoryFile {
  public:
    MemoryFile() : m_fd(::memfd_create("karvo-fuzz.pdf", MFD_CLOEXEC)) {
        require(m_fd >= 0, "memfd_create");
    }
    ~MemoryFile() { ::close(m_fd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    [[nodiscard]] QString name() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }

    // The last bytes of the file, at most `size`.
    [[nodiscard]] std::string tail(std::size_t size) const {
        const off_t end = ::lseek(m_fd, 0, SEEK_END);
        require(end >= 0, "lseek of the PDF");
        const off_t at = end > static_cast<off_t>(size) ? end - static_cast<off_t>(size) : 0;
        std::string out(static_cast<std::size_t>(end - at), '\0');
        require(::pread(m_fd, out.data(), out.size(), at) == static_cast<ssize_t>(out.size()),
                "read of the PDF");
        return out;
    }

  private:
    int m_fd;
};

void checkingRuns(const karvo::render::PageSlots& slots, const PageChoice& choice,
                  karvo::render::TwipsPerPixel screen, karvo::render::TwipsPerPixel printer) {
    CheckingSink sink;
    karvo::fuzz::CheckingSurface picture, virtualCanvas;
    karvo::render::Target t = karvo::render::screenTarget(screen, picture, &virtualCanvas, &sink);
    t.lines = choice.lines;
    karvo::render::drawPage(slots, t);
    require(picture.balanced() && virtualCanvas.balanced(), "screen fonts restored");

    karvo::fuzz::CheckingSurface printerPage, screenPicture;
    karvo::output::printPage(printerPage, slots, screen, printer, screenPicture, &sink,
                             choice.lines);
    require(printerPage.balanced() && screenPicture.balanced(), "printer fonts restored");

    karvo::fuzz::CheckingSurface measure;
    const auto metafile = karvo::output::recordMetafile(slots, choice.selection, screen, measure,
                                                        &sink, choice.lines);
    require(measure.balanced(), "measuring fonts restored");
    const auto wmf = karvo::surface::readWmf(metafile.wmf);
    require(wmf.records.size() >= 4, "the recording holds its window");
}

// The real surfaces draw for a screen of 24 dpi, the lowest karvo-render takes, and a printer
// of 150 dpi: the same drawing on pictures a sixteenth of the size, whose pixels would otherwise
// be most of the time an input takes.
constexpr int kRealScreenDpi = 24;
constexpr int kRealPrinterDpi = 150;

// A screen picture of one pixel: what a text measures, and the width a printer font is fitted
// to, depend on the picture's resolution, not on its size (karvo-render measures the metafile
// on one too), and a page of pixels to clear for every input would cost more than the drawing.
karvo::surface::QtRasterSurface measuringPicture(karvo::render::TwipsPerPixel screen) {
    return {QSize(1, 1), 1440.0 / screen.x, 1440.0 / screen.y};
}

void realRuns(const karvo::render::PageSlots& slots, const PageChoice& choice,
              karvo::render::TwipsPerPixel screen, karvo::render::TwipsPerPixel printer) {
    CheckingSink sink;
    karvo::output::ScreenPage page = karvo::output::makeScreenPage(screen);
    karvo::output::drawScreenPage(page, slots, screen, &sink, {}, choice.lines);
    require(!page.picture->image().isNull(), "the page picture stays");

    if (choice.pdf) {
        const MemoryFile pdf;
        QString error;
        auto printerPage =
            karvo::surface::QtPrinterSurface::toPdf(pdf.name(), kRealPrinterDpi, &error);
        require(printerPage != nullptr, "the PDF printer starts");
        karvo::surface::QtRasterSurface fitting = measuringPicture(screen);
        karvo::output::printPage(*printerPage, slots, screen, printer, fitting, &sink,
                                 choice.lines);
        require(printerPage->finish(&error), "the PDF page ends");
        printerPage.reset();
        require(pdf.tail(64).find("%%EOF") != std::string::npos, "the PDF ends whole");
    }

    karvo::surface::QtRasterSurface measure = measuringPicture(screen);
    const auto metafile = karvo::output::recordMetafile(slots, choice.selection, screen, measure,
                                                        &sink, choice.lines);
    const auto wmf = karvo::surface::readWmf(metafile.wmf);
    require(wmf.records.size() >= 4, "the recording holds its window");
    std::size_t svgBytes = 0;
    karvo::surface::writeSvg(
        metafile.wmf, [&](std::string_view piece) { svgBytes += piece.size(); },
        choice.lines == karvo::render::LineMode::Visible ? karvo::surface::SvgLines::Compact
                                                         : karvo::surface::SvgLines::AsRecorded);
    require(svgBytes > 0, "the metafile plays as SVG");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The real surfaces need fonts: an application on the offscreen platform, for the run.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // One core, as on a machine of one: the mesh workers, the reading ahead and the deflating
    // threads stay unstarted and every part runs on the fuzzer's thread, so that an input costs
    // its own drawing, not the workers' waiting, and runs the same way every time. The threads
    // themselves are the ThreadSanitizer suite's to check.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(::sched_getcpu(), 0), &one);
    ::sched_setaffinity(0, sizeof one, &one);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto parts = karvo::fuzz::splitParts(bytes, '\x1e', 4);
    using karvo::model::Source;
    // An empty part is an empty box.
    const auto source = [](std::string_view part) {
        return part.empty() ? Source() : Source::bytes(std::string(part));
    };
    karvo::render::SlotFiles files{Source::bytes(std::string(parts[0])), source(parts[1]),
                                   source(parts[2])};
    if (meshPoints(files.format, files.numeric) > kMeshPoints) files.numeric = Source();
    karvo::render::PageSlots slots;
    slots[0] = files;
    slots[3] = files;
    const PageChoice choice = choiceOf(parts[3]);

    const auto screen = karvo::render::twipsPerPixelForDpi(96, 96);
    const auto printer = karvo::render::twipsPerPixelForDpi(600, 600);
    checkingRuns(slots, choice, screen, printer);
    realRuns(slots, choice, karvo::render::twipsPerPixelForDpi(kRealScreenDpi, kRealScreenDpi),
             karvo::render::twipsPerPixelForDpi(kRealPrinterDpi, kRealPrinterDpi));
    return 0;
}
