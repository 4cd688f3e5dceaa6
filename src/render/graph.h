// SPDX-License-Identifier: MIT
// Drw: one graph of one slot on one target — format file, placement, corners, numeric
// file, mesh and frame — with the graph's stops.
#pragma once

#include <optional>
#include <string>

#include "model/format_data.h"
#include "model/source.h"
#include "render/geometry.h"
#include "render/page_progress.h"
#include "render/spline.h"
#include "render/target.h"

namespace karvo::render {

/// The two angles of a graph's projection in degrees, FXD and FYD of its format file.
struct ViewAngles {
    float FXD = 30;
    float FYD = 30;
    friend bool operator==(const ViewAngles&, const ViewAngles&) = default;
};

/// The files of one slot, as its three slot boxes name them (an empty source: the box is
/// empty). The drawing run reads them through model's readers and never opens a path itself.
struct SlotFiles {
    model::Source format;
    model::Source numeric;
    model::Source comment;
    /// The angles the graph is drawn at instead of its format file's FXD and FYD (each 0 or
    /// more and below 90), as the canvas window turns it; none: the file's own.
    std::optional<ViewAngles> angles = std::nullopt;
};

/// The files named by a slot's three boxes (an empty path: an empty box).
[[nodiscard]] inline SlotFiles slotFiles(std::string format, std::string numeric,
                                         std::string comment) {
    return {model::Source::file(std::move(format)), model::Source::file(std::move(numeric)),
            model::Source::file(std::move(comment)), std::nullopt};
}

/// What a graph drawing leaves for the comment block of its slot.
struct GraphOutcome {
    bool formatRead = false;  ///< the format file was read to its end
    model::FormatData format;
    GraphGeometry geometry;
};

/// Draws the graph of slot `slot` (1..6) at slot left `x` and row top `y`. On the screen
/// target every check is shown through the target's messages; a stop ends the graph and the
/// run goes on. `scratch` is the run's working storage, resized for this graph. The heights
/// come from the run's read-ahead when it read them ahead for this slot; the mesh lines are
/// worked out on the run's workers.
GraphOutcome Drw(int slot, const SlotFiles& files, float x, float y, const Target& target,
                 PageProgress& progress, SplineScratch& scratch, const RunResources& run = {});

}  // namespace karvo::render
