// SPDX-License-Identifier: MIT
// The surface of a graph: mesh curves drawn back to front, each first hiding what lies
// below it with a polygon in the hiding colour, then drawn as a polyline.
#pragma once

#include <cstdint>

#include "model/format_data.h"
#include "model/numeric_data.h"
#include "render/geometry.h"
#include "render/spline.h"
#include "render/target.h"

namespace karvo::render {

/// Everything one graph's mesh drawing reads, and the scratch it works in.
struct MeshContext {
    model::FormatData& format;  ///< ZMN, ZMX are replaced by the data range when equal
    const model::GraphData& grid;
    const GraphGeometry& geometry;
    SplineScratch& scratch;  ///< sized for the grid and IPL
    const Target& target;
    /// The threads that work out the lines ahead of their drawing; nullptr: the shared pool.
    WorkerPool* workers = nullptr;
    /// Told of each line as it is drawn; nullptr: nobody.
    const MeshLineProgress* lineProgress = nullptr;
    /// The lines told so far and the lines of the mesh, kept by LinDrw.
    int linesDone = 0;
    int linesTotal = 0;
};

/// LinDrw: the whole mesh of the graph on the target (and its mirror on the screen).
void LinDrw(MeshContext& ctx);

/// XLinDrw: X lines number first..last (line j shows grid row YN + 1 - j, from ix = XN down).
void XLinDrw(MeshContext& ctx, float zscale, std::int16_t first, std::int16_t last,
             std::int16_t dir);

/// YLinDrw: the Y lines of X index first..last.
void YLinDrw(MeshContext& ctx, float zscale, std::int16_t first, std::int16_t last,
             std::int16_t dir);

}  // namespace karvo::render
