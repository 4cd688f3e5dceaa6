// SPDX-License-Identifier: MIT
// The numeric data files of a page read one slot ahead of the drawing, on a thread of their own.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "model/file_stamp.h"
#include "model/numeric_data.h"
#include "render/graph.h"

namespace karvo::render {

/// Reads the numeric data file of each slot with a format file, in slot order, on a thread of
/// its own, while the slot before it is drawn; at most the slot being drawn and the next one
/// are held. A slot's heights are read as its turn would read them: with the checks of its
/// format file (read again, silently, for them) and the counts handed to the turn's own
/// `beforeHeights`. Only regular files are read ahead, and a file changed since it was read is
/// read again at its turn.
class NumericReadAhead {
  public:
    /// Starts reading the first slot's file when the process may run on more than one core; on
    /// one, the reading would only take turns with the drawing, and every turn reads its own.
    explicit NumericReadAhead(const std::array<SlotFiles, 6>& slots);
    /// The same, reading ahead only with `readsAhead`, whatever the cores.
    NumericReadAhead(const std::array<SlotFiles, 6>& slots, bool readsAhead);
    /// Stops once the file being read is read.
    ~NumericReadAhead();
    NumericReadAhead(const NumericReadAhead&) = delete;
    NumericReadAhead& operator=(const NumericReadAhead&) = delete;

    /// What the turn of slot `index` (0 = A) would read with `checks`, read ahead; none when it
    /// was not read ahead with these checks or its file changed since, and the turn reads it
    /// itself. Lets the next slot's file be read. Asked once per slot, in slot order.
    [[nodiscard]] std::optional<model::NumericReadResult> take(int index,
                                                               const model::NumericChecks& checks);

  private:
    // One slot's file as read ahead.
    struct Read {
        bool done = false;
        bool usable = false;  // read, from a regular file, with its format file's checks
        int ZND = 0;
        bool autoRange = false;
        std::optional<std::pair<std::int16_t, std::int16_t>> counts;  // handed to beforeHeights
        model::FileStamp stamp;
        model::NumericReadResult result;
    };
    void run();

    std::array<SlotFiles, 6> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::array<Read, 6> m_reads;  // under m_mutex once done
    int m_asked = -1;             // under m_mutex: the last slot asked for
    bool m_stop = false;          // under m_mutex
    std::thread m_thread;
};

}  // namespace karvo::render
