// SPDX-License-Identifier: MIT
// PNG writing with zlib alone. Qt's writer lets libpng try every filter on every row and keep
// the best guess, which took half of a whole karvo-render run on a page of line drawings;
// one fixed filter and a fast level give the same pixels in a file of about the same size.
#include "output/png_encoding.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "deflate/deflate_pieces.h"
#include "surface/fast_paths.h"
#include "threads/cores.h"
#include "threads/crew.h"

namespace karvo::output {
namespace {

constexpr std::size_t kPiece = 1 << 16;

void putBig32(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v >> 24);
    at[1] = static_cast<std::uint8_t>(v >> 16);
    at[2] = static_cast<std::uint8_t>(v >> 8);
    at[3] = static_cast<std::uint8_t>(v);
}

// One chunk: length, type, data, and the CRC of type and data.
bool writeChunk(const std::function<bool(std::string_view)>& write, const char (&type)[5],
                const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[8];
    putBig32(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0L, head + 4, 4);
    if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
    std::uint8_t tail[4];
    putBig32(tail, static_cast<std::uint32_t>(crc));
    return write({reinterpret_cast<const char*>(head), 8}) &&
           (size == 0 || write({reinterpret_cast<const char*>(data), size})) &&
           write({reinterpret_cast<const char*>(tail), 4});
}

// The row `y` of an RGB32 image as filter byte and RGB bytes, filtered against `previous`
// (the unfiltered RGB bytes of the row above, zero above the first row).
void filterRow(const QRgb* line, int width, PngFilter filter, std::vector<std::uint8_t>& rgb,
               const std::vector<std::uint8_t>& previous, std::vector<std::uint8_t>& out) {
    std::uint8_t* p = rgb.data();
    for (int x = 0; x < width; ++x) {
        const QRgb c = line[x];
        *p++ = static_cast<std::uint8_t>(qRed(c));
        *p++ = static_cast<std::uint8_t>(qGreen(c));
        *p++ = static_cast<std::uint8_t>(qBlue(c));
    }
    const std::size_t n = rgb.size();
    out[0] = static_cast<std::uint8_t>(filter);
    std::uint8_t* o = out.data() + 1;
    switch (filter) {
        case PngFilter::None:
            std::memcpy(o, rgb.data(), n);
            break;
        case PngFilter::Sub:
            for (std::size_t i = 0; i < n; ++i)
                o[i] = static_cast<std::uint8_t>(rgb[i] - (i >= 3 ? rgb[i - 3] : 0));
            break;
        case PngFilter::Up:
            for (std::size_t i = 0; i < n; ++i)
                o[i] = static_cast<std::uint8_t>(rgb[i] - previous[i]);
            break;
    }
}

// A filtered row of `rowBytes` bytes after its filter byte that is, after its first pixel, one
// byte repeated: zlib's run-length strategy packs it as small as the default does, faster.
bool isOneRun(const std::uint8_t* bytes, std::size_t rowBytes) {
    return rowBytes > 8 && std::memcmp(bytes + 3, bytes + 4, rowBytes - 4) == 0;
}

// A picture of more filtered bytes than this is deflated in pieces of whole rows of at least
// this many bytes, on several threads: each piece but the first starts from the 32 KiB of
// rows before it as its dictionary, each but the last ends on a byte boundary (a sync flush),
// and the pieces joined under one zlib header and the Adler-32 of all the rows are one zlib
// stream (deflate/deflate_pieces.h, as the PDF's page streams). The pieces are cut by rows
// alone, so the file is the same on one core and on many.
constexpr std::size_t kRowPieceBytes = std::size_t{256} << 10;
constexpr std::size_t kWindowBytes = surface::kPieceWindowBytes;

// Filtered rows handed to a thread to deflate, and what it made of them.
struct RowPiece {
    std::vector<std::uint8_t> rows;        // filter byte and RGB bytes of each row
    std::vector<std::uint8_t> dictionary;  // the rows' bytes before the piece, up to 32 KiB
    surface::DeflatePiece deflate;         // of `rows`, which are let go once deflated
};

// The IDAT chunks of a zlib stream handed over in parts, in chunks of kPiece bytes.
class IdatChunks {
  public:
    explicit IdatChunks(const std::function<bool(std::string_view)>& write) : m_write(write) {
        m_buffer.reserve(kPiece);
    }
    bool put(const std::uint8_t* bytes, std::size_t size) {
        while (size > 0) {
            const std::size_t n = std::min(size, kPiece - m_buffer.size());
            m_buffer.insert(m_buffer.end(), bytes, bytes + n);
            bytes += n;
            size -= n;
            if (m_buffer.size() == kPiece && !flush()) return false;
        }
        return true;
    }
    bool flush() {
        if (m_buffer.empty()) return true;
        const bool ok = writeChunk(m_write, "IDAT", m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return ok;
    }

  private:
    const std::function<bool(std::string_view)>& m_write;
    std::vector<std::uint8_t> m_buffer;
};

// The IDAT chunks of `image` deflated in pieces (see kRowPieceBytes).
bool writeRowsInPieces(const PngRows& image, const std::function<bool(std::string_view)>& write,
                       const PngSettings& settings) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    const std::size_t stride = rowBytes + 1;
    const std::size_t rowsPerPiece =
        std::max<std::size_t>(1, (kRowPieceBytes + stride - 1) / stride);
    const auto height = static_cast<std::size_t>(image.height);
    const std::size_t pieceCount = (height + rowsPerPiece - 1) / rowsPerPiece;
    // The calling thread makes the rows and writes; up to 3 of the process's helper threads
    // deflate, in any order. More took as long on the 1200-dpi page and each added its zlib
    // stream and its own memory arena.
    const unsigned threads =
        std::min<unsigned>(karvo::threads::threadsBeside(karvo::threads::kPngDeflaters),
                           static_cast<unsigned>(pieceCount - 1));
    // Pieces handed over and not written yet, with their numbers in the handover. Declared
    // before it, which drops the pieces not taken and waits for those being deflated however
    // this ends (a failed write leaves pieces being deflated).
    std::deque<std::pair<std::unique_ptr<RowPiece>, std::size_t>> pieces;
    karvo::threads::TaskHandover deflaters(threads);
    const int level = settings.level;
    // Enough in flight to keep every thread busy.
    const std::size_t inFlight = 2 * (std::size_t{threads} + 1);

    IdatChunks idat(write);
    const auto head = surface::zlibHeader(level);
    if (!idat.put(head.data(), head.size())) return false;
    uLong adler = 1;
    const auto writeFirst = [&] {
        deflaters.waitFor(pieces.front().second);
        const surface::DeflatePiece& piece = pieces.front().first->deflate;
        const bool ok = piece.status == Z_OK && idat.put(piece.out.data(), piece.out.size());
        adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.size));
        pieces.pop_front();
        return ok;
    };

    std::vector<std::uint8_t> rgb(rowBytes), previous(rowBytes, 0), row(stride);
    std::vector<std::uint8_t> window;  // the last 32 KiB of rows before the next piece
    std::size_t y = 0;
    for (std::size_t k = 0; k < pieceCount; ++k) {
        auto piece = std::make_unique<RowPiece>();
        const std::size_t rows = std::min(rowsPerPiece, height - y);
        piece->rows.resize(rows * stride);
        piece->dictionary = window;
        surface::DeflatePiece& deflate = piece->deflate;
        for (std::size_t r = 0; r < rows; ++r, ++y) {
            filterRow(image.row(static_cast<int>(y)), image.width, settings.filter, rgb, previous,
                      row);
            rgb.swap(previous);
            // Rows of one run with zlib's run-length strategy, as in the stream of one piece.
            const int strategy = isOneRun(row.data() + 1, rowBytes) ? Z_RLE : Z_DEFAULT_STRATEGY;
            if (!deflate.stretches.empty() && deflate.stretches.back().strategy == strategy)
                deflate.stretches.back().size += stride;
            else
                deflate.stretches.push_back({stride, strategy});
            std::memcpy(piece->rows.data() + r * stride, row.data(), stride);
        }
        deflate.window = piece->dictionary.data();
        deflate.windowSize = piece->dictionary.size();
        deflate.data = piece->rows.data();
        deflate.size = piece->rows.size();
        deflate.last = k + 1 == pieceCount;
        const std::size_t keep = std::min(kWindowBytes, piece->rows.size());
        window.assign(piece->rows.end() - static_cast<std::ptrdiff_t>(keep), piece->rows.end());
        RowPiece& handed = *piece;
        const std::size_t number = deflaters.hand([&handed, level] {
            surface::deflatePiece(handed.deflate, level);
            handed.rows = {};
            handed.dictionary = {};
        });
        pieces.emplace_back(std::move(piece), number);
        while (pieces.size() >= inFlight)
            if (!writeFirst()) return false;
    }
    while (!pieces.empty())
        if (!writeFirst()) return false;
    std::uint8_t tail[4];
    putBig32(tail, static_cast<std::uint32_t>(adler));
    return idat.put(tail, 4) && idat.flush();
}

}  // namespace

bool encodePng(const QImage& source, const std::function<bool(std::string_view)>& write,
               const PngSettings& settings) {
    // Read in place: a copy of an image whose painter is open would copy all its pixels.
    QImage converted;
    if (source.format() != QImage::Format_RGB32)
        converted = source.convertToFormat(QImage::Format_RGB32);
    const QImage& image = converted.isNull() ? source : converted;
    const PngRows rows{
        image.width(), image.height(), image.dotsPerMeterX(), image.dotsPerMeterY(),
        [&image](int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y)); }};
    return encodePng(rows, write, settings);
}

bool encodePng(const PngRows& image, const std::function<bool(std::string_view)>& write,
               const PngSettings& settings) {
    static constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P',  'N',  'G',
                                                            '\r', '\n', 0x1A, '\n'};
    if (!write({reinterpret_cast<const char*>(kSignature.data()), kSignature.size()})) return false;
    std::uint8_t header[13];
    putBig32(header, static_cast<std::uint32_t>(image.width));
    putBig32(header + 4, static_cast<std::uint32_t>(image.height));
    header[8] = 8;   // bits per sample
    header[9] = 2;   // RGB
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering, one filter type per row
    header[12] = 0;  // no interlace
    if (!writeChunk(write, "IHDR", header, sizeof header)) return false;
    if (image.dotsPerMeterX > 0 && image.dotsPerMeterY > 0) {
        std::uint8_t phys[9];
        putBig32(phys, static_cast<std::uint32_t>(image.dotsPerMeterX));
        putBig32(phys + 4, static_cast<std::uint32_t>(image.dotsPerMeterY));
        phys[8] = 1;  // per metre
        if (!writeChunk(write, "pHYs", phys, sizeof phys)) return false;
    }

    const std::size_t filtered =
        (static_cast<std::size_t>(image.width) * 3 + 1) * static_cast<std::size_t>(image.height);
    // On the general paths the rows are one zlib stream, deflated on the calling thread.
    if (filtered > kRowPieceBytes && surface::fastPathsOn())
        return writeRowsInPieces(image, write, settings) && writeChunk(write, "IEND", nullptr, 0);

    z_stream z{};
    if (deflateInit2(&z, settings.level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // The stream is ended however the encoding ends, also when a write throws.
    struct StreamEnd {
        z_stream& z;
        ~StreamEnd() { deflateEnd(&z); }
    } streamEnd{z};
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    std::vector<std::uint8_t> rgb(rowBytes), previous(rowBytes, 0), row(rowBytes + 1);
    std::vector<std::uint8_t> piece(kPiece);
    z.next_out = piece.data();
    z.avail_out = static_cast<uInt>(piece.size());
    const auto flushPiece = [&] {
        const std::size_t size = piece.size() - z.avail_out;
        if (size > 0 && !writeChunk(write, "IDAT", piece.data(), size)) return false;
        z.next_out = piece.data();
        z.avail_out = static_cast<uInt>(piece.size());
        return true;
    };
    // A white (or black, or grey) row is one run of bytes: zlib's run-length strategy packs it
    // about as small as the default does, several times faster (a printer page is mostly white
    // rows); other rows keep the default's matches with the rows above. A change of strategy ends a
    // deflate block, which needs room in the piece.
    int strategy = Z_DEFAULT_STRATEGY;
    const auto useStrategy = [&](int wanted) {
        if (wanted == strategy) return true;
        for (;;) {
            const int status = deflateParams(&z, settings.level, wanted);
            if (status == Z_OK) break;
            if (status != Z_BUF_ERROR || z.avail_out == piece.size() || !flushPiece()) return false;
        }
        strategy = wanted;
        return true;
    };
    bool ok = true;
    for (int y = 0; ok && y <= image.height; ++y) {
        const bool last = y == image.height;
        if (!last) {
            filterRow(image.row(y), image.width, settings.filter, rgb, previous, row);
            rgb.swap(previous);
            if (!useStrategy(isOneRun(row.data() + 1, rowBytes) ? Z_RLE : Z_DEFAULT_STRATEGY)) {
                ok = false;
                break;
            }
            z.next_in = row.data();
            z.avail_in = static_cast<uInt>(row.size());
        }
        for (;;) {
            const int status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            if (status == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            if ((z.avail_out == 0 || (last && status == Z_STREAM_END)) && !flushPiece()) {
                ok = false;
                break;
            }
            if (last ? status == Z_STREAM_END : z.avail_in == 0) break;
        }
    }
    return ok && writeChunk(write, "IEND", nullptr, 0);
}

}  // namespace karvo::output
