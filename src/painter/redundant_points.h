// SPDX-License-Identifier: MIT
// Points of a line or a polygon without those that change nothing drawn: repeats of the point
// before, and points on the straight way between their neighbours.
#pragma once

#include <span>
#include <vector>

#include "surface/draw_surface.h"

namespace karvo::surface {

/// Writes to `out` the points of `points` that a line through them, or a polygon's outline
/// and interior, needs: a point equal to the one before is left out, and so is a point that
/// lies on the segment between the point kept before it and the point after it. The first and
/// the last point stay, in their order; a run of equal points keeps two of them, so a line or
/// polygon of one repeated point is still drawn as one. Exact in integer arithmetic.
void dropRedundantPoints(std::span<const DevPoint> points, std::vector<DevPoint>& out);

}  // namespace karvo::surface
