// SPDX-License-Identifier: MIT
// Where a page holds ink so far: the boxes of what has been drawn on it, so that a graph
// drawn with its visible lines only can still hide, with white, whatever earlier drawing its
// hiding polygons would have covered.
#pragma once

#include <cstdint>
#include <vector>

#include "surface/draw_surface.h"

namespace karvo::render {

/// A box in device units, edges included.
struct InkBox {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
};

/// A DrawSurface in front of the page that passes every call on and keeps the box of each
/// call that may leave ink (everything but white polygons). Text boxes are generous: a
/// text reaches no further than two average character widths per character (its cell height
/// per character for a font without a width) and a cell height around that, and a turned
/// text as far every way from its reference point.
class PageInk : public surface::ForwardingSurface {
  public:
    /// Draws on `page`, which outlives this surface.
    explicit PageInk(surface::DrawSurface& page) : ForwardingSurface(page) {}

    /// The boxes of the ink drawn so far, in drawing order.
    [[nodiscard]] const std::vector<InkBox>& boxes() const { return m_boxes; }

    void fillPolygon(std::span<const surface::DevPoint> points, surface::Rgb color,
                     int outlineWidth) override;
    void polyline(std::span<const surface::DevPoint> points, const surface::Pen& pen) override;
    void strokePath(surface::DevPoint start, std::span<const surface::LineLeg> legs) override;
    void selectFont(const surface::FontSpec& font) override;
    void restoreFont() override;
    void drawText(surface::DevPoint ref, std::string_view text) override;

  private:
    void keep(std::span<const surface::DevPoint> points, int width);

    std::vector<InkBox> m_boxes;
    std::vector<surface::FontSpec> m_fonts;
};

}  // namespace karvo::render
