// SPDX-License-Identifier: MIT
// One graph on one target.
#include "render/graph.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "model/file_stamp.h"
#include "model/messages.h"
#include "model/numeric_data.h"
#include "render/draw_fault.h"
#include "render/frame.h"
#include "render/mesh.h"
#include "render/read_ahead.h"

namespace karvo::render {

namespace {

// Shows a message of this slot on the screen; silent targets only hear of a stop.
class SlotVoice {
  public:
    SlotVoice(int slot, const Target& t) : m_slot(slot), m_target(t) {}

    // `file`, of the kind `kind`, is the one the message is about; `detail` says where in it.
    void check(const std::string& title, std::string_view text, std::string_view kind,
               const model::Source& file, std::string_view detail) const {
        if (m_target.rules.reports && m_target.messages)
            m_target.messages->showAbout(message(title, text, about(kind, file), detail),
                                         file.path());
    }

    // `subject` names the slot and its file (about()).
    void stop(const std::string& title, std::string_view text, const std::string& subject,
              const model::Source& file, std::string_view detail) const {
        if (!m_target.messages) return;
        const model::Message m = message(title, text, subject, detail);
        if (m_target.rules.reports)
            m_target.messages->showAbout(m, file.path());
        else
            m_target.messages->graphSkipped(m_slot, m);
    }

    // "slot A, numeric file PATH".
    [[nodiscard]] std::string about(std::string_view kind, const model::Source& file) const {
        return model::fileOfSlot(m_slot, kind, file.name());
    }

  private:
    static model::Message message(const std::string& title, std::string_view text,
                                  const std::string& subject, std::string_view detail) {
        std::string d = subject;
        if (!detail.empty()) d += ": " + std::string(detail);
        return {title, std::string(text), std::move(d)};
    }

    int m_slot;
    // Held by reference: the target must outlive the voice.
    const Target& m_target;
};

std::string_view stopText(model::NumericStop stop) {
    using model::NumericStop;
    switch (stop) {
        case NumericStop::BadCount:
            return model::text::kBadCount;
        case NumericStop::DigitLimit:
            return model::text::kDigitLimit;
        case NumericStop::FlatRange:
            return model::text::kFlatRange;
        case NumericStop::BadData:
        case NumericStop::None:
            break;
    }
    return model::text::kBadData;
}

// "40 000": a count with its thousands apart.
std::string groupedCount(std::size_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, " ");
    return digits;
}

std::string shownValue(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v));
    return text;
}

// Heights outside a fixed Z range are drawn beyond the frame, over the labels and comments:
// the page is drawn so, and the note says how many and what to change.
void noteHeightsOutside(int slot, const SlotFiles& files, const model::FormatData& f,
                        const model::GraphData& grid, MessageSink& messages) {
    if (f.ZMN == f.ZMX) return;
    std::size_t outside = 0;
    for (const float z : grid.ZGrid) outside += z < f.ZMN || z > f.ZMX;
    if (outside == 0) return;
    std::string note = "slot ";
    note += static_cast<char>('A' + slot - 1);
    note += ": " + groupedCount(outside) + " of " + groupedCount(grid.ZGrid.size()) +
            " heights lie outside ZMN..ZMX and are drawn beyond the frame";
    const std::string detail = model::fileNamed("format", files.format.name()) +
                               ": line 13 gives ZMN = " + shownValue(f.ZMN) +
                               " and ZMX = " + shownValue(f.ZMX) + ", while the heights of the " +
                               model::fileNamed("numeric", files.numeric.name()) + " run from " +
                               shownValue(grid.ZDataMin) + " to " + shownValue(grid.ZDataMax) +
                               " (ZMN = ZMX takes the range from the heights)";
    messages.pageNote(slot, note, detail);
}

}  // namespace

GraphOutcome Drw(int slot, const SlotFiles& files, float x, float y, const Target& target,
                 PageProgress& progress, SplineScratch& scratch, const RunResources& run) {
    const std::string formatTitle = model::formatTitle(slot);
    const std::string numericTitle = model::numericTitle(slot);
    const SlotVoice voice(slot, target);
    GraphOutcome outcome;

    // Check messages appear in the order of the file; a fatal problem of the file is the last.
    // They are those of the reading that is used: a file that changed while it was read is
    // read again.
    std::vector<std::pair<std::string, std::string>> checks;
    const model::Report report = [&](std::string_view text, std::string_view detail) {
        checks.emplace_back(text, detail);
    };
    auto steady = model::readSteadily(files.format, [&] {
        checks.clear();
        return model::readFormat(files.format, target.rules.reports ? report : model::Report());
    });
    if (!steady) {
        voice.stop(formatTitle, model::text::kFormatChanged, voice.about("format", files.format),
                   files.format, "the file changed while it was read, twice");
        return outcome;
    }
    for (const auto& [text, detail] : checks)
        voice.check(formatTitle, text, "format", files.format, detail);
    model::FormatReadResult& read = *steady;
    outcome.format = std::move(read.data);
    model::FormatData& f = outcome.format;
    GraphGeometry& g = outcome.geometry;
    // The angles shown replace the file's once its line of angles has been read and checked.
    if (read.placed && files.angles) {
        f.FXD = files.angles->FXD;
        f.FYD = files.angles->FYD;
    }
    if (read.placed) placeGraph(f, x, y, g);
    if (!read.ok) {
        if (!target.rules.reports)
            voice.stop(formatTitle, read.fatal, voice.about("format", files.format), files.format,
                       read.fatalDetail);
        return outcome;
    }
    outcome.formatRead = true;
    Axs(f, g);

    const bool drawn = drawnToTheEnd([&] {
        if (files.numeric.empty()) {
            FrmDrw(f, g, target, progress);
            return;
        }
        model::NumericChecks checks;
        checks.ZND = f.ZND;
        checks.autoRange = f.ZMN == f.ZMX;
        checks.beforeHeights = [&](std::int16_t xn, std::int16_t yn) {
            return drawnToTheEnd([&] { scratch.size(xn, yn, f.IPL); });
        };
        // The reading ahead uses only a file that stayed the same from before it was read
        // until the turn; the turn's own reading is held to one content as well.
        std::optional<model::NumericReadResult> ahead;
        if (run.readAhead != nullptr) ahead = run.readAhead->take(slot - 1, checks);
        if (!ahead) {
            ahead = model::readSteadily(files.numeric,
                                        [&] { return model::readNumeric(files.numeric, checks); });
            if (!ahead) {
                voice.stop(numericTitle, model::text::kNumericChanged,
                           voice.about("numeric", files.numeric), files.numeric,
                           "the file changed while it was read, twice");
                return;
            }
        }
        const model::NumericReadResult numeric = std::move(*ahead);
        if (numeric.stop != model::NumericStop::None) {
            // The flat range is the format file's fault (ZMN = ZMX), seen in the heights.
            if (numeric.stop == model::NumericStop::FlatRange)
                voice.stop(formatTitle, stopText(numeric.stop),
                           voice.about("format", files.format) + ", " +
                               model::fileNamed("numeric", files.numeric.name()),
                           files.format, numeric.detail);
            else
                voice.stop(numericTitle, stopText(numeric.stop),
                           voice.about("numeric", files.numeric), files.numeric, numeric.detail);
            return;
        }
        if (target.messages) noteHeightsOutside(slot, files, f, numeric.data, *target.messages);
        MeshContext mesh{f, numeric.data, g, scratch, target, run.workers, run.meshLines};
        LinDrw(mesh);
        FrmDrw(f, g, target, progress);
    });
    // The sizes and offsets that no device holds are the format file's.
    if (!drawn)
        voice.stop(numericTitle, model::text::kBadData, voice.about("format", files.format),
                   files.format,
                   "the graph cannot be drawn on this target: a size or an offset is beyond what "
                   "it can hold");
    return outcome;
}

}  // namespace karvo::render
