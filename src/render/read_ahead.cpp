// SPDX-License-Identifier: MIT
// The numeric data files read one slot ahead of the drawing.
#include "render/read_ahead.h"

#include "model/file_stamp.h"
#include "model/format_data.h"
#include "render/worker_pool.h"
#include "threads/cores.h"
#include "threads/crew.h"

namespace karvo::render {

NumericReadAhead::NumericReadAhead(const std::array<SlotFiles, 6>& slots)
    : NumericReadAhead(slots, threads::threadsBeside(1) > 0) {}

NumericReadAhead::NumericReadAhead(const std::array<SlotFiles, 6>& slots, bool readsAhead)
    : m_slots(slots) {
    if (!readsAhead) {
        m_stop = true;
        return;
    }
    // With no thread, every turn reads its own file.
    m_thread = threads::startThread([this] { run(); });
    if (!m_thread.joinable()) m_stop = true;
}

NumericReadAhead::~NumericReadAhead() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void NumericReadAhead::run() {
    bool first = true;
    for (int i = 0; i < 6; ++i) {
        const SlotFiles& files = m_slots[static_cast<std::size_t>(i)];
        Read read;
        read.done = true;
        {
            std::unique_lock lock(m_mutex);
            // Not before the turn of the slot before it: two grids at most are held.
            m_changed.wait(lock, [&] { return m_stop || m_asked >= i - 1; });
            if (m_stop) break;
        }
        const std::optional<model::FileStamp> stamp =
            files.format.empty() ? std::nullopt : model::stampOf(files.numeric.path());
        if (stamp) {
            try {
                // The checks the turn takes from the format file, whose messages it gives.
                const model::FormatReadResult format = model::readFormat(files.format, {});
                if (format.ok) {
                    model::NumericChecks checks;
                    checks.ZND = format.data.ZND;
                    checks.autoRange = format.data.ZMN == format.data.ZMX;
                    checks.beforeHeights = [&read](std::int16_t xn, std::int16_t yn) {
                        read.counts.emplace(xn, yn);
                        return true;
                    };
                    checks.abandoned = [this] {
                        const std::lock_guard lock(m_mutex);
                        return m_stop;
                    };
                    // The first file is read before any drawing, on every core; the others
                    // beside the drawing, which the workers share the cores with.
                    model::NumericThreads threads;
                    if (!first) threads.threads = 1;
                    first = false;
                    read.result = model::readNumeric(files.numeric, checks, threads);
                    read.ZND = checks.ZND;
                    read.autoRange = checks.autoRange;
                    read.stamp = *stamp;
                    // Changed while it was read: the turn reads it again.
                    read.usable = model::stampOf(files.numeric.path()) == stamp;
                }
            } catch (...) {
                // Out of memory, say: the turn reads the file itself, as it always has.
                read = Read{};
                read.done = true;
            }
        }
        {
            const std::lock_guard lock(m_mutex);
            m_reads[static_cast<std::size_t>(i)] = std::move(read);
        }
        m_changed.notify_all();
    }
    const std::lock_guard lock(m_mutex);
    m_stop = true;  // no more reads: a turn still waiting reads its own file
    m_changed.notify_all();
}

std::optional<model::NumericReadResult> NumericReadAhead::take(int index,
                                                               const model::NumericChecks& checks) {
    Read read;
    {
        std::unique_lock lock(m_mutex);
        m_asked = index;
        // What the slots before this one held is no longer wanted.
        for (int k = 0; k < index; ++k) m_reads[static_cast<std::size_t>(k)] = Read{};
        m_changed.notify_all();
        Read& ahead = m_reads[static_cast<std::size_t>(index)];
        m_changed.wait(lock, [&] { return ahead.done || m_stop; });
        if (!ahead.done) return {};
        read = std::move(ahead);
        ahead = Read{};
        ahead.done = true;
    }
    const SlotFiles& files = m_slots[static_cast<std::size_t>(index)];
    if (!read.usable || read.ZND != checks.ZND || read.autoRange != checks.autoRange ||
        model::stampOf(files.numeric.path()) != read.stamp)
        return {};
    if (read.counts && checks.beforeHeights &&
        !checks.beforeHeights(read.counts->first, read.counts->second)) {
        // As the turn's own reading stops right after the counts.
        model::NumericReadResult stopped;
        stopped.data.XN = read.result.data.XN;
        stopped.data.YN = read.result.data.YN;
        stopped.stop = model::NumericStop::BadData;
        return stopped;
    }
    return std::move(read.result);
}

}  // namespace karvo::render
