// The comment block of a slot: the lines of its comment data file under the graph.
#pragma once

#include <string>

#include "model/format_data.h"
#include "render/geometry.h"
#include "render/page_progress.h"
#include "render/target.h"

namespace karvo::render {

/// Cmt: writes the comment file at `path` under the graph, from FrameBottom down, and
/// raises PageBottom.
void Cmt(int slot, const std::string& path, const model::FormatData& f, const GraphGeometry& g,
         const Target& t, PageProgress& progress);

}  // namespace karvo::render
