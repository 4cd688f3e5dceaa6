// SPDX-License-Identifier: MIT
// Where a graph stands on the page: the top and foot of its Z axis from the slot position,
// and the base corners of its box in oblique projection.
#pragma once

#include "model/format_data.h"

namespace karvo::render {

/// The corners of one graph in page millimetres: T (top of the Z axis), O (origin corner),
/// A (far end of the X axis), B (far corner of the base).
struct GraphGeometry {
    float TopX = 0, TopY = 0;
    float OrgX = 0, OrgY = 0;
    float XEndX = 0, XEndY = 0;
    float FarX = 0, FarY = 0;
};

/// Places the graph of a slot whose left is `x` and whose row starts at `y`: T and O.
/// The higher of T and the point Lz above B lands at y + OffY.
void placeGraph(const model::FormatData& f, float x, float y, GraphGeometry& g);

/// Axs: corners A and B from O, the axis lengths and the two angles.
void Axs(const model::FormatData& f, GraphGeometry& g);

}  // namespace karvo::render
