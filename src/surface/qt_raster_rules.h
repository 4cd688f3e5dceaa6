// Aliased drawing on an RGB32 pixel buffer, pixel for pixel as Qt's raster engine does it: the
// one-pixel outline or polyline of a solid pen of width 0 or 1, and the odd-even polygon fill.
//
// These rules are not Qt's interface but what the installed Qt's raster engine does today (its
// cosmetic stroker and its odd-even rasterizer in Qt 6; written against 6.4): the page picture
// is the same as a plain QPainter's only while that engine keeps them. A Qt that draws
// otherwise fails tests/surface/qt_raster_rules_test.cpp, which compares every pixel of both on
// the installed Qt, rather than drawing a page picture unlike its own painter's unseen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "surface/draw_surface.h"

namespace karvo::surface {

/// The pixels drawn on: `height` rows of `width` 32-bit pixels, row y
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

/// Reused storage of fillPolygonRows: sized by the largest polygon filled, then kept.
class FillScratch {
  public:
    struct Edge {
        std::int64_t x;      // 16.16 at the current row, half a pixel to the right included
        std::int64_t slope;  // 16.16 per row
        int top;
        int bottom;
    };

  private:
    friend bool fillPolygonRows(const PixelBuffer&, std::span<const DevPoint>, std::uint32_t,
                                const std::vector<int>&, FillScratch&);
    std::vector<Edge> m_edges;
    std::vector<int> m_rowStarts;
    std::vector<Edge*> m_byRow;
    std::vector<Edge*> m_active;
    std::vector<int> m_crossings;
};

/// Fills the polygon through `points` (odd-even rule, closed) in `color`, as
/// QPainter::drawPolygon fills it on a QImage of Format_RGB32 without transform, clip or
/// antialiasing: each edge walked in 16.16 fixed point from its upper end, each row sampled
/// at its centre, a pixel filled when its centre lies between an odd and an even crossing.
/// Only pixels at or above `rowLimit[x]` (one entry per column) are written: the caller
/// knows that the pixels below already hold `color`.
///
/// Returns false, writing nothing, when a vertex lies left or right of the buffer or beyond
/// ±2^20 rows: the engine cuts such polygons its own way, and the caller draws with it.
[[nodiscard]] bool fillPolygonRows(const PixelBuffer& target, std::span<const DevPoint> points,
                                   std::uint32_t color, const std::vector<int>& rowLimit,
                                   FillScratch& scratch);

}  // namespace karvo::surface
