// SPDX-License-Identifier: MIT
// The drawing run: slots A to F on one target with the row rules, and the page check.
#pragma once

#include <array>
#include <functional>

#include "render/graph.h"
#include "render/page_progress.h"
#include "render/target.h"

namespace karvo::render {

/// The six slots A..F of a page.
using PageSlots = std::array<SlotFiles, 6>;

/// Where a slot's graph lies on the page, in page millimetres: from the top of its row to the
/// lowest point of the page after its graph and comment block, across its half of the page.
struct SlotArea {
    bool drawn = false;  ///< the slot's format box names a file, and its graph was begun
    float top = 0;
    float bottom = 0;
    friend bool operator==(const SlotArea&, const SlotArea&) = default;
};

/// What a run reports back.
struct PageResult {
    PageProgress progress;
    std::array<SlotArea, 6> areas;  ///< slots A..F
    /// The page content runs past the bottom of the page (PageBottom > 279 mm); the screen
    /// run has shown its message and printing is refused.
    bool overflow = false;
};

/// Called before each slot (0 = A .. 5 = F) with the slot's files, drawn or not: the
/// stock files are written here by the windows.
using BeforeSlot = std::function<void(int index, const SlotFiles& files)>;

/// Reads once, in slot order (the format, numeric and comment file of A, then of B, ...), each
/// file of `slots` that is a stream (model::Source::isStream: standard input, a FIFO) and puts
/// its copy in memory in its place, so that every reading of the page — the read-ahead's, the
/// slot's own, a print's or an export's — reads the same bytes. A stream named twice is read
/// once. A format file is kept to its line 20. `waitForWriters`: a FIFO is waited for until
/// a writer opens it (a command line's), else one that nobody writes is empty (a window's).
void readStreamsOnce(PageSlots& slots, bool waitForWriters);

/// The run over the six slots on `target`, with the threads and the reading of `run`. A slot
/// whose format box is empty is not drawn.
PageResult drawPage(const PageSlots& slots, const Target& target, const BeforeSlot& beforeSlot = {},
                    const RunResources& run = {});

/// Left position of slot index 0..5 in page millimetres: 25 on the left, 120 on the right.
[[nodiscard]] constexpr float slotLeft(int index) { return index % 2 == 0 ? 25.0f : 120.0f; }

/// The slot (0 = A .. 5 = F) whose area holds the point (`x`, `y`) in page millimetres, or -1:
/// the left slots take the page left of 120 mm, the right slots the rest.
[[nodiscard]] int slotAt(const PageResult& result, float x, float y);

/// The limit of the page check.
inline constexpr float kPageLimit = 279;

}  // namespace karvo::render
