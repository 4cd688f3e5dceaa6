// SPDX-License-Identifier: MIT
// Tests of the screen page at a device pixel ratio above 1 (a HiDPI screen): the pictures in
// the device's pixels with their resolution, the page as it looks at a ratio of 1 only drawn
// finer, and the printer and metafile runs, which measure on those pictures, unchanged.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <string>

#include "output/page_files.h"
#include "output/page_jobs.h"
#include "painter/qt_raster_surface.h"
#include "support/example_page.h"
#include "support/temp_files.h"

namespace karvo::output {
namespace {

constexpr render::TwipsPerPixel kScreen{15, 15};

using test::examplePage;

ScreenPage drawnPage(float ratio) {
    ScreenPage page = makeScreenPage(kScreen, ratio);
    drawScreenPage(page, examplePage(), kScreen, nullptr);
    return page;
}

bool isInk(QRgb pixel) { return qGray(pixel) < 128; }

// The ink of a picture: how many dark pixels, and the rectangle that holds them.
struct Ink {
    long pixels = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Ink inkOf(const QImage& image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (!isInk(row[x])) continue;
            ++ink.pixels;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

TEST(ScreenPageAtARatio, PicturesAreInTheDevicesPixelsWithTheirResolution) {
    struct Case {
        float ratio;
        QSize size;
        int dotsPerMetre;  // 96 dpi × ratio
    };
    const Case cases[] = {
        {1, {794, 1123}, 3780},
        {1.25f, {993, 1404}, 4724},  // 992.5 × 1403.75, halves up as the toolkit's widgets
        {1.5f, {1191, 1685}, 5669},  // 1123 × 1.5 = 1684.5
        {2, {1588, 2246}, 7559},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        const ScreenPage page = makeScreenPage(kScreen, c.ratio);
        EXPECT_EQ(page.pixelRatio, c.ratio);
        for (const surface::QtRasterSurface* picture :
             {page.picture.get(), page.virtualCanvas.get()}) {
            EXPECT_EQ(picture->image().size(), c.size);
            EXPECT_EQ(picture->image().dotsPerMeterX(), c.dotsPerMetre);
            EXPECT_EQ(picture->image().dotsPerMeterY(), c.dotsPerMetre);
        }
    }
}

TEST(ScreenPageAtARatio, ThePageLooksAsAtRatioOneDrawnFiner) {
    const QImage one = drawnPage(1).picture->image();
    const Ink inkOne = inkOf(one);
    ASSERT_GT(inkOne.pixels, 10000);
    struct Case {
        float ratio;
        // Dark pixels against ratio 1: the area of a line grows with ratio² when its width is
        // scaled by the ratio, as the text does; widths are whole pixels, so a 1-pixel line is
        // 2 pixels wide at 1.5 (ratio × 2 per line) and 2 at 2 (ratio²); square pens are up
        // to √2 wider across a diagonal.
        double leastInk, mostInk;
    };
    const Case cases[] = {{1.5f, 2.0, 3.4}, {2, 3.4, 5.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        const ScreenPage page = drawnPage(c.ratio);
        const QImage& fine = page.picture->image();
        const Ink ink = inkOf(fine);
        const double share = static_cast<double>(ink.pixels) / static_cast<double>(inkOne.pixels);
        EXPECT_GE(share, c.leastInk);
        EXPECT_LE(share, c.mostInk);
        // The page's geometry in millimetres is that of ratio 1: the ink stands where it stood.
        const auto scaled = [&](int v) { return v * static_cast<double>(c.ratio); };
        EXPECT_NEAR(ink.left, scaled(inkOne.left), 3 * c.ratio);
        EXPECT_NEAR(ink.top, scaled(inkOne.top), 3 * c.ratio);
        EXPECT_NEAR(ink.right, scaled(inkOne.right), 3 * c.ratio);
        EXPECT_NEAR(ink.bottom, scaled(inkOne.bottom), 3 * c.ratio);
        // Tile by tile (16 × 16 pixels of ratio 1): where one picture has ink, so has the other.
        constexpr int kTile = 16;
        int inked = 0, differing = 0;
        for (int ty = 0; ty < one.height() / kTile; ++ty) {
            for (int tx = 0; tx < one.width() / kTile; ++tx) {
                const Ink a = inkOf(one.copy(tx * kTile, ty * kTile, kTile, kTile));
                const int side = static_cast<int>(kTile * c.ratio);
                const Ink b = inkOf(fine.copy(static_cast<int>(tx * kTile * c.ratio),
                                              static_cast<int>(ty * kTile * c.ratio), side, side));
                const bool inA = a.pixels >= 4;
                const bool inB = b.pixels >= static_cast<long>(4 * c.ratio * c.ratio);
                inked += inA ? 1 : 0;
                differing += inA != inB ? 1 : 0;
            }
        }
        ASSERT_GT(inked, 300);
        EXPECT_LE(differing, inked / 20) << differing << " of " << inked << " inked tiles";
    }
}

TEST(ScreenPageAtARatio, PrinterAndMetafileDoNotDependOnThePictures) {
    // The printer fits its fonts on the page picture and the metafile measures its text on
    // the virtual canvas, both in fonts of the screen's pixels: their resolution changes
    // nothing.
    const render::PageSlots slots = examplePage();
    const render::TwipsPerPixel printer = render::twipsPerPixelForDpi(150, 150);
    const auto printed = [&](float ratio) {
        const ScreenPage screen = makeScreenPage(kScreen, ratio);
        surface::QtRasterSurface page(surface::pagePixelSize(printer.x, printer.y), 150, 150);
        printPage(page, slots, kScreen, printer, *screen.picture);
        return page.image().copy();
    };
    const auto recorded = [&](float ratio) {
        const ScreenPage screen = makeScreenPage(kScreen, ratio);
        // A selection: the recording then measures texts to keep those that reach into it.
        return recordMetafile(slots, {20, 30, 150, 200}, kScreen, *screen.virtualCanvas).wmf;
    };
    const QImage printedAtOne = printed(1);
    const auto recordedAtOne = recorded(1);
    for (const float ratio : {1.5f, 2.0f}) {
        SCOPED_TRACE(ratio);
        EXPECT_TRUE(printed(ratio) == printedAtOne);
        EXPECT_TRUE(recorded(ratio) == recordedAtOne);
    }
}

TEST(ScreenPageAtARatio, PngOfTheScreenPictureHasTheDevicesPixels) {
    struct Case {
        const char* what;
        float ratio;
        render::Selection selection;
        QSize size;
        int dotsPerMetre;
    };
    // The selection's window from (567, 1134), 2835 × 3402 twips: at 7.5 twips per pixel
    // 75.6 .. 453.6 × 151.2 .. 604.8.
    const Case cases[] = {
        {"whole page at 1", 1, {}, {794, 1123}, 3780},
        // The window is the page, 16840 twips high: 2245.3 device pixels.
        {"whole page at 2", 2, {}, {1588, 2245}, 7559},
        {"selection at 1", 1, {60, 80, 10, 20}, {189, 226}, 3780},
        {"selection at 2", 2, {60, 80, 10, 20}, {378, 454}, 7559},
    };
    const test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageFileOptions options;
        options.kind = PageFileKind::Png;
        options.screen = kScreen;
        options.pixelRatio = c.ratio;
        options.selection = c.selection;
        options.pictureOfSelection = true;
        const std::string path = (dir.path() / "page.png").string();
        ASSERT_EQ(writePageFile(path, examplePage(), options), std::nullopt);
        QImage png;
        ASSERT_TRUE(png.load(QString::fromStdString(path), "png"));
        EXPECT_EQ(png.size(), c.size);
        EXPECT_EQ(png.dotsPerMeterX(), c.dotsPerMetre);
        EXPECT_EQ(png.dotsPerMeterY(), c.dotsPerMetre);
    }
}

}  // namespace
}  // namespace karvo::output
