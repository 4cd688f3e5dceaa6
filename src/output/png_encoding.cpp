// PNG writing with zlib alone. Qt's writer lets libpng try every filter on every row and keep
// the best guess, which took half of a whole karvo-render run on a page of line drawings;
// one fixed filter and a fast level give the same pixels in a file of about the same size.
#include "output/png_encoding.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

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
            // After its first pixel, a filtered row of one byte repeated.
            const std::uint8_t* bytes = row.data() + 1;
            const bool oneRun =
                rowBytes > 8 && std::memcmp(bytes + 3, bytes + 4, rowBytes - 4) == 0;
            if (!useStrategy(oneRun ? Z_RLE : Z_DEFAULT_STRATEGY)) {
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
