// SPDX-License-Identifier: MIT
// The frame of a graph (Z axis, X axis, base edge), how far down the page it reaches, and
// the calls of the axis number and label drawers.
#pragma once

#include "model/format_data.h"
#include "render/geometry.h"
#include "render/page_progress.h"
#include "render/target.h"

namespace karvo::render {

/// FrmDrw: draws the frame on the target's page, raises PageBottom and sets FrameBottom,
/// then draws the axis numbers and labels whose sizes are above 0.
void FrmDrw(const model::FormatData& f, const GraphGeometry& g, const Target& t,
            PageProgress& progress);

}  // namespace karvo::render
