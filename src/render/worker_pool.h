// SPDX-License-Identifier: MIT
// A few threads beside the drawing thread for the work that is independent per mesh line (the
// spline, the device points and what the surfaces work out ahead of drawing a line), while the
// drawing itself stays on the calling thread, in its order. The threads are the process's
// helpers (threads/crew.h), which join a run as they come free.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "threads/cores.h"
#include "threads/spin.h"

namespace karvo::render {

/// Worker threads that make the items of an ordered run ahead of the caller, which uses them in
/// their order. One run at a time: a caller that finds the pool busy makes its items itself.
/// The workers are helper threads of the process (threads/crew.h), as many of them as are free
/// when the run starts, up to the pool's most.
class WorkerPool {
  public:
    /// Makes item `item` into slot `slot` on thread `thread` (0 is the caller, 1..workers() the
    /// workers: one thread at a time per value, for scratch kept per thread).
    using Make = std::function<void(std::size_t item, std::size_t slot, unsigned thread)>;
    /// Uses item `item`, made in slot `slot`, on the calling thread.
    using Use = std::function<void(std::size_t item, std::size_t slot)>;

    /// A pool of at most `workers` threads besides the caller's (0: everything on the caller's
    /// thread).
    explicit WorkerPool(unsigned workers);
    /// No run may be going on.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// The process's pool: one worker less than the cores this process may run on (at least
    /// none, at most kMaxWorkers), so that a run on one core has no worker at all.
    static WorkerPool& shared();
    /// The most workers of the shared pool: beyond, the drawing thread is what the run waits
    /// for, and more threads only cost their start and their wake-ups (measured: the PNG page
    /// at N = 200 took 0.117 s with 3 workers and 0.174 s with 7 on a loaded machine, N = 800
    /// the same with both).
    static constexpr unsigned kMaxWorkers = threads::kMeshWorkers;

    /// The most workers of a run, numbered 1 to workers() in the calls of Make.
    [[nodiscard]] unsigned workers() const { return m_workers; }

    /// The items the caller of the run going on has used so far, for a make that weighs how
    /// soon its item is wanted: item - used() items are used before it. A run made on its
    /// caller alone because another run holds the pool counts in neither.
    [[nodiscard]] std::size_t used() const { return m_used.load(std::memory_order_relaxed); }

    /// Items 0..count-1: each made once by `make`, at most `slots` (at least 1) ahead of the one
    /// used, on the workers and on the calling thread (which makes items itself while the next one
    /// is not made yet); `use` runs on the calling thread for each item in order, as soon as it
    /// is made. An exception from make(i) is thrown here after the items before i were used, and
    /// one from use ends the run at once; either way no item is made or used any more, and no
    /// worker touches a slot, once this returns.
    /// At most `most` workers take part (numbered 1 to `most`): fewer cost less where the
    /// items are too few for more to pay their wake-ups and their memory.
    void ordered(std::size_t count, std::size_t slots, const Make& make, const Use& use,
                 unsigned most = ~0u);

  private:
    struct Run;
    // Makes items of `run` on worker `thread` until none is left to claim or the run stops.
    static void serve(Run& run, unsigned thread, threads::Spin& spin);
    // The caller's part of `run`: makes what no worker took, and uses every item in order.
    void lead(Run& run, const Use& use);
    // The run on the calling thread alone, counting its items used in `used` (or not).
    static void serial(std::size_t count, const Make& make, const Use& use,
                       std::atomic<std::size_t>* used);

    unsigned m_workers = 0;
    std::atomic<std::size_t> m_used{0};  // of the run going on
    std::mutex m_caller;                 // held by the thread whose run the workers serve
    // The waits under m_caller: the caller's for an item being made, and each worker's for a
    // slot, by its number (a number is one thread's at a time).
    threads::Spin m_forItem;
    std::vector<threads::Spin> m_forSlot;
};

}  // namespace karvo::render
