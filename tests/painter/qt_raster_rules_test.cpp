// SPDX-License-Identifier: MIT
// Thin lines and polygon fills drawn on the pixels themselves against the same drawing done by
// QPainter on a QImage: every pixel must agree, on tricky paths and polygons.
#include "painter/qt_raster_rules.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace karvo::surface {
namespace {

// QImage::pixel() gives an RGB32 pixel with its alpha byte set to FF, so both colours carry FF too
// and can be compared with what it returns.
constexpr QRgb kInk = 0xFF000000;
constexpr QRgb kPaper = 0xFFFFFFFF;

// A 60 × 50 picture with ink in a pattern of dots and a few lines, white below row `ink[x]`;
// with `deepColumn`, that column's ink goes on down to row 44.
struct Picture {
    // 60 pixels of 4 bytes make a row of 240 bytes. The tests pass the same 60 and 50 to
    // planMeshLine(), so a change of size here has to be made there as well.
    QImage image{60, 50, QImage::Format_RGB32};
    // The lowest row with ink in each column, or -1 for a column without ink. The fills take it as
    // the depth to which white can still change anything.
    std::vector<int> ink;

    // In the pattern, one of any five rows in a row has ink in a given column, so the bottoms lie
    // between rows 27 and 31: ink[0] is 30 and ink[1] is 31.
    explicit Picture(int deepColumn = -1) : ink(60, -1) {
        // A new QImage holds undefined pixels, so the paper goes on before the dots.
        image.fill(kPaper);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 60; ++x)
                if ((x * 7 + y * 3) % 5 == 0 || x == 20 || y == 12) image.setPixel(x, y, kInk);
        // Every second row only, so the deep column has paper between its ink pixels; its bottom
        // is row 44.
        if (deepColumn >= 0)
            for (int y = 32; y < 45; y += 2) image.setPixel(deepColumn, y, kInk);
        // Rows are read from top to bottom, so the last write for a column is its lowest ink.
        for (int x = 0; x < 60; ++x)
            for (int y = 0; y < 50; ++y)
                if (image.pixel(x, y) != kPaper) ink[static_cast<std::size_t>(x)] = y;
    }

    // A view into the image, valid only while this picture lives. The stride counts pixels, not
    // bytes: 240 / 4 = 60. bits() first detaches an image that shares its data, so writing through
    // the view changes no other copy.
    PixelBuffer pixels() {
        return {reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine() / 4,
                image.width(), image.height()};
    }
};

// Repeated points are kept, so that QPainter gets the very path the pixel drawing gets.
QPolygon toQPolygon(const std::vector<DevPoint>& points) {
    QPolygon polygon;
    for (const DevPoint& p : points) polygon << QPoint(p.x, p.y);
    return polygon;
}

// Width 0 is Qt's cosmetic pen, one pixel wide whatever the transformation. strokeThinPath() takes
// no width, so its one result has to agree with QPainter at both 0 and 1.
QPen thinPen(QRgb color, int width) {
    return QPen(QBrush(QColor::fromRgb(color)), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

// Gives "x,y" of the first differing pixel, row by row, so that a failed comparison with "" names
// the place. The bounds come from `a`; both images must have the same size.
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
    // Every leg here that crosses an edge of the picture is vertical or horizontal, so the cut
    // falls on whole pixels. Slanted legs lie either inside or, like the one from (-5, 10) to (-8,
    // 40), wholly outside. A slanted leg across an edge belongs to the next test, where it is
    // refused.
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
    // A stroke in paper shows only where it crosses ink, and one in ink only where it crosses
    // paper; the dotted picture gives both something to change.
    for (const QRgb color : {kInk, kPaper}) {
        for (const int width : {0, 1}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (color == kInk ? ", ink" : ", paper") +
                             ", width " + std::to_string(width));
                Picture expected;
                {
                    // The braces end the painter before the image is read.
                    QPainter painter(&expected.image);
                    painter.setPen(thinPen(color, width));
                    painter.setBrush(Qt::NoBrush);
                    if (c.closed)
                        painter.drawPolygon(toQPolygon(c.points), Qt::OddEvenFill);
                    else
                        painter.drawPolyline(toQPolygon(c.points));
                }
                Picture drawn;
                // The stroke also updates the ink bottoms, which are checked below.
                ASSERT_TRUE(strokeThinPath(drawn.pixels(), c.points, c.closed, color, &drawn.ink));
                EXPECT_EQ(firstDifference(drawn.image, expected.image), "");
                // The ink bottoms cover every pixel drawn in ink.
                for (int x = 0; x < 60; ++x) {
                    for (int y = 0; y < 50; ++y) {
                        if (drawn.image.pixel(x, y) == kInk) {
                            // A one-sided check: a bottom may lie deeper than the last ink, as
                            // when a paper stroke covers the lowest ink pixel, but never above it,
                            // or a later fill that trusts it would leave ink standing.
                            ASSERT_LE(y, drawn.ink[static_cast<std::size_t>(x)]) << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

TEST(QtRasterRules, LeavesLegsCutBetweenPixelsToThePainter) {
    // A slanted leg leaving the picture is cut by the engine at a fractional point.
    Picture drawn;
    // A deep copy taken before the call. A refusal must leave the pixels as they were, since the
    // caller then draws the whole path another way.
    const QImage before = drawn.image.copy();
    // The first leg goes down one row for every two columns, so at column 59 it stands at 10 + 49
    // / 2 = 34.5, between two rows.
    const std::vector<DevPoint> path{{10, 10}, {80, 45}, {30, 40}};
    EXPECT_FALSE(strokeThinPath(drawn.pixels(), path, false, kInk, &drawn.ink));
    EXPECT_EQ(drawn.image, before);
}

TEST(QtRasterRules, FillPixelForPixelAsQPainterAboveTheInk) {
    struct Case {
        const char* name;
        std::vector<DevPoint> points;
    };
    // All columns stay within 0 to 59, while rows may lie far outside. In the star the odd-even
    // rule leaves the middle open: a ray to the right from (30, 25) crosses two edges, so that
    // pixel, which is ink in the pattern, must remain ink.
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
                // Without a pen only the fill is compared; an outline would cover the pixels along
                // the edges, where fill rules differ most easily.
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor::fromRgb(kPaper));
                painter.drawPolygon(toQPolygon(c.points), Qt::OddEvenFill);
            }
            Picture drawn(deepColumn);
            FillScratch scratch;
            // The fill may leave out rows below a column's ink, as they are white already, and the
            // result still equals QPainter's full fill. That also covers the baseline at row
            // 900000.
            ASSERT_TRUE(fillPolygonRows(drawn.pixels(), c.points, kPaper, drawn.ink, scratch));
            EXPECT_EQ(firstDifference(drawn.image, expected.image), "");
        }
    }
}

TEST(QtRasterRules, LeavesPolygonsOffTheSidesToThePainter) {
    Picture drawn;
    const QImage before = drawn.image.copy();
    FillScratch scratch;
    // Two points at column -3 are enough for a refusal, although points above or below the picture
    // are accepted by the test before.
    const std::vector<DevPoint> polygon{{-3, 40}, {-3, 10}, {30, 5}, {30, 40}};
    EXPECT_FALSE(fillPolygonRows(drawn.pixels(), polygon, kPaper, drawn.ink, scratch));
    EXPECT_EQ(drawn.image, before);
}

// Takes the image by non-const reference because bits() may detach it; the view must not outlive
// the image.
PixelBuffer bufferOf(QImage& image) {
    return {reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine() / 4, image.width(),
            image.height()};
}

// The column fill of a mesh line's polygon on `picture` as it is, against the general fill:
// the first pixel where they differ ("" for none).
std::string columnFillDifference(const Picture& picture, const std::vector<DevPoint>& polygon) {
    // Both fills work on copies, so the caller's picture is unchanged and can take the real line
    // afterwards.
    QImage general = picture.image.copy();
    QImage columns = picture.image.copy();
    FillScratch scratch;
    // A refusal comes back as text, so a comparison with "" fails with the reason instead of
    // passing on two untouched copies.
    if (!fillPolygonRows(bufferOf(general), polygon, kPaper, picture.ink, scratch))
        return "not filled by rows";
    if (!fillHidingColumns(bufferOf(columns), polygon, picture.ink)) return "not filled by columns";
    return firstDifference(columns, general);
}

// A mesh line drawn in one go against the three calls it stands for: the white fill and
// outline of its polygon, then its curve in ink.
void drawHidingLineInThreeCalls(Picture& picture, const std::vector<DevPoint>& polygon) {
    // An ASSERT here leaves only this helper; the calling test goes on and meets the difference in
    // its own comparisons.
    FillScratch scratch;
    // The fill comes first and reads the ink bottoms left by the lines before; the two strokes
    // then update them.
    ASSERT_TRUE(fillPolygonRows(picture.pixels(), polygon, kPaper, picture.ink, scratch));
    // The white outline runs along the curve as well, so the curve has to be drawn after it.
    ASSERT_TRUE(strokeThinPath(picture.pixels(), polygon, true, kPaper, &picture.ink));
    // Leaves out the first and last point, which lie on the baseline: of 10 points, those at index
    // 1 to 8. The polygon needs at least two points, or the unsigned size wraps round.
    const std::span<const DevPoint> curve(polygon.data() + 1, polygon.size() - 2);
    ASSERT_TRUE(strokeThinPath(picture.pixels(), curve, false, kInk, &picture.ink));
}

TEST(QtRasterRules, HidingLinePixelForPixelAsItsFillOutlineAndCurve) {
    struct Case {
        const char* name;
        std::vector<DevPoint> polygon;  // the curve between two points on the baseline
    };
    // In each case the columns run one way or stand still, and the two closing points share one
    // row and the columns of the curve's ends. Baselines lie on the picture or far below it; rows
    // 50 and 51 are refused, as a later test shows.
    const Case cases[] = {
        {"short legs to the right",
         {{5, 47},
          {5, 30},
          {6, 29},
          {7, 29},
          {9, 27},
          {10, 28},
          {12, 24},
          {13, 31},
          {15, 33},
          {15, 47}}},
        {"to the left",
         {{40, 48}, {40, 20}, {39, 22}, {37, 21}, {36, 35}, {30, 8}, {29, 9}, {22, 14}, {22, 48}}},
        {"vertical legs in one column",
         {{8, 45},
          {8, 20},
          {8, 26},
          {8, 18},
          {9, 18},
          {9, 34},
          {9, 30},
          {10, 31},
          {10, 12},
          {12, 13},
          {12, 45}}},
        {"horizontal legs",
         {{3, 44}, {3, 16}, {20, 16}, {20, 25}, {41, 25}, {42, 24}, {55, 24}, {55, 44}}},
        {"long flat and steep legs",
         {{2, 49}, {2, 30}, {50, 3}, {51, 40}, {53, 2}, {58, 39}, {58, 49}}},
        {"a curve of one leg", {{10, 40}, {10, 20}, {30, 28}, {30, 40}}},
        {"one pixel wide", {{30, 40}, {30, 20}, {31, 21}, {31, 40}}},
        {"one pixel wide and flat", {{30, 40}, {30, 20}, {31, 20}, {31, 40}}},
        {"repeated points",
         {{6, 45},
          {6, 20},
          {6, 20},
          {7, 21},
          {7, 21},
          {7, 21},
          {9, 19},
          {12, 30},
          {12, 30},
          {12, 45}}},
        {"touching the baseline", {{5, 40}, {5, 20}, {15, 40}, {25, 10}, {35, 40}, {35, 40}}},
        {"on the baseline's row", {{5, 30}, {5, 30}, {20, 12}, {40, 30}, {40, 30}}},
        {"a baseline below the picture",
         {{4, 400}, {4, 20}, {10, 14}, {16, 22}, {22, 9}, {28, 30}, {34, 18}, {34, 400}}},
        {"a baseline on the last row", {{4, 49}, {4, 20}, {16, 22}, {34, 18}, {34, 49}}},
        {"a baseline far below", {{2, 900000}, {2, 6}, {58, 25}, {58, 900000}}},
        {"the curve along the picture's edges",
         {{0, 49}, {0, 0}, {0, 49}, {30, 0}, {59, 49}, {59, 0}, {59, 49}}},
    };
    for (const int deepColumn : {-1, 45}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", deep ink in column " << deepColumn);
            Picture painted(deepColumn);
            {
                QPainter painter(&painted.image);
                // Pen and brush together give the white fill and outline in one call, and the ink
                // curve then goes over them. This is the reference by QPainter alone; `expected`
                // is the one by the general pixel functions.
                painter.setPen(thinPen(kPaper, 1));
                painter.setBrush(QColor::fromRgb(kPaper));
                painter.drawPolygon(toQPolygon(c.polygon), Qt::OddEvenFill);
                painter.setPen(thinPen(kInk, 1));
                const std::vector<DevPoint> curve(c.polygon.begin() + 1, c.polygon.end() - 1);
                painter.drawPolyline(toQPolygon(curve));
            }
            Picture expected(deepColumn);
            drawHidingLineInThreeCalls(expected, c.polygon);
            // The fill alone, whose pixels next to the curve the curve covers afterwards.
            EXPECT_EQ(columnFillDifference(Picture(deepColumn), c.polygon), "");
            Picture drawn(deepColumn);
            // One call has to match both references, and it takes no scratch memory.
            ASSERT_TRUE(drawHidingLine(drawn.pixels(), c.polygon, kInk, drawn.ink));
            EXPECT_EQ(firstDifference(drawn.image, painted.image), "");
            EXPECT_EQ(firstDifference(drawn.image, expected.image), "");
            // Ink bottoms must be equal here, not just deep enough, so that the next line starts
            // from the same state whichever way this one was drawn.
            EXPECT_EQ(drawn.ink, expected.ink);
            // Planned without the picture, then drawn.
            Picture planned(deepColumn);
            MeshLinePlan plan;
            // The plan sees only the size and the polygon, never the pixels or the ink, so it can
            // be made before the lines behind it are drawn. Drawing it takes the same polygon
            // again.
            ASSERT_TRUE(planMeshLine(60, 50, c.polygon, plan));
            drawPlannedMeshLine(planned.pixels(), plan, c.polygon, kInk, planned.ink);
            EXPECT_EQ(firstDifference(planned.image, expected.image), "");
            EXPECT_EQ(planned.ink, expected.ink);
        }
    }
}

TEST(QtRasterRules, HidingLinesOfRandomMeshCurvesAsTheirThreeCalls) {
    // Many curves, back to front on one picture as a mesh draws them: dense and sparse points,
    // both directions, baselines on and below the picture, over the ink of the lines before.
    std::mt19937 random(20261220);
    // Both ends are included: uniform(-4, 4) takes a remainder of 9, from 0 to 8, and adds -4. The
    // standard fixes the sequence of mt19937, and a plain remainder needs no library distribution,
    // so a failing round can be repeated. `high` must not be below `low`.
    const auto uniform = [&](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // The three pictures start equal and are kept through all 12 lines, so a wrong pixel or
        // ink bottom from one line can also show in a later one.
        Picture expected(round % 3 == 0 ? 45 : -1);
        Picture drawn(round % 3 == 0 ? 45 : -1);
        Picture planned(round % 3 == 0 ? 45 : -1);
        // planMeshLine() must therefore leave nothing of the line before, even when the new one is
        // shorter.
        MeshLinePlan plan;  // reused from line to line
        // Even rounds put the baseline on the last row, odd ones at 61 to 99, clear of the rows
        // just below the picture that are refused.
        const int base = round % 2 == 0 ? 49 : 60 + round;
        for (int line = 0; line < 12; ++line) {
            const bool rightwards = uniform(0, 1) == 1;
            // About one line in four takes steps of up to 6 columns; the others move by 0 or 1,
            // which puts several points in one column.
            const int maxStep = uniform(0, 3) == 0 ? 6 : 1;
            std::vector<DevPoint> curve;
            int x = rightwards ? uniform(0, 20) : uniform(39, 59);
            int y = uniform(10, 40);
            const int length = uniform(2, 120);
            for (int k = 0; k < length; ++k) {
                curve.push_back({x, y});
                const int step = uniform(0, maxStep);
                // At a side of the picture the clamp holds the column, and the curve goes on up
                // and down in it, still without turning back.
                x = std::clamp(x + (rightwards ? step : -step), 0, 59);
                // No point falls below the baseline or outside the picture, both of which would be
                // refused.
                y = std::clamp(y + uniform(-4, 4), 0, std::min(base, 49));
            }
            // The columns never turn back, so equal ends mean a curve in a single column, which
            // drawHidingLine() refuses.
            if (curve.front().x == curve.back().x) continue;
            std::vector<DevPoint> polygon{{curve.front().x, base}};
            polygon.insert(polygon.end(), curve.begin(), curve.end());
            polygon.push_back({curve.back().x, base});
            // Compared before this line is drawn, while `drawn` still holds just the lines behind
            // it.
            ASSERT_EQ(columnFillDifference(drawn, polygon), "") << "line " << line;
            drawHidingLineInThreeCalls(expected, polygon);
            ASSERT_TRUE(drawHidingLine(drawn.pixels(), polygon, kInk, drawn.ink));
            ASSERT_EQ(firstDifference(drawn.image, expected.image), "") << "line " << line;
            ASSERT_EQ(drawn.ink, expected.ink) << "line " << line;
            ASSERT_TRUE(planMeshLine(60, 50, polygon, plan));
            drawPlannedMeshLine(planned.pixels(), plan, polygon, kInk, planned.ink);
            ASSERT_EQ(firstDifference(planned.image, expected.image), "") << "line " << line;
            ASSERT_EQ(planned.ink, expected.ink) << "line " << line;
        }
    }
}

TEST(QtRasterRules, LeavesOtherPolygonsThanMeshLinesToTheGeneralDrawing) {
    struct Case {
        const char* name;
        std::vector<DevPoint> polygon;
    };
    // Each case breaks a condition that the accepted polygons keep: direction, height against the
    // baseline, points inside the picture, place of the baseline, closing points, or a width of at
    // least one column.
    const Case cases[] = {
        {"a curve turning back", {{5, 45}, {5, 20}, {20, 22}, {18, 25}, {30, 20}, {30, 45}}},
        {"a point below the baseline", {{5, 40}, {5, 20}, {20, 42}, {30, 20}, {30, 40}}},
        {"a point left of the picture", {{0, 45}, {0, 20}, {-1, 22}, {30, 20}, {30, 45}}},
        {"a point above the picture", {{5, 45}, {5, 20}, {20, -1}, {30, 20}, {30, 45}}},
        {"a baseline just below the picture", {{5, 50}, {5, 20}, {30, 20}, {30, 50}}},
        {"a baseline two rows below", {{5, 51}, {5, 20}, {30, 20}, {30, 51}}},
        {"a closing point off the curve's column", {{6, 45}, {5, 20}, {30, 20}, {30, 45}}},
        {"closing points on two rows", {{5, 45}, {5, 20}, {30, 20}, {30, 46}}},
        {"a curve in one column", {{5, 45}, {5, 20}, {5, 30}, {5, 45}}},
        {"no curve to speak of", {{5, 45}, {5, 20}, {5, 45}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture drawn;
        const QImage before = drawn.image.copy();
        const std::vector<int> ink = drawn.ink;
        // All the calls work on the same picture, so the comparison at the end covers each of
        // them.
        EXPECT_FALSE(drawHidingLine(drawn.pixels(), c.polygon, kInk, drawn.ink));
        EXPECT_FALSE(fillHidingColumns(drawn.pixels(), c.polygon, drawn.ink));
        MeshLinePlan plan;
        EXPECT_FALSE(planMeshLine(60, 50, c.polygon, plan));
        // Drawing a plan that was refused must do nothing, and made() tells such a plan from a
        // usable one.
        drawPlannedMeshLine(drawn.pixels(), plan, c.polygon, kInk, drawn.ink);
        EXPECT_FALSE(plan.made());
        EXPECT_EQ(drawn.image, before);
        EXPECT_EQ(drawn.ink, ink);
    }
}

}  // namespace
}  // namespace karvo::surface
