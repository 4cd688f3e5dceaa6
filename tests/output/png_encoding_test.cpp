// SPDX-License-Identifier: MIT
// The program's own PNG writer: what any reader decodes is the image given, pixel for pixel.
#include "output/png_encoding.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <random>
#include <string>
#include <vector>

namespace karvo::output {
namespace {

QImage decode(const std::string& bytes) {
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

std::string encode(const QImage& image, const PngSettings& settings = {}) {
    std::string out;
    const bool ok = encodePng(
        image,
        [&](std::string_view piece) {
            EXPECT_LE(piece.size(), std::size_t{1} << 17);
            out.append(piece);
            return true;
        },
        settings);
    EXPECT_TRUE(ok);
    return out;
}

QImage page(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    for (int i = 0; i < width; i += 7) painter.drawLine(i, 0, width - 1 - i / 2, height - 1);
    painter.setPen(QColor(12, 200, 90));
    painter.drawEllipse(QRect(1, 1, width / 2, height / 2));
    return image;
}

QImage noise(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
    return image;
}

// Rows of one colour (white, grey, red, black) among rows of noise: the encoder packs rows
// that are one run of bytes differently from the others, and changes between the two often,
// also when the piece it writes is nearly full.
QImage bands(int width, int height) {
    QImage image = noise(width, height);
    const QRgb colours[] = {0xFFFFFFFFu, 0xFF808080u, 0xFFFF0000u, 0xFF000000u};
    for (int y = 0; y < height; ++y) {
        if (y % 3 == 0) continue;
        const QRgb c = colours[(y / 3) % 4];
        for (int x = 0; x < width; ++x) image.setPixel(x, y, c);
    }
    return image;
}

TEST(PngEncoding, EveryFilterAndLevelDecodesToTheSamePixels) {
    struct Case {
        const char* name;
        QImage image;
    };
    QImage withDpi = page(301, 97);
    withDpi.setDotsPerMeterX(11811);  // 300 dpi
    withDpi.setDotsPerMeterY(3780);   // 96 dpi
    const Case cases[] = {
        {"line drawing", page(200, 150)},
        {"noise of odd width, more than one IDAT", noise(333, 211)},
        {"one pixel", noise(1, 1)},
        {"one row", page(500, 1)},
        {"one column", page(1, 300)},
        {"resolution", withDpi},
        {"rows of one colour among rows of noise", bands(1001, 601)},
        {"rows of one colour, three pixels wide", bands(3, 40)},
    };
    for (const Case& c : cases) {
        for (const PngFilter filter : {PngFilter::None, PngFilter::Sub, PngFilter::Up}) {
            for (const int level : {0, 1, 4, 9}) {
                SCOPED_TRACE(testing::Message() << c.name << ", filter " << static_cast<int>(filter)
                                                << ", level " << level);
                const QImage back = decode(encode(c.image, {filter, level}));
                ASSERT_FALSE(back.isNull());
                EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), c.image);
                EXPECT_EQ(back.dotsPerMeterX(), c.image.dotsPerMeterX());
                EXPECT_EQ(back.dotsPerMeterY(), c.image.dotsPerMeterY());
            }
        }
    }
}

TEST(PngEncoding, StartsWithTheSignatureAndHeaderAndEndsWithIend) {
    const std::string png = encode(page(40, 30));
    ASSERT_GT(png.size(), 8u + 25u + 12u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // IHDR: 40 x 30, 8 bits, RGB, deflate, filter method 0, no interlace.
    EXPECT_EQ(png.substr(8, 8 + 13),
              std::string("\0\0\0\x0dIHDR\0\0\0\x28\0\0\0\x1e\x08\x02\0\0\0", 21));
    EXPECT_EQ(png.substr(png.size() - 12), std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
}

TEST(PngEncoding, ImagesOfOtherFormatsAreWrittenAsTheirRgb) {
    QImage argb = page(64, 48).convertToFormat(QImage::Format_ARGB32);
    const QImage back = decode(encode(argb));
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32),
              argb.convertToFormat(QImage::Format_RGB32));
}

// The zlib stream of a PNG's IDAT chunks.
std::string idatStream(const std::string& png) {
    std::string stream;
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.data() + at);
        const std::size_t length =
            (std::size_t{p[0]} << 24) | (std::size_t{p[1]} << 16) | (std::size_t{p[2]} << 8) | p[3];
        if (png.compare(at + 4, 4, "IDAT") == 0) stream.append(png, at + 8, length);
        at += 12 + length;
    }
    return stream;
}

// The rows a reader inflates for `image` without a filter: a zero byte and the RGB bytes.
std::string unfilteredRows(const QImage& image) {
    std::string rows;
    for (int y = 0; y < image.height(); ++y) {
        rows += '\0';
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            rows += static_cast<char>(qRed(c));
            rows += static_cast<char>(qGreen(c));
            rows += static_cast<char>(qBlue(c));
        }
    }
    return rows;
}

TEST(PngEncoding, LargePicturesAreOneZlibStreamOfTheirRowsWhateverTheCores) {
    // Pictures of more than 256 KiB of rows are deflated in pieces of whole rows on several
    // threads and joined: strict inflation (Adler-32 checked) gives their rows, a reader their
    // pixels, and one core the same file as many.
    struct Case {
        const char* name;
        QImage image;
    };
    const Case cases[] = {
        {"just over one piece", bands(300, 292)},
        {"a row wider than a piece", bands(90000, 3)},
        {"many pieces of line drawing", page(1500, 1000)},
        {"many pieces of rows of one colour among noise", bands(1201, 900)},
    };
    for (const Case& c : cases) {
        for (const int level : {1, 4, 9}) {
            SCOPED_TRACE(testing::Message() << c.name << ", level " << level);
            const std::string png = encode(c.image, {PngFilter::None, level});
            const std::string stream = idatStream(png);
            const std::string want = unfilteredRows(c.image);
            std::string rows(want.size() + 1, '\0');
            uLongf size = rows.size();
            ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(rows.data()), &size,
                                 reinterpret_cast<const Bytef*>(stream.data()), stream.size()),
                      Z_OK);
            rows.resize(size);
            EXPECT_TRUE(rows == want);
            EXPECT_EQ((static_cast<unsigned char>(stream[0]) << 8 |
                       static_cast<unsigned char>(stream[1])) %
                          31,
                      0);
            EXPECT_EQ(decode(png).convertToFormat(QImage::Format_RGB32), c.image);
            // Held to one core: no thread besides this one deflates, and the file is the same.
            cpu_set_t all, one;
            ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
            CPU_ZERO(&one);
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                if (CPU_ISSET(cpu, &all)) {
                    CPU_SET(cpu, &one);
                    break;
                }
            ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
            const std::string alone = encode(c.image, {PngFilter::None, level});
            ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
            EXPECT_TRUE(alone == png);
        }
    }
}

TEST(PngEncoding, AFailedWriteEndsTheEncoding) {
    // Several IDAT chunks; several pieces of rows, still being deflated on other threads when
    // a write fails.
    for (const QImage& image : {noise(300, 300), bands(1201, 900)})
        for (const int failAt : {0, 1, 2, 3, 5, 9, 20}) {
            SCOPED_TRACE(testing::Message() << image.width() << " wide, fail at " << failAt);
            int calls = 0, after = 0;
            const bool ok = encodePng(image, [&](std::string_view) {
                if (calls > failAt) ++after;
                return calls++ != failAt;
            });
            EXPECT_FALSE(ok);
            EXPECT_EQ(after, 0);
        }
}

}  // namespace
}  // namespace karvo::output
