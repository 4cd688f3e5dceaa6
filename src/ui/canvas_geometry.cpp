// SPDX-License-Identifier: MIT
// The canvas window's placement, auto-scroll and rubber-band rules.
#include "ui/canvas_geometry.h"

#include <algorithm>
#include <cmath>

#include "render/arithmetic.h"

namespace karvo::ui {
namespace {

// The bar's position as a single-precision fraction of its range, as the placement reads it.
float ratio(int value, const ScrollBarLayout& bar) {
    return static_cast<float>(value) / static_cast<float>(bar.maximum);
}

// One auto-scroll step of a bar whose thumb runs from `start` along `length`: towards the
// start when the pointer is before the thumb, towards the end otherwise; the bar's small step
// while r stays within [low, high], 1 in the last stretch before an end.
int stepBar(int value, float r, double pointer, double start, double length,
            const ScrollBarLayout& bar, double low, double high) {
    const double thumb = start + 0.05 * length + 0.9 * length * r;
    if (pointer < thumb) {
        if (r >= low) return value - bar.smallStep;
        if (r > 0) return value - 1;
        return value;
    }
    if (r <= high) return value + bar.smallStep;
    if (r < 1) return value + 1;
    return value;
}

}  // namespace

float pictureTop(const CanvasView& view, int vertical) {
    return -(view.PageH - view.ViewH) * ratio(vertical, kVScroll1);
}

float pictureLeft(const CanvasView& view, int horizontal) {
    return -(view.PageW - view.ViewW) * ratio(horizontal, kHScroll1);
}

WindowPoint pointerInWindow(const CanvasView& view, ScrollValues values, float x, float y) {
    const float top = pictureTop(view, values.vertical);
    const float left = pictureLeft(view, values.horizontal);
    return {x * render::kTwipsPerMm + left, y * render::kTwipsPerMm + top};
}

bool isOver(const TwipRect& rect, WindowPoint p) {
    return rect.left < p.x && p.x < rect.left + rect.width && rect.top < p.y &&
           p.y < rect.top + rect.height;
}

bool isOverABar(const CanvasView& view, ScrollValues values, float x, float y) {
    const WindowPoint p = pointerInWindow(view, values, x, y);
    return isOver(kVScroll1.rect, p) || isOver(kHScroll1.rect, p);
}

ScrollValues autoScroll(const CanvasView& view, ScrollValues values, float x, float y) {
    const float rV = ratio(values.vertical, kVScroll1);
    const float rH = ratio(values.horizontal, kHScroll1);
    const WindowPoint p = pointerInWindow(view, values, x, y);
    ScrollValues next = values;
    // The single-precision ratios are compared with the double limits: at 2 or 98 the ratio
    // lies on the far side of 0.02 or 0.98, and the bar takes two single steps there.
    if (isOver(kVScroll1.rect, p)) {
        const TwipRect& r = kVScroll1.rect;
        next.vertical = stepBar(values.vertical, rV, p.y, r.top, r.height, kVScroll1, 0.02, 0.98);
    }
    if (isOver(kHScroll1.rect, p)) {
        const TwipRect& r = kHScroll1.rect;
        next.horizontal =
            stepBar(values.horizontal, rH, p.x, r.left, r.width, kHScroll1, 0.05, 0.95);
    }
    return next;
}

namespace {

// One step of a bar towards its start (`towardsEnd` false) or its end.
int stepTowards(int value, bool towardsEnd, const ScrollBarLayout& bar) {
    if (towardsEnd)
        return std::min(bar.maximum, value + std::min(bar.smallStep, bar.maximum - value));
    return std::max(bar.minimum, value - std::min(bar.smallStep, value - bar.minimum));
}

}  // namespace

ScrollValues edgeScroll(const CanvasView& view, ScrollValues values, ScrollValues scrolled, float x,
                        float y) {
    const WindowPoint p = pointerInWindow(view, values, x, y);
    ScrollValues next = scrolled;
    // A page that fits the client on an axis has nothing to scroll there (size A sideways).
    if (view.PageH > view.ViewH && scrolled.vertical == values.vertical &&
        (p.y < 0 || p.y > view.ViewH))
        next.vertical = stepTowards(values.vertical, p.y > view.ViewH, kVScroll1);
    if (view.PageW > view.ViewW && scrolled.horizontal == values.horizontal &&
        (p.x < 0 || p.x > view.ViewW))
        next.horizontal = stepTowards(values.horizontal, p.x > view.ViewW, kHScroll1);
    return next;
}

PixelRect bandPixels(const BandRect& rect, const render::Factors& factors) {
    const int x1 = render::devRound(rect.x1 * factors.devPerMmX);
    const int y1 = render::devRound(rect.y1 * factors.devPerMmY);
    const int x2 = render::devRound(rect.x2 * factors.devPerMmX);
    const int y2 = render::devRound(rect.y2 * factors.devPerMmY);
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

std::vector<BandRect> RubberBand::erase() {
    std::vector<BandRect> strokes;
    if (hasBand()) strokes.push_back({m_selX1, m_selY1, m_dragX, m_dragY});
    m_selX2 = m_selY2 = m_dragX = m_dragY = 0;
    return strokes;
}

std::vector<BandRect> RubberBand::press(float x, float y) {
    std::vector<BandRect> strokes = erase();
    m_selX1 = x;
    m_selY1 = y;
    return strokes;
}

std::vector<BandRect> RubberBand::move(int buttons, float x, float y) {
    std::vector<BandRect> strokes;
    if (buttons != kLeftButton) return strokes;
    if (hasBand()) strokes.push_back({m_selX1, m_selY1, m_dragX, m_dragY});
    strokes.push_back({m_selX1, m_selY1, x, y});
    m_dragX = x;
    m_dragY = y;
    return strokes;
}

void RubberBand::release(float x, float y, bool overABar) {
    m_selX2 = overABar ? m_dragX : x;
    m_selY2 = overABar ? m_dragY : y;
}

}  // namespace karvo::ui
