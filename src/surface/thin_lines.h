// One-pixel lines on an RGB32 pixel buffer, pixel for pixel as Qt's raster engine strokes an
// aliased polyline or polygon outline with a solid opaque pen of width 0 or 1 and flat caps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "surface/draw_surface.h"

namespace karvo::surface {

/// The pixels thin lines are written to: `height` rows of `width` 32-bit pixels, row y
/// starting at pixels + y · pixelsPerRow. Not owned.
struct PixelBuffer {
    std::uint32_t* pixels = nullptr;
    std::ptrdiff_t pixelsPerRow = 0;
    int width = 0;
    int height = 0;
};

/// Strokes the path through `points` (an open polyline, or with `closed` the outline of the
/// polygon, its last point joined to its first) in `color`, as QPainter::drawPolyline and
/// QPainter::drawPolygon with such a pen do on a QImage of Format_RGB32 without transform,
/// clip or antialiasing: coordinates in 26.6 and steps in 16.16 fixed point, the far end
/// pixel of each leg left out, a pixel dropped or inserted where two legs meet, legs shorter
/// than a pixel joined to the next. Every pixel written in a colour other than white raises
/// `inkBottom[x]` (one entry per column, when given) to at least its row.
///
/// Returns false, drawing nothing, when a leg would be cut by the edge of the device at a
/// point between pixels: the caller then draws the path with QPainter.
[[nodiscard]] bool strokeThinPath(const PixelBuffer& target, std::span<const DevPoint> points,
                                  bool closed, std::uint32_t color, std::vector<int>* inkBottom);

}  // namespace karvo::surface
