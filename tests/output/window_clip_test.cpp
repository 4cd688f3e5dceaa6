// Tests of the metafile's window clipping: lines and paths cut at the edges, polygons clipped,
// texts kept only when their whole box is inside, everything inside passed on unchanged.
#include "output/window_clip.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/recording_surface.h"
#include "surface/wmf_reader.h"
#include "surface/wmf_recorder.h"
#include "surface/wmf_svg.h"

namespace karvo::output {
namespace {

using surface::DevPoint;
using surface::LineLeg;
using surface::Pen;
using test::FontOp;
using test::PathOp;
using test::PolygonOp;
using test::PolylineOp;
using test::TextOp;

// The same closed polygon, whichever corner it starts from.
bool sameRing(const std::vector<DevPoint>& a, const std::vector<DevPoint>& b) {
    // Rings of different length can't match, and with equal sizes the index (i + shift) % a.size()
    // below stays valid for both.
    if (a.size() != b.size()) return false;
    for (std::size_t shift = 0; shift < a.size(); ++shift) {
        bool same = true;
        // Compares b with a turned by `shift` corners and stops at the first difference. Only the
        // start may differ: the same corners listed in the opposite direction don't match.
        for (std::size_t i = 0; i < a.size() && same; ++i) same = a[(i + shift) % a.size()] == b[i];
        if (same) return true;
    }
    // Reached with a non-empty ring when no turn matched, which gives false. Two empty rings never
    // enter the loop and count as the same.
    return a.empty();
}

// The window from (1000, 1000) to (3000, 2500) twips; text measured at 15 twips per pixel.
class WindowClipTest : public testing::Test {
  protected:
    // Both surfaces stand before `clip` because members are built in declaration order and `clip`
    // is constructed from them.
    test::RecordingSurface recorder;
    test::RecordingSurface measure;
    // The window is given as origin and extents, so the right edge is 1000 + 2000 = 3000 and the
    // bottom edge 1000 + 1500 = 2500.
    WindowClip clip{recorder, render::MetaWindow{{1000, 1000}, 2000, 1500}, measure, {15, 15}};
    const Pen pen{surface::kBlack, 6};
};

TEST_F(WindowClipTest, PolylinesAreCutWhereTheyLeaveAndEnterTheWindow) {
    struct Case {
        const char* what;
        std::vector<DevPoint> points;
        std::vector<std::vector<DevPoint>> recorded;
    };
    // In the second case the leg from (1500, 3000) to (2000, 2000) crosses the bottom edge y =
    // 2500 halfway, hence x = 1750, and a new run starts there. In "outside" the last leg spans
    // the window's x range but stays above y = 1000. A line on the edge itself counts as inside.
    const Case cases[] = {
        {"inside",
         {{1000, 1000}, {2000, 1800}, {3000, 2500}},
         {{{1000, 1000}, {2000, 1800}, {3000, 2500}}}},
        {"out, in, out and in again",
         {{500, 1500}, {1500, 1500}, {1500, 3000}, {2000, 2000}, {2500, 2000}},
         {{{1000, 1500}, {1500, 1500}, {1500, 2500}}, {{1750, 2500}, {2000, 2000}, {2500, 2000}}}},
        {"across the whole window", {{0, 1200}, {4000, 1200}}, {{{1000, 1200}, {3000, 1200}}}},
        {"outside", {{0, 0}, {500, 500}, {4000, 800}}, {}},
        {"along the edge", {{1000, 0}, {1000, 4000}}, {{{1000, 1000}, {1000, 2500}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.ops.clear();
        clip.polyline(c.points, pen);
        std::vector<test::Op> expected;
        // Each stretch inside the window is expected as a polyline of its own with the unchanged
        // pen; a line wholly outside leaves the list empty.
        for (const auto& run : c.recorded) expected.emplace_back(PolylineOp{run, pen});
        EXPECT_EQ(recorder.ops, expected);
    }
}

TEST_F(WindowClipTest, PolygonsAreClippedToTheWindow) {
    struct Case {
        const char* what;
        std::vector<DevPoint> points;
        std::vector<DevPoint> recorded;  // empty: nothing recorded
    };
    // The square from 500 to 2000 keeps only its part from 1000 on, so its corner becomes (1000,
    // 1000). The last triangle ends at 900, short of both the left and the top edge.
    const Case cases[] = {
        {"inside",
         {{1100, 1100}, {2900, 1100}, {2000, 2400}},
         {{1100, 1100}, {2900, 1100}, {2000, 2400}}},
        {"over the top-left corner",
         {{500, 500}, {2000, 500}, {2000, 2000}, {500, 2000}},
         {{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}}},
        {"covering the window",
         {{0, 0}, {5000, 0}, {5000, 5000}, {0, 5000}},
         {{1000, 1000}, {3000, 1000}, {3000, 2500}, {1000, 2500}}},
        {"outside", {{0, 0}, {900, 0}, {900, 900}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.ops.clear();
        clip.fillPolygon(c.points, surface::kWhite, 2);
        const std::vector<PolygonOp> recorded = recorder.all<PolygonOp>();
        // `all` picks out the polygons only; equal sizes show that no operation of another kind
        // was recorded beside them.
        EXPECT_EQ(recorder.ops.size(), recorded.size());
        if (c.recorded.empty()) {
            EXPECT_TRUE(recorded.empty());
            continue;
        }
        // Stops the test here if the count is wrong, since recorded[0] is read next.
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].color, surface::kWhite);
        EXPECT_EQ(recorded[0].outlineWidth, 2);
        // The clipped ring may start at another corner than the expected one, so the points are
        // compared as a ring.
        EXPECT_TRUE(sameRing(recorded[0].points, c.recorded));
    }
}

TEST_F(WindowClipTest, PathsKeepTheirPensAndRestartWhereTheyComeBack) {
    const Pen a{surface::kBlack, 4}, b{surface::kBlack, 9}, c{surface::kBlack, 14};
    // Each leg holds its end point and its pen. Pen a goes down from y = 2000 and is cut at 2500,
    // b runs wholly below the window at y = 3000 and vanishes, and c comes back up through (2500,
    // 2500), where a second path starts with c's pen.
    const std::vector<LineLeg> legs{{{2000, 3000}, a}, {{2500, 3000}, b}, {{2500, 2000}, c}};
    clip.strokePath({2000, 2000}, legs);
    const std::vector<test::Op> expected{
        PathOp{{2000, 2000}, {{{2000, 2500}, a}}},
        PathOp{{2500, 2500}, {{{2500, 2000}, c}}},
    };
    EXPECT_EQ(recorder.ops, expected);

    recorder.ops.clear();
    // With nothing to cut, both legs must arrive in a single path, not one path per pen.
    const std::vector<LineLeg> inside{{{2000, 2400}, a}, {{2900, 2400}, b}};
    clip.strokePath({1500, 1500}, inside);
    EXPECT_EQ(recorder.ops, (std::vector<test::Op>{PathOp{{1500, 1500}, inside}}));
}

TEST_F(WindowClipTest, TextIsKeptOnlyWhenItsWholeBoxIsInside) {
    struct Case {
        const char* what;
        int escapement;
        // The unturned box reaches right and down from here: from (2400, 2200) it ends at 3000 and
        // 2500, exactly on the edges, and is kept; from (2500, 1500) it ends at 3100 and is
        // dropped. Turned by 900 it reaches up by 600: from y = 2000 to 1400, inside, but from
        // 1500 to 900, over the top edge.
        DevPoint ref;
        bool kept;
    };
    // "ABCD" in a 300 twips high, 150 wide font: measured in a 20 × 10 pixel font as 40
    // pixels, 600 twips; so the box is 600 × 300 twips.
    const Case cases[] = {
        {"inside", 0, {1500, 1500}, true},
        {"touching the right and bottom edges", 0, {2400, 2200}, true},
        {"running over the right edge", 0, {2500, 1500}, false},
        {"starting left of the window", 0, {900, 1500}, false},
        {"cells below the bottom edge", 0, {1500, 2300}, false},
        {"turned up, inside", 900, {1500, 2000}, true},
        {"turned up, over the top edge", 900, {1500, 1500}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.ops.clear();
        measure.ops.clear();
        const surface::FontSpec font{"ＭＳ Ｐ明朝", 300, 150, c.escapement};
        clip.selectFont(font);
        clip.drawText(c.ref, "ABCD");
        clip.restoreFont();
        // The font is selected and restored on the recorder even when the text between is dropped.
        std::vector<test::Op> expected{FontOp{font}};
        if (c.kept) expected.emplace_back(TextOp{c.ref, "ABCD", font});
        expected.emplace_back(FontOp{});
        EXPECT_EQ(recorder.ops, expected);
        // The measuring font is the recorded one divided by 15 twips per pixel: 300 / 15 = 20 and
        // 150 / 15 = 10, with the escapement unchanged. It must be restored too, so that the
        // measuring surface is left as it was found.
        const std::vector<test::Op> measured{FontOp{{"ＭＳ Ｐ明朝", 20, 10, c.escapement}},
                                             FontOp{}};
        EXPECT_EQ(measure.ops, measured);
    }
}

TEST(MarkWindow, AddsAnInvisibleLineAcrossTheWindowInTheNextFreeSlot) {
    struct Case {
        const char* what;
        bool drawn;  // a mesh line and a text, whose pen and font are deleted afterwards
        bool placeable;
        std::uint16_t slot;  // where the null pen goes
    };
    // The slot is 0 even after drawing, because the deleted pen and font have given their slots
    // back.
    const Case cases[] = {
        {"empty page", false, true, 0},
        {"after drawing", true, true, 0},
        {"without placeable header", true, false, 0},
    };
    const render::MetaWindow window{{567, 1134}, 2835, 3402};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        surface::WmfRecorder recorder(window.origin, {window.extX, window.extY});
        if (c.drawn) {
            const std::vector<DevPoint> line{{600, 1200}, {3000, 4000}};
            recorder.polyline(line, Pen{surface::kBlack, 11});
            recorder.selectFont({"ＭＳ Ｐ明朝", 300, 150, 0});
            recorder.drawText({700, 1500}, "高さ");
            recorder.restoreFont();
        }
        // Not const, because markWindow changes these bytes in place; the records and the SVG to
        // compare with are therefore taken first.
        std::vector<std::uint8_t> wmf = recorder.bytes(c.placeable);
        const surface::WmfFile before = surface::readWmf(wmf);
        const std::string svgBefore = surface::wmfToSvg(wmf);
        markWindow(wmf, window);

        const surface::WmfFile after = surface::readWmf(wmf);  // still whole and consistent
        // The four new records are the pen's creation, its selection, the move and the line. They
        // go in before the end record, so they're found at n - 5 to n - 2 below.
        ASSERT_EQ(after.records.size(), before.records.size() + 4);
        const std::size_t n = after.records.size();
        const surface::WmfRecord& pen = after.records[n - 5];
        ASSERT_TRUE(pen.is(surface::WmfFunction::CreatePenIndirect));
        EXPECT_EQ(pen.pen().style, 5);  // PS_NULL
        ASSERT_TRUE(after.records[n - 4].is(surface::WmfFunction::SelectObject));
        EXPECT_EQ(after.records[n - 4].u16(0), c.slot);
        ASSERT_TRUE(after.records[n - 3].is(surface::WmfFunction::MoveTo));
        EXPECT_EQ(after.records[n - 3].point(), (DevPoint{567, 1134}));
        ASSERT_TRUE(after.records[n - 2].is(surface::WmfFunction::LineTo));
        EXPECT_EQ(after.records[n - 2].point(), (DevPoint{567 + 2835, 1134 + 3402}));
        EXPECT_TRUE(after.records[n - 1].is(surface::WmfFunction::Eof));
        // The header's object count has to cover the pen's slot: slot 0 needs at least 1. It may
        // be larger where the drawing used more objects at once.
        EXPECT_GE(after.header.noObjects, c.slot + 1);
        EXPECT_EQ(after.placeable.has_value(), c.placeable);
        // Nothing shows: the SVG of the picture gains one path without a stroke, nothing else.
        std::string svg = surface::wmfToSvg(wmf);
        const std::string mark =
            "<path d=\"M567 1134 L3402 4536\" fill=\"none\" stroke=\"none\"/>\n";
        // The position is checked before the erase, as std::string::erase throws when given npos.
        const std::size_t at = svg.find(mark);
        ASSERT_NE(at, std::string::npos);
        svg.erase(at, mark.size());
        EXPECT_EQ(svg, svgBefore);
    }
}

}  // namespace
}  // namespace karvo::output
