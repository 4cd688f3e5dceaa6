// SPDX-License-Identifier: MIT
// The ink bottoms of the page picture: found by a scan, raised by drawing, clipped to the
// image, and found again only after a change made through the image itself.
#include "painter/ink_bottoms.h"

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

namespace karvo::surface {
namespace {

QImage whiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(InkBottoms, TracksOnlyRgb32Images) {
    QImage argb(4, 4, QImage::Format_ARGB32);
    QImage rgb = whiteImage(4, 4);
    EXPECT_FALSE(InkBottoms(nullptr).tracks());
    EXPECT_FALSE(InkBottoms(&argb).tracks());
    InkBottoms none(&argb);
    EXPECT_FALSE(none.known());
    EXPECT_TRUE(InkBottoms(&rgb).tracks());
}

TEST(InkBottoms, ScanFindsTheLowestInkOfEachColumn) {
    QImage image = whiteImage(6, 8);
    image.setPixel(1, 2, qRgb(0, 0, 0));
    image.setPixel(1, 5, qRgb(0, 0, 0));
    image.setPixel(4, 7, qRgb(255, 255, 254));  // anything but white is ink
    InkBottoms ink(&image);
    EXPECT_FALSE(ink.valid());
    ASSERT_TRUE(ink.known());
    EXPECT_TRUE(ink.valid());
    EXPECT_EQ(ink.bottoms(), (std::vector<int>{-1, 5, -1, -1, 7, -1}));
    EXPECT_EQ(ink.lowest(0, 0), -1);
    EXPECT_EQ(ink.lowest(-3, 2), 5);
    EXPECT_EQ(ink.lowest(2, 99), 7);
}

TEST(InkBottoms, MarksRaiseColumnsWithinTheImage) {
    QImage image = whiteImage(10, 8);
    InkBottoms ink(&image);
    ink.mark(0, 9, 3);  // not known yet: nothing to raise
    ASSERT_TRUE(ink.known());
    EXPECT_EQ(ink.lowest(0, 9), -1);
    struct Case {
        const char* name;
        std::int64_t left, right, bottom;
        std::vector<int> bottoms;
    };
    const Case cases[] = {
        {"clipped on the left and below", -5, 1, 100, {7, 7, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"a lower mark leaves a higher bottom", 0, 3, 2, {7, 7, 2, 2, -1, -1, -1, -1, -1, -1}},
        {"above the image marks nothing", 5, 6, -1, {7, 7, 2, 2, -1, -1, -1, -1, -1, -1}},
        {"clipped on the right", 8, 20, 4, {7, 7, 2, 2, -1, -1, -1, -1, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ink.mark(c.left, c.right, c.bottom);
        EXPECT_EQ(ink.bottoms(), c.bottoms);
    }
    // A line one pixel wide: its ends, widened by the pen and a pixel for caps and joins.
    ink.markLine({5, 1}, {4, 2}, 1);
    EXPECT_EQ(ink.bottoms(), (std::vector<int>{7, 7, 4, 4, 4, 4, 4, 4, 4, 4}));
}

// Drawing on pixels() keeps the image's cacheKey (constBits), so the bottoms stay known;
// a change through the image itself changes the key, and the next known() scans again.
TEST(InkBottoms, AChangeThroughTheImageIsFoundAgain) {
    QImage image = whiteImage(4, 4);
    InkBottoms ink(&image);
    ASSERT_TRUE(ink.known());
    const PixelBuffer pixels = ink.pixels();
    ASSERT_EQ(pixels.width, 4);
    ASSERT_EQ(pixels.height, 4);
    pixels.pixels[2 + pixels.pixelsPerRow * 3] = 0xFF000000u;
    EXPECT_EQ(image.pixel(2, 3), 0xFF000000u);  // the very pixels of the image
    ASSERT_TRUE(ink.known());
    EXPECT_EQ(ink.bottoms(), (std::vector<int>{-1, -1, -1, -1}));  // unseen, as documented
    image.setPixel(0, 1, qRgb(0, 0, 0));
    ASSERT_TRUE(ink.known());
    EXPECT_EQ(ink.bottoms(), (std::vector<int>{1, -1, 3, -1}));
}

}  // namespace
}  // namespace karvo::surface
