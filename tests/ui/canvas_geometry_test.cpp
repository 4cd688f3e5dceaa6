// SPDX-License-Identifier: MIT
// Tests of the canvas window's rules: the page picture's place for the scroll bars, auto-scroll
// near both ends of each bar, and the rubber band's press, move and release.
#include "ui/canvas_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "ui/canvas_sizes.h"

namespace karvo::ui {
namespace {

// Looks the size up by its letter and passes on just the two view lengths, so the page lengths
// that pagePointAt reads come from CanvasView's own defaults.
CanvasView viewOf(char letter) {
    for (const auto& size : kCanvasSizes)
        if (size.letter == letter) return CanvasView{size.ViewW, size.ViewH};
    // ADD_FAILURE records the failure and goes on, because the fatal gtest macros need a function
    // that returns void. The caller then works with a default view, so its later expectations may
    // fail as well.
    ADD_FAILURE() << "no canvas size " << letter;
    return {};
}

TEST(CanvasSizes, CanvasSizesByLetterWithTheirCaptions) {
    EXPECT_EQ(canvasSizeForLetter('g')->ViewH, 7500);
    EXPECT_EQ(canvasSizeForLetter('g')->caption, "サイズ Ｇ");
    EXPECT_TRUE(canvasSizeForLetter('a')->hidesHorizontalBar);
    EXPECT_EQ(canvasSizeForLetter('a')->caption, "サイズ Ａ");  // a full-width letter
    // An unknown letter gives an empty optional. Letters are matched by case: 'A' finds nothing
    // although 'a' does and its caption shows a capital.
    EXPECT_FALSE(canvasSizeForLetter('h').has_value());
    EXPECT_FALSE(canvasSizeForLetter('A').has_value());
}

// The page point under a window point (client twips) with the bars at `values`.
struct PagePoint {
    // Both coordinates are millimetres from the page's top left corner, the unit in which the
    // scroll functions and the rubber band take the pointer.
    float x;
    float y;
};
// Undoes the picture's offset and turns twips into millimetres (15 twips × 3.7795274 pixels per
// millimetre = 56.69291). Size G at vertical 50 with window y 6800: top is -4670, and (6800 +
// 4670) / 56.69291 = 202.32 mm. The offsets are worked out here and not with pictureTop and
// pictureLeft, so an error in those two does not cancel itself out in the tests.
PagePoint pagePointAt(const CanvasView& view, ScrollValues values, double windowX, double windowY) {
    // Zero or negative: the picture moves left as the bar's value grows. A page no wider than the
    // view gives zero at any value.
    const double left = -(view.PageW - view.ViewW) * (values.horizontal / 100.0);
    const double top = -(view.PageH - view.ViewH) * (values.vertical / 100.0);
    return {static_cast<float>((windowX - left) / 56.69291),
            static_cast<float>((windowY - top) / 56.69291)};
}

TEST(CanvasPlacement, PictureMovesByTheHiddenPartOfThePageTimesTheBarsRatio) {
    struct Case {
        char size;
        int value;
        float top;   // twips
        float left;  // twips
    };
    // One value goes to both bars. Size A at 37 shows a ratio that is not a round number: 6340 ×
    // 0.37 = 2345.8 twips up, while the left side stays at 0 because nothing of the width is
    // hidden.
    const Case cases[] = {
        {'g', 0, 0, 0},
        {'g', 50, -4670, -953.5f},  // (16840 - 7500) / 2, (11907 - 10000) / 2
        {'g', 100, -9340, -1907},   // the page's far edges meet the client's
        {'b', 100, -6840, -407},    // 16840 - 10000, 11907 - 11500
        {'a', 100, -6340, 0},       // size A is as wide as the page
        {'a', 37, -2345.8f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " at " << c.value);
        const CanvasView view = viewOf(c.size);
        EXPECT_FLOAT_EQ(pictureTop(view, c.value), c.top);
        EXPECT_FLOAT_EQ(pictureLeft(view, c.value), c.left);
    }
}

TEST(CanvasPlacement, PointerIsOverABarOnlyStrictlyInsideIt) {
    struct Case {
        WindowPoint point;
        bool overV;
        bool overH;
    };
    // Each point is tried on both bars. VScroll1 takes 0 < x < 255 and 2760 < y < 6855, HScroll1
    // takes 5760 < x < 9375 and 0 < y < 255. A pointer exactly on a border must not count, so each
    // border has a row of its own.
    const Case cases[] = {
        {{100, 3000}, true, false},      // inside VScroll1
        {{254.9, 6854.9}, true, false},  // just inside its far corner
        {{0, 3000}, false, false},       // left edge of VScroll1
        {{255, 3000}, false, false},     // right edge
        {{100, 2760}, false, false},     // top edge
        {{100, 6855}, false, false},     // bottom edge
        {{100, 2700}, false, false},     // above it, beside the buttons
        {{6000, 100}, false, true},      // inside HScroll1
        {{5760, 100}, false, false},     // left edge of HScroll1
        {{9375, 100}, false, false},     // right edge
        {{6000, 255}, false, false},     // bottom edge
        {{6000, 0}, false, false},       // top edge
        {{6000, 300}, false, false},     // below it, on the page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(isOver(kVScroll1.rect, c.point), c.overV);
        EXPECT_EQ(isOver(kHScroll1.rect, c.point), c.overH);
    }
}

TEST(CanvasPlacement, PointerInWindowFollowsThePictureOffsets) {
    const CanvasView view = viewOf('g');
    // ScrollValues holds the vertical value first, so {50, 100} means half way down and fully
    // right. The result is about (-1340, 999) twips: a page point scrolled out of the client gets
    // a negative coordinate and is not clamped.
    const WindowPoint p = pointerInWindow(view, {50, 100}, 10, 100);
    EXPECT_NEAR(p.x, 10 * 56.69291 - 1907, 1e-3);
    EXPECT_NEAR(p.y, 100 * 56.69291 - 4670, 1e-3);
}

// The bars' values after one auto-scroll step with the pointer held at a window point.
TEST(CanvasAutoScroll, StepsTowardsTheEndThePointerIsNearer) {
    // A full step is 2 on the vertical bar and 5 on the horizontal one, and near an end the step
    // shrinks to 1. The two limits differ: vertically 98 goes to 99 and 2 to 1, although a full
    // step would land on the end, while horizontally 95 goes straight to 100 and 5 to 0.
    struct Case {
        const char* what;
        char size;
        ScrollValues before;
        WindowPoint pointer;  // client twips
        ScrollValues after;
    };
    // VScroll1: thumb at 2760 + 204.75 + 3685.5 r; HScroll1: thumb at 5760 + 180.75 + 3253.5 r.
    const Case cases[] = {
        {"vertical up, full step", 'g', {50, 0}, {100, 3000}, {48, 0}},
        {"vertical up at 2, single step", 'g', {2, 0}, {100, 2800}, {1, 0}},
        {"vertical up at 1", 'g', {1, 0}, {100, 2800}, {0, 0}},
        {"vertical up at 0 stays", 'g', {0, 0}, {100, 2800}, {0, 0}},
        {"vertical down, full step", 'g', {50, 0}, {100, 6800}, {52, 0}},
        {"vertical down at 97", 'g', {97, 0}, {100, 6800}, {99, 0}},
        {"vertical down at 98, single step", 'g', {98, 0}, {100, 6800}, {99, 0}},
        {"vertical down at 99", 'g', {99, 0}, {100, 6800}, {100, 0}},
        {"vertical down at 100 stays", 'g', {100, 0}, {100, 6800}, {100, 0}},
        {"horizontal left, full step", 'g', {0, 50}, {5800, 100}, {0, 45}},
        {"horizontal left at 5", 'g', {0, 5}, {5800, 100}, {0, 0}},
        {"horizontal left at 3", 'g', {0, 3}, {5800, 100}, {0, 2}},
        {"horizontal left at 0 stays", 'g', {0, 0}, {5800, 100}, {0, 0}},
        {"horizontal right, full step", 'g', {0, 50}, {9300, 100}, {0, 55}},
        {"horizontal right at 95", 'g', {0, 95}, {9300, 100}, {0, 100}},
        {"horizontal right at 96", 'g', {0, 96}, {9300, 100}, {0, 97}},
        {"horizontal right at 100 stays", 'g', {0, 100}, {9300, 100}, {0, 100}},
        {"other bar's value untouched", 'g', {30, 40}, {100, 6800}, {32, 40}},
        {"on the page, no bar", 'g', {50, 50}, {3000, 3000}, {50, 50}},
        {"on a button, no bar", 'g', {50, 50}, {300, 100}, {50, 50}},
        {"hidden bar of size A still steps", 'a', {0, 50}, {9300, 100}, {0, 55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CanvasView view = viewOf(c.size);
        // The pointer is given in the window, but autoScroll wants a page point, and which one
        // that is depends on the bars before the step. Converting with other values would put the
        // pointer somewhere else on the window.
        const PagePoint at = pagePointAt(view, c.before, c.pointer.x, c.pointer.y);
        EXPECT_EQ(autoScroll(view, c.before, at.x, at.y), c.after);
    }
}

// Each mouse move with the pointer held still over a bar: the page moves under the pointer,
// so every move reads another page point.
std::vector<int> heldMoves(const CanvasView& view, ScrollValues start, WindowPoint pointer,
                           int moves, bool vertical) {
    std::vector<int> values;
    ScrollValues v = start;
    for (int i = 0; i < moves; ++i) {
        // Converted afresh in each round with the values the last step left. A point kept from the
        // first round would drift off the bar as the page scrolls.
        const PagePoint at = pagePointAt(view, v, pointer.x, pointer.y);
        v = autoScroll(view, v, at.x, at.y);
        values.push_back(vertical ? v.vertical : v.horizontal);
    }
    return values;
}

TEST(CanvasAutoScroll, LastStretchBeforeEitherEndGoesOneUnitPerMove) {
    // The repeated last value in both lists shows that a bar at its end stays there when the moves
    // go on, with no overshoot and no swing back.
    const CanvasView g = viewOf('g');
    // The lower part of VScroll1 from 99: 100, then it stays.
    EXPECT_EQ(heldMoves(g, {99, 0}, {100, 6800}, 3, true), (std::vector<int>{100, 100, 100}));
    // Near the left end of HScroll1 from 3: 2, 1, 0, then it stays.
    EXPECT_EQ(heldMoves(g, {0, 3}, {5800, 100}, 4, false), (std::vector<int>{2, 1, 0, 0}));
}

TEST(CanvasEdgeScroll, BandDraggedPastTheVisibleEdgeScrollsTowardsIt) {
    // The step is cut to what is left before the end: the horizontal bar goes from 97 to 100 in
    // one move, where auto-scroll over a bar takes 96 only to 97. The client's edge itself does
    // not scroll, and each axis is judged on its own, so a corner moves both bars.
    struct Case {
        const char* what;
        char size;
        ScrollValues before;
        WindowPoint pointer;  // client twips
        ScrollValues after;
    };
    // Size G: client 10000 × 7500 twips.
    const Case cases[] = {
        {"below the client", 'g', {50, 50}, {3000, 7600}, {52, 50}},
        {"above the client", 'g', {50, 50}, {3000, -100}, {48, 50}},
        {"right of the client", 'g', {50, 50}, {10100, 3000}, {50, 55}},
        {"left of the client", 'g', {50, 50}, {-100, 3000}, {50, 45}},
        {"past a corner, both bars", 'g', {50, 50}, {10100, 7600}, {52, 55}},
        {"last stretch, one unit", 'g', {99, 97}, {10100, 7600}, {100, 100}},
        {"at the ends, nothing", 'g', {100, 0}, {-100, 7600}, {100, 0}},
        {"inside the client, nothing", 'g', {50, 50}, {5000, 5000}, {50, 50}},
        {"on the edge itself, nothing", 'g', {50, 50}, {10000, 7500}, {50, 50}},
        {"size A never sideways", 'a', {10, 10}, {12000, 3000}, {10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CanvasView view = viewOf(c.size);
        const PagePoint at = pagePointAt(view, c.before, c.pointer.x, c.pointer.y);
        // The second argument holds the bars before the move and the third the bars after
        // auto-scroll. Passing the same values twice says that auto-scroll moved nothing, which
        // leaves both axes free to step.
        EXPECT_EQ(edgeScroll(view, c.before, c.before, at.x, at.y), c.after);
    }
    // An axis auto-scroll over a bar has moved keeps that move.
    const CanvasView g = viewOf('g');
    // The pointer is past the right and the bottom edge. The vertical value already differs (48
    // against 50), so it is kept and not pushed to 50 again; the horizontal one is unchanged and
    // steps to 55.
    const PagePoint at = pagePointAt(g, {50, 50}, 10100, 7600);
    EXPECT_EQ(edgeScroll(g, {50, 50}, {48, 50}, at.x, at.y), (ScrollValues{48, 55}));
}

TEST(CanvasAutoScroll, HiddenBarOfSizeANeverMovesThePicture) {
    const CanvasView a = viewOf('a');
    ScrollValues v{0, 0};
    // From 0 at 5 a move the bar needs 20 moves to reach 100, so 30 also cover moves made at the
    // end. The picture must stay at 0 in each of them, because size A hides none of the page's
    // width.
    for (int i = 0; i < 30; ++i) {
        const PagePoint at = pagePointAt(a, v, 9300, 100);
        v = autoScroll(a, v, at.x, at.y);
        EXPECT_EQ(pictureLeft(a, v.horizontal), 0.0f);
    }
    EXPECT_EQ(v.horizontal, 100);  // the hidden bar itself has run to its end
}

// A fixed 96 dpi, which is 1440 / 96 = 15 twips per pixel, keeps the expected pixels independent
// of the screen the tests run on.
render::Factors at96Dpi() { return render::screenFactors(render::twipsPerPixelForDpi(96, 96)); }

TEST(CanvasBand, OutlinePixelsAreTheSameForEitherCornerOrder) {
    // The corners are sorted and rounded, so 10 mm becomes 37.8 and then pixel 38. The right and
    // bottom pixels belong to the outline: equal corners still give one pixel, not an empty
    // rectangle.
    struct Case {
        BandRect rect;
        PixelRect pixels;
    };
    // 3.7795274 pixels per millimetre: 10 → 37.8, 20 → 75.6, 60 → 226.8, 80 → 302.4.
    const Case cases[] = {
        {{10, 20, 60, 80}, {38, 76, 227, 302}},
        {{60, 80, 10, 20}, {38, 76, 227, 302}},
        {{60, 20, 10, 80}, {38, 76, 227, 302}},
        {{10, 20, 10, 20}, {38, 76, 38, 76}},   // a click: a single pixel
        {{10, 20, 60, 20}, {38, 76, 227, 76}},  // no height: one row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rect.x1 << "," << c.rect.y1 << " - " << c.rect.x2 << "," << c.rect.y2);
        EXPECT_EQ(bandPixels(c.rect, at96Dpi()), c.pixels);
    }
}

class CanvasBandRun : public testing::Test {
  protected:
    RubberBand band;

    // Compares floats exactly, which works because the band hands back the coordinates it was
    // given. The first corner comes from the press, the second from the release, and the drag
    // corner from the last move that drew.
    void expectCorners(float x1, float y1, float x2, float y2, float dx, float dy) {
        EXPECT_EQ(band.SelX1(), x1);
        EXPECT_EQ(band.SelY1(), y1);
        EXPECT_EQ(band.SelX2(), x2);
        EXPECT_EQ(band.SelY2(), y2);
        EXPECT_EQ(band.DragX(), dx);
        EXPECT_EQ(band.DragY(), dy);
    }
};

TEST_F(CanvasBandRun, LeftDragDrawsTheBandAndReleaseStoresTheSelection) {
    EXPECT_TRUE(band.press(60, 80).empty());  // no band yet, nothing to remove
    expectCorners(60, 80, 0, 0, 0, 0);
    EXPECT_EQ(band.move(kLeftButton, 40, 50), (std::vector<BandRect>{{60, 80, 40, 50}}));
    // The result lists outlines to invert, the old one first and then the new. Inverting an
    // outline a second time restores the pixels, so the caller must apply both entries or a stale
    // outline stays on the page.
    EXPECT_EQ(band.move(kLeftButton, 10, 20),
              (std::vector<BandRect>{{60, 80, 40, 50}, {60, 80, 10, 20}}));
    expectCorners(60, 80, 0, 0, 10, 20);
    band.release(10, 20, false);
    expectCorners(60, 80, 10, 20, 10, 20);
    EXPECT_TRUE(band.hasBand());
    // The corners were dragged from bottom right to top left, and the window is still positive: 50
    // mm × 56.69291 = 2834.6, rounded to 2835, and 60 mm gives 3401.6, rounded to 3402.
    const render::MetaWindow w = render::MetaScl(band.selection());
    EXPECT_EQ(w.extX, 2835);
    EXPECT_EQ(w.extY, 3402);
}

TEST_F(CanvasBandRun, MovesWithoutExactlyTheLeftButtonDoNothing) {
    band.press(10, 10);
    band.move(kLeftButton, 20, 20);
    // The button state must equal the left button. Testing only its bit would let the last two
    // combinations draw.
    for (const int buttons : {0, kRightButton, kMiddleButton, kLeftButton | kRightButton,
                              kLeftButton | kMiddleButton}) {
        SCOPED_TRACE(buttons);
        EXPECT_TRUE(band.move(buttons, 50, 50).empty());
        expectCorners(10, 10, 0, 0, 20, 20);
    }
}

TEST_F(CanvasBandRun, NewPressRemovesTheOldBandAndClearsTheSelection) {
    band.press(10, 10);
    band.move(kLeftButton, 30, 40);
    band.release(30, 40, false);
    EXPECT_EQ(band.press(100, 120), (std::vector<BandRect>{{10, 10, 30, 40}}));
    expectCorners(100, 120, 0, 0, 0, 0);
    EXPECT_FALSE(band.hasBand());
    EXPECT_TRUE(band.press(5, 5).empty());  // nothing left to remove
}

TEST_F(CanvasBandRun, EraseRemovesTheBandButKeepsTheAnchor) {
    band.press(10, 10);
    band.move(kLeftButton, 30, 40);
    band.release(30, 40, false);
    EXPECT_EQ(band.erase(), (std::vector<BandRect>{{10, 10, 30, 40}}));
    expectCorners(10, 10, 0, 0, 0, 0);
    EXPECT_TRUE(band.erase().empty());
    // The cleared selection records the whole page.
    const render::MetaWindow w = render::MetaScl(band.selection());
    // The anchor is still (10, 10) and the end corner is (0, 0). That pair counts as nothing
    // selected, not as a 10 mm square, so the window is the full 11907 × 16840 twips.
    EXPECT_EQ(w.extX, 11907);
    EXPECT_EQ(w.extY, 16840);
}

TEST_F(CanvasBandRun, RightButtonPressAndReleaseStoresASelectionWithoutABand) {
    EXPECT_TRUE(band.press(10, 20).empty());
    EXPECT_TRUE(band.move(kRightButton, 60, 80).empty());
    band.release(60, 80, false);
    // The press and the release take no button, so they store both corners here too. Only the move
    // looks at the buttons, which is why the drag corner stays at 0 and no band exists.
    expectCorners(10, 20, 60, 80, 0, 0);
    EXPECT_FALSE(band.hasBand());
    EXPECT_TRUE(band.erase().empty());  // erase draws nothing, but clears the end corner
    expectCorners(10, 20, 0, 0, 0, 0);
}

TEST_F(CanvasBandRun, ClickWithoutMovementSelectsNothingToRecord) {
    band.press(42, 57);
    band.release(42, 57, false);
    expectCorners(42, 57, 42, 57, 0, 0);
    // Equal corners span no area, and MetaScl then falls back to the whole page from its origin
    // instead of giving an empty window.
    const render::MetaWindow w = render::MetaScl(band.selection());
    EXPECT_EQ(w.origin, (surface::DevPoint{0, 0}));
    EXPECT_EQ(w.extX, 11907);
    EXPECT_EQ(w.extY, 16840);
}

TEST_F(CanvasBandRun, ReleaseOverTheBarAfterAutoScrollKeepsTheDrawnCorner) {
    const CanvasView g = viewOf('g');
    ScrollValues bars{50, 0};
    const WindowPoint overBar{100, 6800};  // the lower part of VScroll1
    band.press(100, 150);
    const PagePoint moved = pagePointAt(g, bars, overBar.x, overBar.y);
    band.move(kLeftButton, moved.x, moved.y);
    bars = autoScroll(g, bars, moved.x, moved.y);
    ASSERT_EQ(bars.vertical, 52);
    // The pointer has not moved, but the page has: it is now over another page point.
    const PagePoint under = pagePointAt(g, bars, overBar.x, overBar.y);
    ASSERT_NE(under.y, moved.y);
    const bool over = isOverABar(g, bars, under.x, under.y);
    EXPECT_TRUE(over);
    // With the flag set, the release ignores its own point and takes the last drawn corner. The
    // drag ended at 202.3 mm; after the scroll from 50 to 52 the same window point lies at 205.6
    // mm, where no outline was drawn.
    band.release(under.x, under.y, over);
    expectCorners(100, 150, moved.x, moved.y, moved.x, moved.y);
}

TEST_F(CanvasBandRun, ReleaseBesideTheBarsStoresThePointUnderThePointer) {
    const CanvasView g = viewOf('g');
    const ScrollValues bars{52, 0};
    const PagePoint under = pagePointAt(g, bars, 300, 6800);
    band.press(100, 150);
    band.move(kLeftButton, 20, 200);
    // Window x 300 is right of VScroll1, which ends at 255, so the flag is false and the release
    // point is stored. It may differ from the last drawn corner, which stays at (20, 200).
    band.release(under.x, under.y, isOverABar(g, bars, under.x, under.y));
    expectCorners(100, 150, under.x, under.y, 20, 200);
}

TEST_F(CanvasBandRun, ResetStartsTheNextRunWithNothingSelected) {
    band.press(10, 10);
    band.move(kLeftButton, 30, 40);
    band.release(30, 40, false);
    // Goes further than erase: the anchor is cleared as well, and the band is forgotten, so the
    // erase that follows has no outline to invert.
    band.reset();
    expectCorners(0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(band.erase().empty());
}

}  // namespace
}  // namespace karvo::ui
