// SPDX-License-Identifier: MIT
// Mesh lines: their order, device points, closing points, pens and hiding colours.
#include "render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/page_ink.h"
#include "support/recording_surface.h"
#include "support/targets.h"

namespace karvo::render {
namespace {

using surface::DevPoint;
using test::PolygonOp;
using test::PolylineOp;
using test::RecordingSurface;

// A flat-based box (FXD = FYD = 0): O = (25, 25), A = (55, 25), B = (75, 25), Z 0..10 over
// 10 mm, so a height v stands v mm above its base point.
struct FlatBox {
    model::FormatData f;
    model::GraphData grid;
    GraphGeometry g;
    SplineScratch scratch;

    FlatBox(std::int16_t xn, std::int16_t yn, std::int16_t ipl, std::int16_t ldr) {
        f.Lx = 30;
        f.Ly = 20;
        f.Lz = 10;
        f.ZMN = 0;
        f.ZMX = 10;
        f.IPL = ipl;
        f.LDR = ldr;
        f.LWD = 2;
        grid.XN = xn;
        grid.YN = yn;
        for (int i = 0; i < xn * yn; ++i) grid.ZGrid.push_back(static_cast<float>(i + 1));
        g.OrgX = g.TopX = 25;
        g.OrgY = 25;
        g.TopY = 15;
        g.XEndX = 55;
        g.XEndY = 25;
        g.FarX = 75;
        g.FarY = 25;
        scratch.size(xn, yn, ipl);
    }

    std::vector<test::Op> draw(const Target& t) {
        MeshContext ctx{f, grid, g, scratch, t};
        LinDrw(ctx);
        return static_cast<RecordingSurface&>(t.page).ops;
    }
};

Target target(const TargetRules& rules, RecordingSurface& page,
              RecordingSurface* mirror = nullptr) {
    Target t = test::targetOf(rules, page, page);
    t.factors.devPerMmX = 4;
    t.factors.devPerMmY = 4;
    t.meshMirror = mirror;
    return t;
}

// Device points of a line of page points (x, height) over the base line y = 25.
std::vector<DevPoint> curve(std::initializer_list<std::pair<float, float>> points) {
    std::vector<DevPoint> out;
    for (auto [x, z] : points)
        out.push_back({static_cast<int>(x * 4), static_cast<int>((25 - z) * 4)});
    return out;
}

TEST(Mesh, LdrOneDrawsEveryXLineBetweenTwoYLinesBackToFront) {
    FlatBox box(3, 2, 0, 1);  // z(ix, iy) = 1..6, X fastest
    RecordingSurface page;
    const auto lines = (box.draw(target(kScreenRules, page)), page.all<PolylineOp>());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].points, curve({{25, 1}, {45, 4}}));           // Y line ix = 1
    EXPECT_EQ(lines[1].points, curve({{75, 6}, {60, 5}, {45, 4}}));  // X line 1: far row
    EXPECT_EQ(lines[2].points, curve({{55, 3}, {40, 2}, {25, 1}}));  // X line 2: near row
    EXPECT_EQ(lines[3].points, curve({{55, 3}, {75, 6}}));           // Y line ix = XN
}

TEST(Mesh, LdrTwoDrawsEveryYLineBetweenTwoXLines) {
    FlatBox box(3, 2, 0, 2);
    RecordingSurface page;
    const auto lines = (box.draw(target(kScreenRules, page)), page.all<PolylineOp>());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].points, curve({{75, 6}, {60, 5}, {45, 4}}));  // far row first
    EXPECT_EQ(lines[1].points, curve({{25, 1}, {45, 4}}));
    EXPECT_EQ(lines[2].points, curve({{40, 2}, {60, 5}}));
    EXPECT_EQ(lines[3].points, curve({{55, 3}, {75, 6}}));
    EXPECT_EQ(lines[4].points, curve({{55, 3}, {40, 2}, {25, 1}}));  // near row last
}

TEST(Mesh, NegativeLdrHangsHeightsDownFromZmx) {
    FlatBox box(3, 2, 0, -1);
    RecordingSurface page;
    const auto lines = (box.draw(target(kScreenRules, page)), page.all<PolylineOp>());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].points, curve({{25, 9}, {45, 6}}));
}

TEST(Mesh, EachLineHidesBelowItselfDownToTheBaseline) {
    FlatBox box(3, 2, 0, 1);
    RecordingSurface page;
    page.background = {10, 20, 30};
    box.draw(target(kScreenRules, page));
    ASSERT_EQ(page.ops.size(), 8u);
    // Polygon first, then the line; closing points 200 mm below A, under the line's ends.
    const auto& hide = std::get<PolygonOp>(page.ops[0]);
    const int base = (25 + 200) * 4;
    std::vector<DevPoint> expected{{100, base}};
    for (const auto& p : curve({{25, 1}, {45, 4}})) expected.push_back(p);
    expected.push_back({180, base});
    EXPECT_EQ(hide.points, expected);
    EXPECT_EQ(hide.color, page.background);  // the screen hides in the picture's background
    EXPECT_EQ(hide.outlineWidth, 1);
    EXPECT_EQ(std::get<PolylineOp>(page.ops[1]).pen, (surface::Pen{surface::kBlack, 1}));
}

TEST(Mesh, PensAndHidingColourPerTarget) {
    struct Case {
        const char* name;
        TargetRules rules;
        int width;  // with LWD = 2
    };
    const Case cases[] = {
        {"screen", kScreenRules, 1},
        {"printer", kPrinterRules, 2},
        {"metafile", kMetafileRules, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlatBox box(3, 2, 0, 1);
        RecordingSurface page;
        page.background = {1, 2, 3};
        box.draw(target(c.rules, page));
        const auto hide = page.all<PolygonOp>().front();
        EXPECT_EQ(hide.outlineWidth, c.width);
        EXPECT_EQ(hide.color, c.rules.hideInBackground ? page.background : surface::kWhite);
        EXPECT_EQ(page.all<PolylineOp>().front().pen.width, c.width);
    }
}

TEST(Mesh, ScreenDrawsEveryLineOnTheVirtualCanvasToo) {
    FlatBox box(3, 2, 1, 1);
    RecordingSurface page, mirror;
    box.draw(target(kScreenRules, page, &mirror));
    EXPECT_EQ(page.ops, mirror.ops);
    EXPECT_EQ(mirror.all<PolylineOp>().size(), 4u);
}

TEST(Mesh, InsertedPointsAreEvenlySpaced) {
    FlatBox box(5, 2, 3, 2);  // Y lines have 2 values: 5 points; X lines 5 values: 17 points
    RecordingSurface page;
    box.draw(target(kScreenRules, page));
    const auto lines = page.all<PolylineOp>();
    const auto& far = lines.front().points;
    ASSERT_EQ(far.size(), 17u);
    // From B (x 75 mm) back to x 45 mm over 16 steps of 1.875 mm: 7.5 device units.
    for (std::size_t i = 0; i < far.size(); ++i)
        EXPECT_EQ(far[i].x,
                  static_cast<int>(std::nearbyint((75 - 1.875 * static_cast<double>(i)) * 4)))
            << i;
    EXPECT_EQ(lines[1].points.size(), 5u);
}

TEST(Mesh, DevicePointsRoundHalvesToEvenAtEveryPointOfALine) {
    // Nine values on each X line: points worked out four at a time and one by one. Heights of
    // a quarter and three quarters of a device unit's two lie on halves of a unit.
    const float heights[9] = {0.125f, 0.375f, 0.625f, 0.875f, 1.125f, 0.5f, 2.625f, 9.875f, 0.375f};
    struct Case {
        const char* name;
        std::int16_t ldr;
    };
    const Case cases[] = {{"heights up from ZMN", 1}, {"heights down from ZMX", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlatBox box(9, 2, 0, c.ldr);
        for (int iy = 0; iy < 2; ++iy)
            for (int ix = 1; ix <= 9; ++ix)
                box.grid.ZGrid[static_cast<std::size_t>(iy * 9 + ix - 1)] = heights[9 - ix];
        RecordingSurface page;
        box.draw(target(kScreenRules, page));
        int lines = 0;
        for (const auto& line : page.all<PolylineOp>()) {
            if (line.points.size() != 9) continue;
            ++lines;
            for (std::size_t i = 0; i < 9; ++i) {
                const double h = c.ldr > 0 ? heights[i] : 10.0 - heights[i];
                EXPECT_EQ(line.points[i].y, static_cast<int>(std::nearbyint((25.0 - h) * 4))) << i;
            }
        }
        EXPECT_EQ(lines, 2);
    }
}

TEST(Mesh, AHeightBeyondTheDevicesReachIsAFaultWhereverItLies) {
    for (const std::size_t at : {std::size_t{0}, std::size_t{5}, std::size_t{8}}) {
        SCOPED_TRACE(at);
        FlatBox box(9, 2, 0, 1);
        box.grid.ZGrid[at] = 1e30f;
        RecordingSurface page;
        EXPECT_THROW(box.draw(target(kScreenRules, page)), DrawFault);
    }
}

TEST(Mesh, AutomaticRangeTakesTheDataExtremes) {
    FlatBox box(2, 2, 0, 1);
    box.f.ZMN = box.f.ZMX = 0;
    box.grid.ZGrid = {-3, 5, 1, 1};
    box.grid.ZDataMin = -3;
    box.grid.ZDataMax = 5;
    RecordingSurface page;
    box.draw(target(kScreenRules, page));
    EXPECT_FLOAT_EQ(box.f.ZMN, -3);
    EXPECT_FLOAT_EQ(box.f.ZMX, 5);
    // Lowest value on the base, highest at the top of the 10 mm box.
    const auto y = page.all<PolylineOp>().front().points;
    EXPECT_EQ(y.front().y, 25 * 4);
}

TEST(Mesh, ValuesOutsideTheRangeAreNotClipped) {
    FlatBox box(2, 2, 0, 1);
    box.grid.ZGrid = {20, 0, 0, 0};
    RecordingSurface page;
    box.draw(target(kScreenRules, page));
    EXPECT_EQ(page.all<PolylineOp>().front().points.front().y, (25 - 20) * 4);
}

TEST(Mesh, MetafilePenWidthOverflowIsAFault) {
    FlatBox box(2, 2, 0, 1);
    box.f.LWD = 7000;  // 7000 · 5 is beyond 16 bits
    RecordingSurface page;
    EXPECT_THROW(box.draw(target(kMetafileRules, page)), DrawFault);
}

// A near row standing 9 mm high in front of a far row 1 mm high, on a flat base: the near X
// line and the right Y line hide every other line.
struct WallBox : FlatBox {
    WallBox() : FlatBox(3, 2, 0, 1) {
        grid.ZGrid = {9, 9, 9, 1, 1, 1};  // row iy = 1 (near) 9, row iy = 2 (far) 1
    }
};

TEST(Mesh, VisibleLinesDrawOnlyWhatThePaintedMeshLeavesSeen) {
    WallBox box;
    RecordingSurface page, mirror;
    Target t = target(kScreenRules, page, &mirror);
    t.lines = LineMode::Visible;
    box.draw(t);
    // Front to back: the Y line at ix = XN, then the near X line; the far X line and the left
    // Y line lie wholly behind them. No polygon is filled.
    const std::vector<test::Op> expected = {
        PolylineOp{curve({{55, 9}, {75, 1}}), {surface::kBlack, 1}},
        PolylineOp{curve({{55, 9}, {25, 9}}), {surface::kBlack, 1}},
    };
    EXPECT_EQ(page.ops, expected);
    EXPECT_EQ(mirror.ops, expected);

    // The painted mesh ends showing the same: those two lines are the only ones drawn last
    // over their stretch.
    RecordingSurface painted;
    box.draw(target(kScreenRules, painted));
    EXPECT_EQ(painted.all<PolygonOp>().size(), 4u);
    EXPECT_EQ(painted.all<PolylineOp>().size(), 4u);
}

TEST(Mesh, VisibleLinesCoverEarlierInkBelowTheMeshOnly) {
    WallBox box;
    RecordingSurface page;
    PageInk ink(page);
    // Earlier drawing: one line under the mesh, one beside it, one above it.
    const surface::Pen pen{surface::kBlack, 1};
    ink.polyline(std::vector<DevPoint>{{150, 80}, {170, 80}}, pen);
    ink.polyline(std::vector<DevPoint>{{400, 80}, {420, 80}}, pen);
    ink.polyline(std::vector<DevPoint>{{150, 20}, {170, 20}}, pen);
    Target t = test::targetOf(kScreenRules, ink, page);
    t.factors.devPerMmX = t.factors.devPerMmY = 4;
    t.lines = LineMode::Visible;
    t.ink = &ink;
    MeshContext ctx{box.f, box.grid, box.g, box.scratch, t};
    LinDrw(ctx);
    const auto polygons = page.all<PolygonOp>();
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].color, surface::kWhite);
    // Under the near X line (y = 64) down to the baseline, over the columns of the line below
    // and a margin, before the lines are drawn.
    const int base = (25 + 200) * 4;
    const auto& cover = polygons[0].points;
    EXPECT_EQ(cover.front(), (DevPoint{cover.front().x, base}));
    EXPECT_EQ(cover.back(), (DevPoint{cover.back().x, base}));
    EXPECT_LE(cover.front().x, 147);
    EXPECT_GE(cover.back().x, 173);
    EXPECT_LT(cover.back().x, 200);
    for (std::size_t i = 1; i + 1 < cover.size(); ++i) EXPECT_EQ(cover[i].y, 64);
    ASSERT_EQ(page.ops.size(), 3u + 1u + 2u);
    EXPECT_TRUE(std::holds_alternative<PolygonOp>(page.ops[3]));
}

TEST(Mesh, VisibleLinesLeaveOutWhatTheHidingOutlineRubsOutBesideAPolygonsSide) {
    // Near row 1 at height 1, far row 2 at 9: the left Y line rises from the near X line's
    // end at (100, 96) to the far X line's end at (180, 64), just left of the far line's
    // hiding polygon, whose side stands at x = 180 from y = 64 down.
    FlatBox box(2, 2, 0, 1);
    box.grid.ZGrid = {1, 1, 9, 9};
    struct Case {
        const char* name;
        TargetRules rules;
        DevPoint end;
    };
    const Case cases[] = {
        {"screen: the outline is a pixel, the line seen up to the far line's end",
         kScreenRules,
         {180, 64}},
        {"metafile: the outline, 6 twips wide, rubs out the last 3 twips",
         kMetafileRules,
         {177, 65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSurface page;
        Target t = target(c.rules, page);
        t.lines = LineMode::Visible;
        box.draw(t);
        const auto lines = page.all<PolylineOp>();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().points, (std::vector<DevPoint>{{100, 96}, c.end}));
    }
}

TEST(Mesh, VisibleLinesDrawTheCurvesBehindThatLieWithinTheFinenessBelowOnesInFront) {
    // The far row a twip below the near one, at the metafile's own scale: the far X line
    // lies under the near one and under the near Y line, less than the fineness (2.4 twips)
    // below them, so all four lines are drawn whole, as the painted page shows them.
    FlatBox box(2, 2, 0, 1);
    box.grid.ZGrid = {5, 5, 4.9824F, 4.9824F};
    RecordingSurface page;
    Target t = target(kMetafileRules, page);
    t.factors.devPerMmX = t.factors.devPerMmY = 1440 / 25.4F;
    t.lines = LineMode::Visible;
    box.draw(t);
    const surface::Pen pen{surface::kBlack, 6};
    const std::vector<test::Op> expected = {
        PolylineOp{{{3118, 1134}, {4252, 1135}}, pen},  // Y line ix = 2
        PolylineOp{{{3118, 1134}, {1417, 1134}}, pen},  // near X line
        PolylineOp{{{4252, 1135}, {2551, 1135}}, pen},  // far X line
        PolylineOp{{{1417, 1134}, {2551, 1135}}, pen},  // Y line ix = 1
    };
    EXPECT_EQ(page.ops, expected);
}

TEST(Mesh, VisibleLinesFallBackToPaintingWhereTheyCannotServe) {
    // A value so far below ZMN that its line reaches the baseline 200 mm below the box: the
    // hiding polygon is no longer below its line, so the mesh is painted.
    WallBox box;
    box.grid.ZGrid[1] = -300;
    RecordingSurface page, painted;
    Target t = target(kScreenRules, page);
    t.lines = LineMode::Visible;
    box.draw(t);
    box.draw(target(kScreenRules, painted));
    EXPECT_EQ(page.ops, painted.ops);
}

TEST(Mesh, TellsEachLineAsItIsDrawn) {
    // What is told: done, total, and the lines on the page at that moment.
    struct Told {
        int done, total;
        std::size_t drawn;
        bool operator==(const Told&) const = default;
    };
    struct Case {
        const char* what;
        FlatBox box;
        LineMode lines;
        std::vector<Told> told;
    };
    WallBox falling;
    falling.grid.ZGrid[1] = -300;  // see VisibleLinesFallBackToPaintingWhereTheyCannotServe
    const Case cases[] = {
        // A Y line, the two X lines, a Y line: each told once it is on the page.
        {"LDR 1, painted",
         WallBox(),
         LineMode::Painted,
         {{1, 4, 1}, {2, 4, 2}, {3, 4, 3}, {4, 4, 4}}},
        // An X line, the three Y lines, an X line.
        {"LDR 2, painted",
         FlatBox(3, 2, 0, 2),
         LineMode::Painted,
         {{1, 5, 1}, {2, 5, 2}, {3, 5, 3}, {4, 5, 4}, {5, 5, 5}}},
        // Worked out front to back before any is drawn.
        {"LDR 1, visible",
         WallBox(),
         LineMode::Visible,
         {{1, 4, 0}, {2, 4, 0}, {3, 4, 0}, {4, 4, 0}}},
        // The second line from the front reaches the base line: the mesh is painted after all,
        // its lines told again from the first.
        {"visible, painted after all",
         falling,
         LineMode::Visible,
         {{1, 4, 0}, {1, 4, 1}, {2, 4, 2}, {3, 4, 3}, {4, 4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlatBox box = c.box;
        RecordingSurface page, mirror;
        Target t = target(kScreenRules, page, &mirror);
        t.lines = c.lines;
        std::vector<Told> told;
        const MeshLineProgress progress = [&](int done, int total) {
            told.push_back({done, total, page.all<PolylineOp>().size()});
        };
        MeshContext ctx{box.f, box.grid, box.g, box.scratch, t, nullptr, &progress};
        LinDrw(ctx);
        EXPECT_EQ(told, c.told);
    }
}

}  // namespace
}  // namespace karvo::render
