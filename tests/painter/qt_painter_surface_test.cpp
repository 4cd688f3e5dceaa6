// SPDX-License-Identifier: MIT
// Tests of drawing through QtPainterSurface on a small raster: GDI-like polygons and lines,
// text turned about its reference point, and the font stack.
#include "painter/qt_painter_surface.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QRect>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "painter/qt_raster_surface.h"

namespace karvo::surface {
namespace {

constexpr Rgb kRed{200, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr double kScreenDpi = 96.0;
const char* const kMincho = "ＭＳ Ｐ明朝";

QRgb toQRgb(Rgb c) { return qRgb(c.r, c.g, c.b); }

std::string at(QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }

bool isDark(QRgb pixel) { return qGray(pixel) < 128; }

// Bounding box of the dark pixels (text ink), empty when there are none.
QRect inkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isDark(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

int countInColumn(const QImage& image, int x, QRgb color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) n += image.pixel(x, y) == color ? 1 : 0;
    return n;
}

int countInRow(const QImage& image, int y, QRgb color) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == color ? 1 : 0;
    return n;
}

TEST(QtPainterSurface, FillsPolygonWithOutlineCentredOnItsEdges) {
    struct Case {
        int outlineWidth;
        QRect painted;  // every pixel exactly the colour, none outside
    };
    // A one-pixel outline covers the vertices' pixels; a wider one reaches half its width
    // (rounded down) past each edge.
    const Case cases[] = {
        {0, QRect(QPoint(10, 10), QPoint(30, 25))},
        {1, QRect(QPoint(10, 10), QPoint(30, 25))},
        {3, QRect(QPoint(9, 9), QPoint(31, 26))},
        {5, QRect(QPoint(8, 8), QPoint(32, 27))},
    };
    const std::vector<DevPoint> rectangle{{10, 10}, {30, 10}, {30, 25}, {10, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE("outline " + std::to_string(c.outlineWidth));
        QtRasterSurface surface(QSize(40, 40), kScreenDpi, kScreenDpi);
        surface.fillPolygon(rectangle, kRed, c.outlineWidth);
        const QImage& image = surface.image();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb expected = c.painted.contains(x, y) ? toQRgb(kRed) : qRgb(255, 255, 255);
                ASSERT_EQ(image.pixel(x, y), expected) << at(QPoint(x, y));
            }
        }
    }
}

TEST(QtPainterSurface, FillsTriangleInsideItsOutlineOnly) {
    QtRasterSurface surface(QSize(40, 40), kScreenDpi, kScreenDpi);
    const std::vector<DevPoint> triangle{{5, 5}, {35, 5}, {5, 35}};
    surface.fillPolygon(triangle, kBlue, 1);
    struct Case {
        QPoint pixel;
        bool painted;
    };
    const Case cases[] = {
        {{5, 5}, true},    {{35, 5}, true},  {{5, 35}, true},  {{12, 12}, true},
        {{20, 20}, true},  // on the slanted edge x + y = 40
        {{22, 22}, false}, {{36, 5}, false}, {{4, 20}, false}, {{20, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(at(c.pixel));
        EXPECT_EQ(surface.image().pixel(c.pixel) == toQRgb(kBlue), c.painted);
    }
}

TEST(QtPainterSurface, PolylineDrawsOpenLinesWithoutTheirLastPixel) {
    struct Case {
        const char* name;
        std::vector<DevPoint> points;
        int width;
        QRect inked;
        std::vector<QPoint> clear;
    };
    const Case cases[] = {
        {"horizontal",
         {{5, 10}, {25, 10}},
         1,
         QRect(QPoint(5, 10), QPoint(24, 10)),
         {{4, 10}, {25, 10}, {15, 9}, {15, 11}}},
        {"vertical",
         {{10, 5}, {10, 25}},
         1,
         QRect(QPoint(10, 5), QPoint(10, 24)),
         {{10, 4}, {10, 25}, {9, 15}, {11, 15}}},
        {"open corner",
         {{5, 5}, {25, 5}, {25, 25}},
         1,
         QRect(QPoint(25, 5), QPoint(25, 24)),
         {{25, 25}, {15, 15}, {10, 10}, {20, 8}}},
        {"three wide",
         {{5, 20}, {25, 20}},
         3,
         QRect(QPoint(6, 19), QPoint(24, 21)),
         {{15, 18}, {15, 22}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtRasterSurface surface(QSize(40, 40), kScreenDpi, kScreenDpi);
        surface.polyline(c.points, Pen{kBlue, c.width});
        const QImage& image = surface.image();
        for (int y = c.inked.top(); y <= c.inked.bottom(); ++y) {
            for (int x = c.inked.left(); x <= c.inked.right(); ++x) {
                EXPECT_EQ(image.pixel(x, y), toQRgb(kBlue)) << at(QPoint(x, y));
            }
        }
        for (const QPoint& p : c.clear) EXPECT_EQ(image.pixel(p), qRgb(255, 255, 255)) << at(p);
    }
}

TEST(QtPainterSurface, StrokePathDrawsEachLegWithItsOwnPen) {
    struct Case {
        int firstWidth;
        int secondWidth;
    };
    constexpr Case kCases[] = {{1, 5}, {4, 2}, {3, 7}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.firstWidth) + " then " + std::to_string(c.secondWidth));
        QtRasterSurface surface(QSize(50, 50), kScreenDpi, kScreenDpi);
        const std::vector<LineLeg> legs{{{35, 10}, Pen{kRed, c.firstWidth}},
                                        {{35, 40}, Pen{kBlue, c.secondWidth}}};
        surface.strokePath(DevPoint{5, 10}, legs);
        // Thickness across each leg, away from the corner and the ends.
        EXPECT_EQ(countInColumn(surface.image(), 20, toQRgb(kRed)), c.firstWidth);
        EXPECT_EQ(countInRow(surface.image(), 25, toQRgb(kBlue)), c.secondWidth);
        EXPECT_EQ(surface.image().pixel(35, 25), toQRgb(kBlue));
    }
}

TEST(QtPainterSurface, TextTurnsAboutTheTopLeftCornerOfItsCell) {
    struct Case {
        int escapement;
        // The turned cell of a text w wide and h high, relative to the reference point.
        QRectF (*cell)(double w, double h);
    };
    const Case cases[] = {
        {0, [](double w, double h) { return QRectF(0, 0, w, h); }},
        {900, [](double w, double h) { return QRectF(0, -w, h, w); }},
        {1800, [](double w, double h) { return QRectF(-w, -h, w, h); }},
        {2700, [](double w, double h) { return QRectF(-h, 0, h, w); }},
    };
    const QPoint ref(100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE("escapement " + std::to_string(c.escapement));
        QtRasterSurface surface(QSize(200, 200), kScreenDpi, kScreenDpi);
        surface.selectFont(FontSpec{kMincho, 30, 20, c.escapement});
        const double w = surface.textWidth("高さ");
        const double h = surface.textHeight();
        surface.drawText(DevPoint{ref.x(), ref.y()}, "高さ");
        surface.restoreFont();

        const QRect ink = inkBox(surface.image());
        ASSERT_FALSE(ink.isEmpty());
        // One pixel of smoothing may lie outside the cell.
        const QRectF cell = c.cell(w, h).translated(ref).adjusted(-1, -1, 1, 1);
        EXPECT_TRUE(cell.contains(QRectF(ink)))
            << "ink " << at(ink.topLeft()) << " to " << at(ink.bottomRight());
        const bool upright = c.escapement % 1800 == 0;
        EXPECT_GT(upright ? ink.width() : ink.height(), 0.8 * w);
    }
}

TEST(QtPainterSurface, TextWidthFollowsTheAverageCharacterWidth) {
    QtRasterSurface surface(QSize(8, 8), kScreenDpi, kScreenDpi);
    const auto widthAt = [&surface](int averageWidth) {
        surface.selectFont(FontSpec{kMincho, 30, averageWidth, 0});
        const double width = surface.textWidth("高さ 10.5");
        surface.restoreFont();
        return width;
    };
    const double base = widthAt(20);
    ASSERT_GT(base, 0.0);
    for (const int averageWidth : {10, 15, 30, 40}) {
        SCOPED_TRACE(averageWidth);
        EXPECT_NEAR(widthAt(averageWidth) / base, averageWidth / 20.0, 0.05 * averageWidth / 20.0);
    }
}

TEST(QtPainterSurface, RestoreFontSelectsThePreviousFontAgain) {
    QtRasterSurface surface(QSize(8, 8), kScreenDpi, kScreenDpi);
    EXPECT_EQ(surface.textHeight(), 0.0);
    surface.selectFont(FontSpec{kMincho, 30, 20, 0});
    surface.selectFont(FontSpec{"ＭＳ ゴシック", 60, 40, 0});
    EXPECT_NEAR(surface.textHeight(), 60.0, 1.0);
    surface.restoreFont();
    EXPECT_NEAR(surface.textHeight(), 30.0, 1.0);
    surface.restoreFont();
    EXPECT_EQ(surface.textWidth("高"), 0.0);
    surface.restoreFont();  // nothing left to restore
    EXPECT_EQ(surface.textHeight(), 0.0);
}

TEST(QtPainterSurface, EmptyFontMeasuresZeroAndDrawsNothing) {
    struct Case {
        int height;
        int width;
    };
    constexpr Case kCases[] = {{0, 20}, {30, 0}, {-30, 20}, {30, -20}, {0, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.height) + "/" + std::to_string(c.width));
        QtRasterSurface surface(QSize(100, 100), kScreenDpi, kScreenDpi);
        surface.selectFont(FontSpec{kMincho, c.height, c.width, 900});
        EXPECT_EQ(surface.textWidth("高さ"), 0.0);
        EXPECT_EQ(surface.textHeight(), 0.0);
        surface.drawText(DevPoint{50, 50}, "高さ");
        surface.restoreFont();
        EXPECT_TRUE(inkBox(surface.image()).isEmpty());
    }
}

// The mesh's drawing on a page picture: each white hiding polygon and each line is compared
// with what a plain QPainter call draws on the picture as it stood just before, on curves
// that cross themselves, points far outside the picture and baselines above and below it.
TEST(QtPainterSurface, MeshDrawingGivesThePixelsOfPlainPainterCalls) {
    QtRasterSurface surface(QSize(90, 70), kScreenDpi, kScreenDpi);
    const auto plainPen = [](Rgb color, int width) {
        return QPen(QBrush(QColor(color.r, color.g, color.b)), width, Qt::SolidLine,
                    width <= 1 ? Qt::FlatCap : Qt::SquareCap, Qt::MiterJoin);
    };
    const auto toPolygon = [](const std::vector<DevPoint>& points) {
        QPolygon polygon;
        for (const DevPoint& p : points) polygon << QPoint(p.x, p.y);
        return polygon;
    };
    const auto picture = [&] { return std::as_const(surface).image().copy(); };
    struct Step {
        const char* name;
        std::vector<DevPoint> points;
        bool fill;  // a white hiding polygon, else a black line
        int width;
    };
    const Step steps[] = {
        {"far line", {{5, 20}, {20, 12}, {35, 18}, {50, 6}, {70, 15}, {85, 9}}, false, 1},
        {"polygon down to a baseline below",
         {{5, 400}, {5, 26}, {25, 14}, {45, 30}, {65, 12}, {85, 22}, {85, 400}},
         true,
         1},
        {"its line", {{5, 26}, {25, 14}, {45, 30}, {65, 12}, {85, 22}}, false, 1},
        {"a curve crossing itself",
         {{10, 300}, {10, 30}, {60, 18}, {30, 8}, {20, 40}, {80, 25}, {80, 300}},
         true,
         1},
        {"its line", {{10, 30}, {60, 18}, {30, 8}, {20, 40}, {80, 25}}, false, 1},
        {"a point far above",
         {{2, 90}, {2, 35}, {30, -5000}, {50, 38}, {88, 33}, {88, 90}},
         true,
         1},
        {"its line", {{2, 35}, {30, -5000}, {50, 38}, {88, 33}}, false, 1},
        {"a baseline above the picture",
         {{12, -40}, {12, 50}, {40, 58}, {70, 44}, {70, -40}},
         true,
         1},
        {"a point far to the side", {{3, 200}, {3, 45}, {400, 52}, {60, 60}, {60, 200}}, true, 1},
        {"a wide outline", {{8, 120}, {8, 41}, {44, 47}, {82, 40}, {82, 120}}, true, 3},
        {"a wide line", {{8, 41}, {44, 47}, {82, 40}}, false, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        QImage expected = picture();
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(plainPen(step.fill ? kWhite : kBlack, step.width));
            if (step.fill) {
                painter.setBrush(QColor(Qt::white));
                painter.drawPolygon(toPolygon(step.points), Qt::OddEvenFill);
            } else {
                painter.drawPolyline(toPolygon(step.points));
            }
        }
        if (step.fill)
            surface.fillPolygon(step.points, kWhite, step.width);
        else
            surface.polyline(step.points, Pen{kBlack, step.width});
        ASSERT_EQ(surface.image(), expected);
    }
    // Ink put on the picture behind the surface's back is hidden as well.
    for (int x = 30; x < 50; ++x) surface.image().setPixel(x, 66, qRgb(0, 0, 0));
    const std::vector<DevPoint> low{{25, 200}, {25, 64}, {55, 62}, {55, 200}};
    QImage expected = picture();
    {
        QPainter painter(&expected);
        painter.setPen(plainPen(kWhite, 1));
        painter.setBrush(QColor(Qt::white));
        painter.drawPolygon(toPolygon(low), Qt::OddEvenFill);
    }
    surface.fillPolygon(low, kWhite, 1);
    EXPECT_EQ(surface.image(), expected);
    EXPECT_EQ(surface.image().pixel(40, 66), qRgb(255, 255, 255));
}

// Mesh lines drawn with the plans made for them (on another thread, as the drawing run makes
// them) give the pixels of the same lines drawn as a fill and a polyline, whichever way each
// part is drawn: on the pixels, by the painter (cut at the edge, off the sides, wide pens, a
// colour), after ink put on the picture behind the surface's back, or with a plan made for a
// picture of another size.
TEST(QtPainterSurface, PlannedHidingLinesGiveThePixelsOfFillAndPolyline) {
    const QSize size(90, 70);
    QtRasterSurface planned(size, kScreenDpi, kScreenDpi);
    QtRasterSurface plain(size, kScreenDpi, kScreenDpi);
    // Without a plan (one core): the mesh line drawn in one go where it can be.
    QtRasterSurface serial(size, kScreenDpi, kScreenDpi);
    QtRasterSurface other(QSize(91, 70), kScreenDpi, kScreenDpi);
    struct Line {
        const char* name;
        std::vector<DevPoint> polygon;  // the curve between two closing points
        Rgb hiding;
        int outline;
        int width;
        bool planOnOther;  // the plan is made by a surface of another size
        bool inkBehind;    // ink is put on both pictures through the image first
    };
    const Line lines[] = {
        {"far line low",
         {{5, 68}, {5, 20}, {20, 12}, {50, 6}, {85, 9}, {85, 68}},
         kWhite,
         1,
         1,
         false,
         false},
        {"a baseline below the picture",
         {{5, 400}, {5, 26}, {25, 14}, {45, 30}, {65, 12}, {85, 22}, {85, 400}},
         kWhite,
         1,
         1,
         false,
         false},
        {"a curve crossing itself",
         {{10, 300}, {10, 30}, {60, 18}, {30, 8}, {20, 40}, {80, 25}, {80, 300}},
         kWhite,
         1,
         0,
         false,
         false},
        {"a point far above",
         {{2, 90}, {2, 35}, {30, -5000}, {50, 38}, {88, 33}, {88, 90}},
         kWhite,
         1,
         1,
         false,
         false},
        {"a baseline above the picture",
         {{12, -40}, {12, 50}, {40, 58}, {70, 44}, {70, -40}},
         kWhite,
         1,
         1,
         false,
         false},
        {"a point far to the side",
         {{3, 200}, {3, 45}, {400, 52}, {60, 60}, {60, 200}},
         kWhite,
         1,
         1,
         false,
         false},
        {"a wide outline and line",
         {{8, 120}, {8, 41}, {44, 47}, {82, 40}, {82, 120}},
         kWhite,
         3,
         2,
         false,
         false},
        {"hidden in a colour",
         {{6, 100}, {6, 30}, {40, 20}, {84, 36}, {84, 100}},
         kRed,
         1,
         1,
         false,
         false},
        {"a plan for another size",
         {{4, 100}, {4, 33}, {47, 27}, {86, 38}, {86, 100}},
         kWhite,
         1,
         1,
         true,
         false},
        {"ink behind the surface's back",
         {{25, 200}, {25, 64}, {40, 61}, {55, 62}, {55, 200}},
         kWhite,
         1,
         1,
         false,
         true},
    };
    std::unique_ptr<LinePlan> plan;  // reused from line to line, as the drawing run does
    for (const Line& line : lines) {
        SCOPED_TRACE(line.name);
        const std::span<const DevPoint> polygon(line.polygon);
        const auto curve = polygon.subspan(1, polygon.size() - 2);
        const Pen pen{kBlack, line.width};
        const QtRasterSurface& planner = line.planOnOther ? other : planned;
        std::thread([&] {
            planner.planHidingLine(polygon, line.outline, curve, pen, plan);
        }).join();
        if (line.inkBehind) {
            for (int x = 30; x < 50; ++x) {
                planned.image().setPixel(x, 66, qRgb(0, 0, 0));
                plain.image().setPixel(x, 66, qRgb(0, 0, 0));
                serial.image().setPixel(x, 66, qRgb(0, 0, 0));
            }
        }
        planned.hidingLine(polygon, line.hiding, line.outline, curve, pen, plan.get());
        plain.fillPolygon(polygon, line.hiding, line.outline);
        plain.polyline(curve, pen);
        serial.hidingLine(polygon, line.hiding, line.outline, curve, pen, nullptr);
        ASSERT_EQ(planned.image(), plain.image());
        ASSERT_EQ(serial.image(), plain.image());
    }
    // The last line hid the ink put behind the surface's back.
    EXPECT_EQ(planned.image().pixel(40, 66), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace karvo::surface
