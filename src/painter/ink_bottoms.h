// SPDX-License-Identifier: MIT
// Where an RGB32 image may differ from white, per pixel column: what lets a white fill on the
// page picture skip the rows that are white already.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

#include "painter/qt_raster_rules.h"
#include "surface/draw_surface.h"

namespace karvo::surface {

/// Per pixel column of an RGB32 image, the lowest row that may differ from white (-1 when the
/// whole column is white). Drawing raises the rows through mark and markLine (or through
/// strokeThinPath, which is given bottoms()); a change made through the image's non-const
/// functions is found by its cacheKey, and the next known() scans the image again.
class InkBottoms {
  public:
    /// Tracks `image` (not owned; it outlives this object), or nothing when it is nullptr or
    /// not Format_RGB32.
    explicit InkBottoms(QImage* image);

    /// True when an image is tracked.
    [[nodiscard]] bool tracks() const { return m_image != nullptr; }
    /// True when the bottoms were known once; mark keeps them so. They may be stale when the
    /// image was changed behind the surface's back: known() tells.
    [[nodiscard]] bool valid() const { return m_valid; }
    /// True when the bottoms describe the image as it is now, scanning every pixel when they
    /// do not (the first time, or after a change through the image itself).
    bool known();

    /// Columns left..right (pixels, clipped to the image) may now differ from white down to
    /// row `bottom` (clipped to the last row). Nothing while the bottoms are not valid.
    void mark(std::int64_t left, std::int64_t right, std::int64_t bottom);
    /// The same for a line from a to b drawn `width` pixels wide, caps and joins included.
    void markLine(DevPoint a, DevPoint b, int width);

    /// The lowest row of columns left..right (clipped to the image) that may hold ink; -1 when
    /// they are all white. Valid bottoms only.
    [[nodiscard]] int lowest(std::int64_t left, std::int64_t right) const;
    /// One entry per column, for strokeThinPath and fillPolygonRows.
    [[nodiscard]] std::vector<int>& bottoms() { return m_bottom; }

    /// The tracked image's pixels, for drawing on them beside the painter.
    [[nodiscard]] PixelBuffer pixels() const;

  private:
    QImage* m_image = nullptr;
    qint64 m_key = 0;
    bool m_valid = false;
    std::vector<int> m_bottom;
};

}  // namespace karvo::surface
