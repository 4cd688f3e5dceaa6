// SPDX-License-Identifier: MIT
// The drawing run over the six slots.
#include "render/page_run.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/messages.h"
#include "model/text_file.h"
#include "render/comments.h"
#include "render/page_ink.h"
#include "render/read_ahead.h"

namespace karvo::render {

namespace {

// Where the page's content ends, against the printed page's limit.
std::string overflowDetail(const PageProgress& p) {
    char bottom[32];
    // snprintf cuts a very large value to the buffer and still ends it with a zero.
    std::snprintf(bottom, sizeof bottom, "%.1f", static_cast<double>(p.PageBottom));
    return std::string("the page's graphs and comments reach ") + bottom +
           " mm from the top of the page; a printed page holds 279 mm (make the boxes or "
           "offsets smaller, or move a slot to another page)";
}

}  // namespace

void readStreamsOnce(PageSlots& slots, bool waitForWriters) {
    // The copies made so far, by path. What has been read from a stream cannot be read again, so a
    // later slot naming the same path must share the first copy.
    std::vector<std::pair<std::string, model::Source>> read;
    const auto copy = [&](model::Source& file, std::size_t lines) {
        if (!file.readsFile() || !model::Source::isStream(file.path())) return;
        for (const auto& [path, source] : read)
            if (path == file.path()) {
                file = source;
                return;
            }
        model::Source copied = model::Source::readStream(file.path(), lines, waitForWriters);
        // Must come before the assignment below, which replaces the source whose path is the key
        // here.
        read.emplace_back(file.path(), copied);
        file = std::move(copied);
    };
    for (SlotFiles& files : slots) {
        copy(files.format, model::kFormatFileLines);
        copy(files.numeric, model::kAllLines);
        copy(files.comment, model::kAllLines);
    }
}

PageResult drawPage(const PageSlots& slots, const Target& pageTarget, const BeforeSlot& beforeSlot,
                    const RunResources& run) {
    // With visible lines, the page keeps the boxes of its ink for the covers the meshes owe.
    std::optional<PageInk> ink;
    if (pageTarget.lines == LineMode::Visible) ink.emplace(pageTarget.page);
    // From here on the drawing goes through the ink surface when there is one. It lives in this
    // function, so this target serves this run only.
    const Target target = ink ? pageTarget.onPage(*ink, &*ink) : pageTarget;
    PageResult result;
    PageProgress& p = result.progress;
    p.RowY = 10;
    p.PageBottom = 0;
    SplineScratch scratch;
    // The next slot's heights are read while a graph is drawn.
    std::optional<NumericReadAhead> ownReadAhead;
    // Made only when the caller brings none. Its destructor joins its thread, so no reading
    // outlasts this call.
    if (run.readAhead == nullptr) ownReadAhead.emplace(slots);
    NumericReadAhead& readAhead = run.readAhead != nullptr ? *run.readAhead : *ownReadAhead;
    for (int i = 0; i < 6; ++i) {
        const SlotFiles& files = slots[static_cast<std::size_t>(i)];
        if (beforeSlot) beforeSlot(i, files);
        // An empty slot moves nothing: RowY stays, and its area remains undrawn for slotAt.
        if (files.format.empty()) continue;

        SlotArea& area = result.areas[static_cast<std::size_t>(i)];
        area.drawn = true;
        area.top = p.RowY;
        const GraphOutcome graph =
            Drw(i + 1, files, slotLeft(i), p.RowY, target, p, scratch,
                {.workers = run.workers, .readAhead = &readAhead, .meshLines = run.meshLines});
        if (graph.formatRead && graph.format.CmtSize > 0 && !files.comment.empty()) {
            // Settled before Cmt gets the progress. The search starts at the first slot of the
            // next row, so a right neighbour does not count: slot index 2 looks at 4 and 5, and
            // index 4 finds none.
            p.laterRowsFollow = false;
            for (int j = (i / 2 + 1) * 2; j < 6; ++j)
                if (!slots[static_cast<std::size_t>(j)].format.empty()) p.laterRowsFollow = true;
            Cmt(i + 1, files.comment, graph.format, graph.geometry, target, p);
        }
        // PageBottom belongs to the whole page, so a right slot's area reaches down at least as
        // far as its left neighbour's content.
        area.bottom = std::max(area.top, p.PageBottom);

        // A left slot whose right neighbour is empty ends its row; a right slot ends its row
        // below the lower of the two graphs.
        if (i % 2 == 0) {
            // If A reaches 95 mm and B is empty, C starts at 95. If B names a file, RowY stays at
            // 10 so that B is drawn level with A.
            if (i + 1 < 6 && slots[static_cast<std::size_t>(i) + 1].format.empty())
                p.RowY = p.PageBottom;
        } else if (i < 5 && p.PageBottom > p.RowY) {
            // The test above keeps a row from moving up the page; after the last slot no row is
            // left to place.
            p.RowY = p.PageBottom;
        }
    }
    // Content ending at exactly 279 mm still fits.
    result.overflow = p.PageBottom > kPageLimit;
    // The message depends on the target, but the overflow flag is returned in any case.
    if (result.overflow && target.rules.reports && target.messages)
        target.messages->show({std::string(model::text::kPageOverflowTitle),
                               std::string(model::text::kPageOverflow), overflowDetail(p)});
    return result;
}

int slotAt(const PageResult& result, float x, float y) {
    // A point at exactly 120 mm belongs to the right column; the loop then steps by two to stay in
    // its column.
    const int column = x < slotLeft(1) ? 0 : 1;
    for (int i = column; i < 6; i += 2) {
        const SlotArea& a = result.areas[static_cast<std::size_t>(i)];
        // Both edges count. Where one area ends at 95 and the next begins there, y = 95 gives the
        // upper slot, which is tried first.
        if (a.drawn && y >= a.top && y <= a.bottom) return i;
    }
    return -1;
}

}  // namespace karvo::render
