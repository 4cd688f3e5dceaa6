// Thin lines and polygon fills drawn on the pixels themselves against the same drawing done by
// QPainter on a QImage: every pixel must agree, on tricky paths and polygons.
#include "surface/qt_raster_rules.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <string>
#include <vector>

namespace karvo::surface {
namespace {

// Draws the same path or polygon on two pictures that start with the same ink pattern, once with
// QPainter and once with strokeThinPath or fillPolygonRows, and looks for the first pixel that
// differs. The direct functions write through a PixelBuffer into the picture's image and also take
// its list of ink bottoms, one per column. Two further tests hand over shapes that the functions
// must refuse, and there the picture has to stay as it was.
constexpr QRgb kInk = 0xFF000000;
// Both colours carry a full alpha byte because QImage::pixel returns 0xFF there for Format_RGB32;
// without it the comparisons with pixel values would fail.
constexpr QRgb kPaper = 0xFFFFFFFF;

// A 60 × 50 picture with ink in a pattern of dots and a few lines, white below row `ink[x]`;
// with `deepColumn`, that column's ink goes on down to row 44.
struct Picture {
    QImage image{60, 50, QImage::Format_RGB32};
    // The lowest row with ink in each column, counted from 0 at the top. The dots fall where y and
    // x leave the same remainder by 5, so column 2 gets 27, while the solid column 20 gets 31.
    std::vector<int> ink;

    explicit Picture(int deepColumn = -1) : ink(60, -1) {
        image.fill(kPaper);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 60; ++x)
                if ((x * 7 + y * 3) % 5 == 0 || x == 20 || y == 12) image.setPixel(x, y, kInk);
        if (deepColumn >= 0)
            for (int y = 32; y < 45; y += 2) image.setPixel(deepColumn, y, kInk);
        // Rows are scanned downwards, so the last hit in a column is the one that stays.
        for (int x = 0; x < 60; ++x)
            for (int y = 0; y < 50; ++y)
                if (image.pixel(x, y) != kPaper) ink[static_cast<std::size_t>(x)] = y;
    }

    // The stride is given in pixels, not bytes: 60 pixels of 4 bytes make 240 bytes per line, and
    // 240 / 4 = 60. The buffer points into `image`, so it must not outlive the picture.
    PixelBuffer pixels() {
        return {reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine() / 4,
                image.width(), image.height()};
    }
};

QPolygon toQPolygon(const std::vector<DevPoint>& points) {
    QPolygon polygon;
    for (const DevPoint& p : points) polygon << QPoint(p.x, p.y);
    return polygon;
}

// Width 0 is Qt's cosmetic pen, which also draws one pixel wide.
QPen thinPen(QRgb color, int width) {
    return QPen(QBrush(QColor::fromRgb(color)), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

// Returns the place as "x,y", or an empty string when all pixels agree, so a failed check names
// the pixel. Both images must have the same size.
std::string firstDifference(const QImage& a, const QImage& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return std::to_string(x) + "," + std::to_string(y);
    return "";
}

TEST(QtRasterRules, StrokePixelForPixelAsQPainter) {
    struct Case {
        const char* name;
        std::vector<DevPoint> points;
        bool closed;
    };
    const Case cases[] = {
        {"a mesh curve of short legs",
         {{5, 30}, {6, 29}, {7, 29}, {9, 27}, {10, 28}, {12, 24}},
         false},
        {"legs shorter than a pixel", {{10, 10}, {10, 10}, {11, 10}, {11, 11}, {30, 20}}, false},
        {"a leg turning back on the last", {{2, 40}, {40, 2}, {20, 22}}, false},
        {"a gap filled where legs meet", {{10, 40}, {13, 31}, {14, 38}, {18, 38}}, false},
        {"a narrow outline with a gap to fill", {{25, 11}, {26, 21}, {26, 17}}, true},
        {"a path back to its start", {{2, 45}, {30, 3}, {2, 45}}, false},
        {"a self-crossing outline", {{5, 5}, {50, 40}, {50, 5}, {5, 40}}, true},
        {"an outline down to a baseline below the picture",
         {{8, 200}, {8, 20}, {15, 14}, {30, 25}, {30, 200}},
         true},
        {"an outline up to a baseline above the picture",
         {{8, -90}, {8, 20}, {30, 25}, {30, -90}},
         true},
        {"a row leaving the picture on both sides",
         {{-40, 33}, {90, 33}, {90, 34}, {-40, 34}},
         true},
        {"a leg wholly beyond the left edge",
         {{10, 10}, {-5, 10}, {-8, 40}, {-5, 20}, {10, 20}},
         false},
    };
    // Ink shows only where it lands on paper, and paper only where it lands on ink, so each colour
    // reveals wrong pixels that the other would hide.
    for (const QRgb color : {kInk, kPaper}) {
        for (const int width : {0, 1}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (color == kInk ? ", ink" : ", paper") +
                             ", width " + std::to_string(width));
                Picture expected;
                {
                    // The inner block ends the painter before its image is compared.
                    QPainter painter(&expected.image);
                    painter.setPen(thinPen(color, width));
                    painter.setBrush(Qt::NoBrush);
                    if (c.closed)
                        painter.drawPolygon(toQPolygon(c.points), Qt::OddEvenFill);
                    else
                        painter.drawPolyline(toQPolygon(c.points));
                }
                Picture drawn;
                ASSERT_TRUE(strokeThinPath(drawn.pixels(), c.points, c.closed, color, &drawn.ink));
                EXPECT_EQ(firstDifference(drawn.image, expected.image), "");
                // The ink bottoms cover every pixel drawn in ink.
                for (int x = 0; x < 60; ++x) {
                    for (int y = 0; y < 50; ++y) {
                        if (drawn.image.pixel(x, y) == kInk) {
                            // The bound is one-sided: a bottom below the real ink passes, one
                            // above it fails. The outline down column 8 inks row 49, so that
                            // column's bottom must move from 28 to at least 49.
                            ASSERT_LE(y, drawn.ink[static_cast<std::size_t>(x)]) << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

// The path starts inside the picture, at (10,10), so the refusal has to come before the first
// pixel is written; a painter can then draw the whole path on an untouched picture.
TEST(QtRasterRules, LeavesLegsCutBetweenPixelsToThePainter) {
    // A slanted leg leaving the picture is cut by the engine at a fractional point.
    Picture drawn;
    const QImage before = drawn.image.copy();
    const std::vector<DevPoint> path{{10, 10}, {80, 45}, {30, 40}};
    EXPECT_FALSE(strokeThinPath(drawn.pixels(), path, false, kInk, &drawn.ink));
    EXPECT_EQ(drawn.image, before);
}

TEST(QtRasterRules, FillPixelForPixelAsQPainterAboveTheInk) {
    struct Case {
        const char* name;
        std::vector<DevPoint> points;
    };
    const Case cases[] = {
        {"a mesh line's polygon down to a baseline below the picture",
         {{4, 400}, {4, 20}, {10, 14}, {16, 22}, {22, 9}, {28, 30}, {34, 18}, {34, 400}}},
        {"its mirror up to a baseline above the picture",
         {{4, -300}, {4, 20}, {10, 34}, {16, 22}, {22, 39}, {34, 18}, {34, -300}}},
        {"a curve that crosses itself",
         {{5, 45}, {5, 10}, {40, 30}, {20, 2}, {12, 35}, {55, 8}, {55, 45}}},
        {"a star", {{30, 2}, {42, 45}, {5, 18}, {55, 18}, {18, 45}}},
        {"vertical and horizontal edges",
         {{10, 5}, {10, 40}, {20, 40}, {20, 10}, {40, 10}, {40, 30}, {10, 30}}},
        {"repeated points", {{15, 15}, {15, 15}, {45, 20}, {45, 20}, {30, 40}}},
        {"a baseline far below", {{2, 900000}, {2, 6}, {58, 25}, {58, 900000}}},
    };
    // Ink that ends at one row in every column, and ink that goes deeper in one column of
    // the right half: rows below the rest pass over the columns without ink.
    for (const int deepColumn : {-1, 45}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", deep ink in column " << deepColumn);
            Picture expected(deepColumn);
            {
                QPainter painter(&expected.image);
                // Without a pen only the fill is compared; an outline would cover pixels along the
                // edges.
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor::fromRgb(kPaper));
                // Under the odd-even rule the middle of the star stays unfilled and keeps its ink,
                // so a fill by winding would show up as a difference.
                painter.drawPolygon(toQPolygon(c.points), Qt::OddEvenFill);
            }
            Picture drawn(deepColumn);
            FillScratch scratch;
            // Below a column's ink bottom the picture is already paper, so a fill that stops there
            // gives the same pixels as QPainter's full one.
            ASSERT_TRUE(fillPolygonRows(drawn.pixels(), c.points, kPaper, drawn.ink, scratch));
            EXPECT_EQ(firstDifference(drawn.image, expected.image), "");
        }
    }
}

// Only two corners lie outside, 3 pixels left of the picture, and that is enough for a refusal.
// Corners far above or below are accepted in the fill cases.
TEST(QtRasterRules, LeavesPolygonsOffTheSidesToThePainter) {
    Picture drawn;
    const QImage before = drawn.image.copy();
    FillScratch scratch;
    const std::vector<DevPoint> polygon{{-3, 40}, {-3, 10}, {30, 5}, {30, 40}};
    EXPECT_FALSE(fillPolygonRows(drawn.pixels(), polygon, kPaper, drawn.ink, scratch));
    EXPECT_EQ(drawn.image, before);
}

}  // namespace
}  // namespace karvo::surface
