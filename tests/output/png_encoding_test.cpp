// The program's own PNG writer: what any reader decodes is the image given, pixel for pixel.
#include "output/png_encoding.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <random>
#include <string>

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

TEST(PngEncoding, AFailedWriteEndsTheEncoding) {
    const QImage image = noise(300, 300);  // several pieces
    for (const int failAt : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(failAt);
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
