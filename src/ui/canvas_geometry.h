// SPDX-License-Identifier: MIT
// The canvas window's rules apart from its widgets: the layout in twips, where the page picture
// stands for the scroll bars, auto-scroll of a band dragged onto a bar, and the rubber band.
#pragma once

#include <QtGlobal>
#include <array>
#include <string_view>
#include <vector>

#include "render/page_scale.h"

namespace karvo::ui {

/// A control's rectangle in the canvas window's client twips.
struct TwipRect {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

/// A button of the canvas window: objectName, caption and place.
struct ButtonLayout {
    std::string_view name;
    std::string_view caption;  ///< as the program writes it (language::text shows it)
    TwipRect rect;
};

/// The button row of the canvas window, left to right.
inline constexpr std::array<ButtonLayout, 5> kCanvasButtons{{
    {"Command1", QT_TRANSLATE_NOOP("karvo", "印刷"), {240, 0, 975, 375}},
    {"Command5", QT_TRANSLATE_NOOP("karvo", "MetaFile"), {1320, 0, 975, 375}},
    {"Command4", QT_TRANSLATE_NOOP("karvo", "BitMap"), {2400, 0, 975, 375}},
    {"Command3", QT_TRANSLATE_NOOP("karvo", "戻る"), {3480, 0, 975, 375}},
    {"Command2", QT_TRANSLATE_NOOP("karvo", "終了"), {4560, 0, 975, 375}},
}};

/// A scroll bar of the canvas window: objectName, place, range and steps.
struct ScrollBarLayout {
    std::string_view name;
    TwipRect rect;
    int minimum;
    int maximum;
    int smallStep;
    int largeStep;
};

/// The horizontal bar, in the button row at the top right.
inline constexpr ScrollBarLayout kHScroll1{"HScroll1", {5760, 0, 3615, 255}, 0, 100, 5, 30};
/// The vertical bar, on the left edge.
inline constexpr ScrollBarLayout kVScroll1{"VScroll1", {0, 2760, 255, 4095}, 0, 100, 2, 20};

/// The sizes the placement reads, in twips: the client area (ViewW, ViewH) and the page
/// picture (PageW, PageH).
struct CanvasView {
    float ViewW = render::PageW;
    float ViewH = render::PageH;
    float PageW = render::PageW;
    float PageH = render::PageH;
};

/// The values of the two bars.
struct ScrollValues {
    int vertical = 0;    ///< VScroll1
    int horizontal = 0;  ///< HScroll1
    friend bool operator==(const ScrollValues&, const ScrollValues&) = default;
};

/// DoVScroll: the picture's top in twips, −(PageH − ViewH) × value ÷ maximum of VScroll1.
[[nodiscard]] float pictureTop(const CanvasView& view, int vertical);
/// DoHScroll: the picture's left in twips, −(PageW − ViewW) × value ÷ maximum of HScroll1.
[[nodiscard]] float pictureLeft(const CanvasView& view, int horizontal);

/// A point in the canvas window's client twips.
struct WindowPoint {
    double x = 0;
    double y = 0;
};

/// Where a picture point (x, y, page millimetres) lies in the window with the bars at `values`.
[[nodiscard]] WindowPoint pointerInWindow(const CanvasView& view, ScrollValues values, float x,
                                          float y);

/// Strictly inside `rect` (a point on its edge is not over it).
[[nodiscard]] bool isOver(const TwipRect& rect, WindowPoint point);

/// Whether the picture point (x, y) lies over VScroll1 or HScroll1 with the bars at `values`.
/// A hidden bar keeps its rectangle.
[[nodiscard]] bool isOverABar(const CanvasView& view, ScrollValues values, float x, float y);

/// Auto-scroll of a left-button move to the picture point (x, y): the bars' new values, one
/// step towards the end of each bar the pointer is over and nearer to (2 vertically, 5
/// horizontally, 1 in the last stretch before an end). Everything is computed from `values`
/// before either bar changes.
[[nodiscard]] ScrollValues autoScroll(const CanvasView& view, ScrollValues values, float x,
                                      float y);

/// Scrolling of a band dragged past the visible edge of the page: for each axis the pointer
/// (picture point (x, y)) has left the client area ViewW × ViewH on, one step towards that side
/// (the bar's small step, stopping at the bar's end), from `values`. An axis that
/// auto-scroll over a bar has already moved (`scrolled` differs from `values` there), and an
/// axis on which the page fits the client, are left as they are.
[[nodiscard]] ScrollValues edgeScroll(const CanvasView& view, ScrollValues values,
                                      ScrollValues scrolled, float x, float y);

/// Mouse buttons as the picture's handlers receive them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

/// A band rectangle from corner to corner, page millimetres, in the order the corners were
/// given.
struct BandRect {
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;
    friend bool operator==(const BandRect&, const BandRect&) = default;
};

/// The pixels of a band rectangle's outline: the corners rounded to pixels (halves to even),
/// left ≤ right and top ≤ bottom, both edges included.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// The outline pixels of `rect` on a picture of `factors` pixels per millimetre.
[[nodiscard]] PixelRect bandPixels(const BandRect& rect, const render::Factors& factors);

/// The rubber band and the selection on the page picture. Each operation returns the
/// rectangles to draw in invert mode, in that order; drawing one twice removes it.
class RubberBand {
  public:
    /// Erase band: the band now drawn, if any, to draw once more; the end corner and the band
    /// corner become 0. The anchor stays.
    std::vector<BandRect> erase();

    /// A press with any button at (x, y): erase band, then the anchor is (x, y).
    std::vector<BandRect> press(float x, float y);

    /// A move to (x, y) with `buttons` held: with exactly the left button, the old band to
    /// remove (if any) and the new band from the anchor to (x, y); otherwise nothing.
    std::vector<BandRect> move(int buttons, float x, float y);

    /// A release with any button at (x, y): the end corner is (x, y), or the band's corner
    /// when `overABar` (the page moved under the pointer while it stood over a bar).
    void release(float x, float y, bool overABar);

    /// Everything back to 0, as every drawing run starts; no band is drawn.
    void reset() { *this = RubberBand(); }

    [[nodiscard]] float SelX1() const { return m_selX1; }
    [[nodiscard]] float SelY1() const { return m_selY1; }
    [[nodiscard]] float SelX2() const { return m_selX2; }
    [[nodiscard]] float SelY2() const { return m_selY2; }
    [[nodiscard]] float DragX() const { return m_dragX; }
    [[nodiscard]] float DragY() const { return m_dragY; }

    /// Whether a band is on the picture ((DragX, DragY) ≠ (0, 0)).
    [[nodiscard]] bool hasBand() const { return m_dragX != 0 || m_dragY != 0; }

    /// The selection the metafile export records: (SelX1, SelY1) and (SelX2, SelY2); none
    /// (all 0, the whole page) while the end corner is (0, 0), as after an erase band, which
    /// keeps the anchor.
    [[nodiscard]] render::Selection selection() const {
        if (m_selX2 == 0 && m_selY2 == 0) return {};
        return {m_selX1, m_selY1, m_selX2, m_selY2};
    }

  private:
    float m_selX1 = 0, m_selY1 = 0;
    float m_selX2 = 0, m_selY2 = 0;
    float m_dragX = 0, m_dragY = 0;
};

}  // namespace karvo::ui
