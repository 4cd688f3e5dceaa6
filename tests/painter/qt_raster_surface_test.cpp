// SPDX-License-Identifier: MIT
// Tests of the page picture's raster: page size in pixels, a white RGB32 image, and the
// resolution a saved PNG carries.
#include "painter/qt_raster_surface.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <string>
#include <vector>

namespace karvo::surface {
namespace {

// The expected sizes all follow from one page of 11907 by 16840 twips divided by the twips per
// pixel. For instance 11907 / 6 = 1984.5 gives 1984, while 11907 / 2 = 5953.5 gives 5954. A scale
// of zero or less is expected to give 0 on its axis.
TEST(QtRasterSurface, PagePixelSizeRoundsHalvesToEven) {
    struct Case {
        double twipsPerPixelX;
        double twipsPerPixelY;
        QSize expected;
    };
    const Case cases[] = {
        {15.0, 15.0, {794, 1123}},  // 793.8, 1122.67 at 96 dpi
        {2.4, 2.4, {4961, 7017}},   // 4961.25, 7016.67 at 600 dpi
        {6.0, 6.0, {1984, 2807}},   // 1984.5 goes down to even
        {2.0, 2.0, {5954, 8420}},   // 5953.5 goes up to even
        {20.0, 10.0, {595, 1684}},  // 595.35, 1684
        {0.0, -1.0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.twipsPerPixelX) + " x " + std::to_string(c.twipsPerPixelY));
        EXPECT_EQ(pagePixelSize(c.twipsPerPixelX, c.twipsPerPixelY), c.expected);
    }
}

TEST(QtRasterSurface, StartsAsWhiteRgb32ImageWithItsResolution) {
    struct Case {
        QSize size;
        double dpiX;
        double dpiY;
        // Differs from size only where a side is zero or negative: such a side becomes 1, so an
        // image still exists.
        QSize expectedSize;
        int dotsPerMetreX;  // round(dpi / 0.0254)
        int dotsPerMetreY;
    };
    const Case cases[] = {
        {{794, 1123}, 96.0, 96.0, {794, 1123}, 3780, 3780},
        {{50, 70}, 600.0, 300.0, {50, 70}, 23622, 11811},
        {{0, -4}, 120.0, 120.0, {1, 1}, 4724, 4724},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + " x " + std::to_string(c.size.height()));
        const QtRasterSurface surface(c.size, c.dpiX, c.dpiY);
        const QImage& image = surface.image();
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        EXPECT_EQ(image.size(), c.expectedSize);
        // QImage keeps its resolution in whole dots per metre: 96 / 0.0254 = 3779.5 becomes 3780.
        // The 600 by 300 case has unequal axes, so swapped ones would show.
        EXPECT_EQ(image.dotsPerMeterX(), c.dotsPerMetreX);
        EXPECT_EQ(image.dotsPerMeterY(), c.dotsPerMetreY);
        // Both loop conditions test the flag, so the scan stops at the first pixel that is not
        // white and reports one failure instead of one per pixel.
        bool white = true;
        for (int y = 0; y < image.height() && white; ++y) {
            for (int x = 0; x < image.width() && white; ++x) {
                white = image.pixel(x, y) == qRgb(255, 255, 255);
            }
        }
        EXPECT_TRUE(white);
    }
}

TEST(QtRasterSurface, SavedPngCarriesTheResolutionAndTheDrawing) {
    QtRasterSurface surface(QSize(20, 20), 600.0, 600.0);
    const std::vector<DevPoint> square{{5, 5}, {10, 5}, {10, 10}, {5, 10}};
    surface.fillPolygon(square, kBlack, 1);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    ASSERT_TRUE(surface.image().save(&png, "PNG"));

    QImage loaded;
    ASSERT_TRUE(loaded.loadFromData(png.data(), "PNG"));
    EXPECT_EQ(loaded.dotsPerMeterX(), 23622);
    EXPECT_EQ(loaded.dotsPerMeterY(), 23622);
    // The square spans 5 to 10 on both axes. (7, 7) is well inside and (11, 7) is beyond the right
    // edge, so neither check depends on whether the edge pixels at 10 are painted.
    EXPECT_EQ(loaded.pixel(7, 7), qRgb(0, 0, 0));
    EXPECT_EQ(loaded.pixel(11, 7), qRgb(255, 255, 255));
}

TEST(QtRasterSurface, InvertedRectOutlineIsOnePixelWideAndUndoneByTheSameCall) {
    struct Case {
        const char* what;
        int left, top, right, bottom;
        // Both corners are inclusive: 3..12 by 4..9 is 10 by 6 pixels, so the outline has two rows
        // of 10 and two columns of 4 between them, 28 in all.
        int inverted;       // pixels of the outline
        // A thicker outline grows inwards from the corners, so its count is the outer area less
        // what remains inside: 13 * 12 - 7 * 6 = 114 at thickness 3. Four rows at thickness 2
        // leave no inside.
        int thickness = 1;  // of the outline (the band at a device pixel ratio of 2)
    };
    const Case cases[] = {
        {"a band", 3, 4, 12, 9, 2 * 10 + 2 * 4},
        {"corners the other way round", 12, 9, 3, 4, 2 * 10 + 2 * 4},
        {"a click: one pixel", 6, 6, 6, 6, 1},
        {"no height: one row", 2, 5, 9, 5, 8},
        {"two rows", 2, 5, 9, 6, 16},
        {"two pixels thick", 3, 4, 12, 9, 10 * 6 - 6 * 2, 2},
        {"two thick, the other way round", 12, 9, 3, 4, 10 * 6 - 6 * 2, 2},
        {"two thick, four rows: all of it", 2, 5, 9, 8, 8 * 4, 2},
        {"two thick, five rows", 2, 5, 9, 9, 8 * 5 - 4 * 1, 2},
        {"three thick", 1, 1, 13, 12, 13 * 12 - 7 * 6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QtRasterSurface surface(QSize(16, 14), 96.0, 96.0);
        const std::vector<DevPoint> square{{4, 4}, {8, 4}, {8, 8}, {4, 8}};
        // Three different channel values under part of the outline show that each channel is
        // inverted on its own, which white pixels alone would not.
        surface.fillPolygon(square, Rgb{200, 40, 10}, 1);
        // copy() is deep, so the snapshot shares no pixels with the surface that is inverted next.
        const QImage before = surface.image().copy();

        surface.invertRectOutline(c.left, c.top, c.right, c.bottom, c.thickness);
        int changed = 0;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                const QRgb was = before.pixel(x, y);
                const QRgb now = surface.image().pixel(x, y);
                // No 8-bit value equals 255 minus itself, so an inverted pixel always differs and
                // is counted.
                if (now == was) continue;
                ++changed;
                EXPECT_EQ(now, qRgb(255 - qRed(was), 255 - qGreen(was), 255 - qBlue(was)));
            }
        }
        // A pixel inverted twice, as where two sides meet, would have its old colour again and
        // make this count too small.
        EXPECT_EQ(changed, c.inverted);
        // The corners themselves are part of the outline.
        for (const int x : {c.left, c.right}) {
            for (const int y : {c.top, c.bottom}) {
                EXPECT_NE(surface.image().pixel(x, y), before.pixel(x, y)) << x << ", " << y;
            }
        }

        surface.invertRectOutline(c.left, c.top, c.right, c.bottom, c.thickness);
        EXPECT_EQ(surface.image(), before);
    }
}

TEST(QtRasterSurface, SquarePensSweepTheOnePixelPathOverTheirSquare) {
    struct Case {
        const char* what;
        std::vector<DevPoint> path;
        int width;
    };
    // These paths stay inside the 48 by 40 image with room for the pen's width; the path that
    // leaves it is tested after the loop.
    const Case cases[] = {
        {"flat", {{5, 10}, {40, 12}}, 2},
        {"steep", {{20, 3}, {23, 36}}, 2},
        {"a zigzag of legs", {{4, 4}, {15, 30}, {26, 6}, {37, 33}, {44, 20}}, 2},
        {"three wide", {{6, 30}, {20, 8}, {42, 28}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What the pen should cover: the one-pixel path at each offset of its square.
        QtRasterSurface swept(QSize(48, 40), 96.0, 96.0);
        // Integer division sets the square's offsets: width 2 covers -1 and 0, width 3 covers -1,
        // 0 and 1. The expected image is thus built from 4 or 9 strokes.
        const int low = -(c.width / 2);
        for (int dy = low; dy < low + c.width; ++dy) {
            for (int dx = low; dx < low + c.width; ++dx) {
                std::vector<DevPoint> moved = c.path;
                for (DevPoint& p : moved) p = {p.x + dx, p.y + dy};
                swept.polyline(moved, Pen{kBlack, 1});
            }
        }
        QtRasterSurface square(QSize(48, 40), 96.0, 96.0);
        square.setSquarePens(true);
        square.polyline(c.path, Pen{kBlack, c.width});
        EXPECT_EQ(square.image(), swept.image());
        // The painter's own wide line is another set of pixels: the pens are not the same.
        QtRasterSurface painted(QSize(48, 40), 96.0, 96.0);
        painted.polyline(c.path, Pen{kBlack, c.width});
        // If square pens drew the same pixels as the painter, the equality above would hold even
        // with the setting ignored.
        EXPECT_NE(painted.image(), swept.image());
    }
    // A path that leaves the image is drawn by the painter, square pens or not.
    QtRasterSurface square(QSize(48, 40), 96.0, 96.0);
    square.setSquarePens(true);
    QtRasterSurface painted(QSize(48, 40), 96.0, 96.0);
    const std::vector<DevPoint> out{{10, 10}, {70, 25}};
    square.polyline(out, Pen{kBlack, 2});
    painted.polyline(out, Pen{kBlack, 2});
    // The line rises 15 over 60 pixels, so at x = 30 it passes y = 10 + 20 / 4 = 15. This shows
    // that something was drawn, since two blank images would also be equal.
    EXPECT_EQ(square.image().pixel(30, 15), qRgb(0, 0, 0));
    EXPECT_EQ(square.image(), painted.image());
}

}  // namespace
}  // namespace karvo::surface
