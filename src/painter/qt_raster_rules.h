// SPDX-License-Identifier: MIT
// Aliased drawing on an RGB32 pixel buffer, pixel for pixel as Qt's raster engine does it: the
// one-pixel outline or polyline of a solid pen of width 0 or 1, and the odd-even polygon fill.
//
// These rules are not Qt's interface but what the installed Qt's raster engine does today (its
// cosmetic stroker and its odd-even rasterizer in Qt 6; written against 6.4): the page picture
// is the same as a plain QPainter's only while that engine keeps them. A Qt that draws
// otherwise fails tests/painter/qt_raster_rules_test.cpp, which compares every pixel of both on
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
/// `inkBottom[x]` (one entry per column, when given) to at least its row; a white pixel below
/// `inkBottom[x]` is left as it is (it is white already).
///
/// Returns false, drawing nothing, when a leg would be cut by the edge of the device at a
/// point between pixels: the caller then draws the path with QPainter.
[[nodiscard]] bool strokeThinPath(const PixelBuffer& target, std::span<const DevPoint> points,
                                  bool closed, std::uint32_t color, std::vector<int>* inkBottom);

/// Whether strokeThinPath draws the path on a buffer of `width` × `height` pixels (true) or
/// leaves it to QPainter (false); the general paths' square pens ask it too.
[[nodiscard]] bool thinPathStrokable(int width, int height, std::span<const DevPoint> points);

/// The pixels of one thin stroke on a buffer of a given size, worked out without the buffer
/// (on any thread), to be drawn later by drawThinPath: what strokeThinPath draws, in runs of
/// pixels along a row or column.
class ThinPathPlan {
  public:
    /// A run: pixels a..end-1 (at least one) along the major axis, the other coordinate
    /// b >> 16 moving by inc per pixel.
    struct Run {
        int a;
        int end;
        int b;
        int inc;
        bool alongY;
    };

    /// True when the plan was made and holds the stroke (false: the painter must draw it).
    [[nodiscard]] bool exact() const { return m_exact; }
    /// True when the plan was made for a buffer of the size of `target`.
    [[nodiscard]] bool fits(const PixelBuffer& target) const {
        return m_width == target.width && m_height == target.height;
    }

  private:
    friend bool planThinPath(int, int, std::span<const DevPoint>, bool, ThinPathPlan&);
    friend void drawThinPath(const PixelBuffer&, const ThinPathPlan&, std::uint32_t,
                             std::vector<int>*);
    std::vector<Run> m_runs;
    int m_width = 0;
    int m_height = 0;
    bool m_exact = false;
};

/// Plans the stroke of strokeThinPath for a buffer of `width` × `height` pixels; false (and
/// a plan that is not exact) when strokeThinPath would return false.
bool planThinPath(int width, int height, std::span<const DevPoint> points, bool closed,
                  ThinPathPlan& plan);

/// Draws a planned stroke as strokeThinPath draws it; nothing when the plan is not exact or
/// was made for a buffer of another size.
void drawThinPath(const PixelBuffer& target, const ThinPathPlan& plan, std::uint32_t color,
                  std::vector<int>* inkBottom);

/// Draws one mesh line: the polygon `polygon` filled and outlined in white, then the curve
/// polygon[1..n-2] in `color`, with exactly the pixels that fillPolygonRows(polygon, white,
/// *inkBottom), strokeThinPath(polygon, closed, white, inkBottom) and strokeThinPath(curve,
/// open, color, inkBottom) give one after the other, at less cost: the fill column by column
/// (a column of the polygon is one run of rows, from below the curve down), and the white
/// outline left out where the curve's own pixels are drawn over it.
///
/// The polygon must be a mesh line's: a curve of at least two points whose x never turns back
/// and that lies on the buffer, closed by two points under its two ends on one baseline row at
/// or below every point of the curve (the baseline may lie below the buffer). For any other
/// shape it returns false, drawing nothing; so it does when the baseline lies just below the
/// buffer, where the engine would cut the outline its own way.
[[nodiscard]] bool drawHidingLine(const PixelBuffer& target, std::span<const DevPoint> polygon,
                                  std::uint32_t color, std::vector<int>& inkBottom);

/// What drawHidingLine works out for one mesh line on a buffer of a given size, worked out
/// without the buffer (on any thread), to be drawn later by drawPlannedMeshLine: the first
/// filled row of each column of the fill and the runs of the white outline beside the curve.
/// The curve itself is stroked as it is drawn: its runs kept and drawn again cost more than
/// the stroke they spare the drawing.
class MeshLinePlan {
  public:
    /// True when the plan was made: the polygon is of drawHidingLine's shape on the buffer.
    [[nodiscard]] bool made() const { return m_made; }
    /// True when the plan was made for a buffer of the size of `target`.
    [[nodiscard]] bool fits(const PixelBuffer& target) const {
        return m_width == target.width && m_height == target.height;
    }

  private:
    friend bool planMeshLine(int, int, std::span<const DevPoint>, MeshLinePlan&);
    friend void drawPlannedMeshLine(const PixelBuffer&, const MeshLinePlan&,
                                    std::span<const DevPoint>, std::uint32_t, std::vector<int>&);
    std::vector<int> m_firstRows;  // of the columns from m_firstColumn on
    int m_firstColumn = 0;
    int m_lastRow = -1;
    std::vector<ThinPathPlan::Run> m_outline;
    int m_width = 0;
    int m_height = 0;
    bool m_made = false;
};

/// Plans drawHidingLine(polygon) for a buffer of `width` × `height` pixels; false (and a plan
/// not made) when drawHidingLine would return false.
bool planMeshLine(int width, int height, std::span<const DevPoint> polygon, MeshLinePlan& plan);

/// Draws a planned mesh line as drawHidingLine draws it, the curve in `color`; `polygon` is
/// the one the plan was made for. Nothing when the plan was not made or was made for a buffer
/// of another size.
void drawPlannedMeshLine(const PixelBuffer& target, const MeshLinePlan& plan,
                         std::span<const DevPoint> polygon, std::uint32_t color,
                         std::vector<int>& inkBottom);

/// The fill of drawHidingLine alone: the pixels fillPolygonRows(polygon, white, rowLimit)
/// writes, for a polygon of the shape drawHidingLine draws; false, writing nothing, for others.
[[nodiscard]] bool fillHidingColumns(const PixelBuffer& target, std::span<const DevPoint> polygon,
                                     const std::vector<int>& rowLimit);

/// Reused storage of fillPolygonRows and planPolygonRows: sized by the largest polygon
/// filled, then kept.
class FillScratch {
  public:
    struct Edge {
        std::int64_t x;      // 16.16 at the current row, half a pixel to the right included
        std::int64_t slope;  // 16.16 per row
        int top;
        int bottom;
    };

  private:
    friend class PolygonRowsPlan;
    std::vector<Edge> m_edges;
    std::vector<int> m_rowStarts;
    std::vector<Edge*> m_byRow;
    std::vector<Edge*> m_active;
};

/// The crossings of a polygon's rows with its edges on a buffer of a given size, worked out
/// without the buffer (on any thread), to be filled later by fillPlannedRows.
class PolygonRowsPlan {
  public:
    /// True when the polygon lies on the buffer so that fillPolygonRows fills it (false: the
    /// painter must).
    [[nodiscard]] bool onBuffer() const { return m_onBuffer; }
    /// True when the plan was made for a buffer of the size of `target`.
    [[nodiscard]] bool fits(const PixelBuffer& target) const {
        return m_width == target.width && m_height == target.height;
    }

    /// Plans the rows of `points` on a buffer of `width` × `height` pixels down to row
    /// `lastRow` at most; false when fillPolygonRows would return false.
    bool plan(int width, int height, std::span<const DevPoint> points, int lastRow,
              FillScratch& scratch);

    /// Fills the planned rows as fillPolygonRows fills them: pixels at or above `rowLimit[x]`
    /// only. Nothing when the plan is not on the buffer or was made for another size.
    void fill(const PixelBuffer& target, std::uint32_t color,
              const std::vector<int>& rowLimit) const;

  private:
    std::vector<int> m_rowStarts;           // crossings of row firstRow + r from m_rowStarts[r]
    std::vector<int> m_crossings;           // each row's crossings, sorted
    std::vector<FillScratch::Edge> m_tail;  // the edges active from m_tailRow on, at that row
    int m_tailRow = 0;
    int m_width = 0;
    int m_height = 0;
    int m_firstRow = 0;
    int m_lastRow = -1;
    int m_left = 0;
    int m_right = -1;
    bool m_onBuffer = false;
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
