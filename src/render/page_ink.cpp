// SPDX-License-Identifier: MIT
// The ink boxes of a page.
#include "render/page_ink.h"

#include <algorithm>
#include <cstdlib>

namespace karvo::render {

using surface::DevPoint;

// Grows one box from the first point over all the others, then pads every side by the pen width
// (at least 1) plus 1. Points (10, 20) and (30, 5) with width 3 give left 6, top 1, right 34,
// bottom 24. An empty span has no first point to start from and leaves no box.
void PageInk::keep(std::span<const DevPoint> points, int width) {
    if (points.empty()) return;
    InkBox box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const DevPoint& p : points) {
        box.left = std::min<std::int64_t>(box.left, p.x);
        box.right = std::max<std::int64_t>(box.right, p.x);
        box.top = std::min<std::int64_t>(box.top, p.y);
        box.bottom = std::max<std::int64_t>(box.bottom, p.y);
    }
    // Caps and the pen's half width stay within this margin.
    const std::int64_t margin = std::max(width, 1) + 1;
    box.left -= margin;
    box.top -= margin;
    box.right += margin;
    box.bottom += margin;
    m_boxes.push_back(box);
}

void PageInk::fillPolygon(std::span<const DevPoint> points, surface::Rgb color, int outlineWidth) {
    // White hides instead of marking, so it adds no box; boxes kept earlier stay even where white
    // now covers them. The call goes on to the page either way.
    if (color != surface::kWhite) keep(points, outlineWidth);
    ForwardingSurface::fillPolygon(points, color, outlineWidth);
}

void PageInk::polyline(std::span<const DevPoint> points, const surface::Pen& pen) {
    if (pen.color != surface::kWhite) keep(points, pen.width);
    ForwardingSurface::polyline(points, pen);
}

void PageInk::strokePath(DevPoint start, std::span<const surface::LineLeg> legs) {
    // The whole path gets a single box, padded for its widest leg.
    std::vector<DevPoint> points{start};
    int width = 1;
    for (const surface::LineLeg& leg : legs) {
        points.push_back(leg.to);
        width = std::max(width, leg.pen.width);
    }
    keep(points, width);
    ForwardingSurface::strokePath(start, legs);
}

void PageInk::selectFont(const surface::FontSpec& font) {
    // This stack follows the page's selections, so its top is the font in force and drawText can
    // measure with it.
    m_fonts.push_back(font);
    ForwardingSurface::selectFont(font);
}

void PageInk::restoreFont() {
    // pop_back on an empty vector is undefined, hence the test; the page still gets the call.
    if (!m_fonts.empty()) m_fonts.pop_back();
    ForwardingSurface::restoreFont();
}

void PageInk::drawText(DevPoint ref, std::string_view text) {
    if (!m_fonts.empty() && !text.empty()) {
        const surface::FontSpec& f = m_fonts.back();
        // No glyph is wider than two average widths (a full-width character), nor than its
        // cell height when the font is made without a width.
        const std::int64_t height = std::abs(f.height);
        const std::int64_t width =
            f.width != 0 ? 2 * static_cast<std::int64_t>(std::abs(f.width)) : height;
        std::int64_t advance = 0;
        // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) add nothing, so a
        // two-byte letter counts once.
        for (const char c : text) advance += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        advance *= width;
        if (f.escapement == 0) {
            // With height 10, average width 6 and three characters, advance is 36 and the box runs
            // from x - 10 to x + 46 and from y - 10 to y + 20.
            m_boxes.push_back(
                {ref.x - height, ref.y - height, ref.x + advance + height, ref.y + 2 * height});
        } else {
            // A square around the reference point holds the text at whatever angle, so the angle
            // need not be worked out.
            const std::int64_t reach = advance + 2 * height;
            m_boxes.push_back({ref.x - reach, ref.y - reach, ref.x + reach, ref.y + reach});
        }
    }
    ForwardingSurface::drawText(ref, text);
}

}  // namespace karvo::render
