// SPDX-License-Identifier: MIT
// A few threads beside the drawing thread for the work that is independent per mesh line (the
// spline, the device points and what the surfaces work out ahead of drawing a line), while the
// drawing itself stays on the calling thread, in its order.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "threads/cores.h"
#include "threads/spin.h"

namespace karvo::render {

/// Worker threads that make the items of an ordered run ahead of the caller, which uses them in
/// their order. One run at a time: a caller that finds the pool busy makes its items itself.
class WorkerPool {
  public:
    /// Makes item `item` into slot `slot` on thread `thread` (0 is the caller, 1..workers() the
    /// workers: one thread at a time per value, for scratch kept per thread).
    using Make = std::function<void(std::size_t item, std::size_t slot, unsigned thread)>;
    /// Uses item `item`, made in slot `slot`, on the calling thread.
    using Use = std::function<void(std::size_t item, std::size_t slot)>;

    /// A pool of `workers` threads besides the caller's (0: everything on the caller's thread).
    explicit WorkerPool(unsigned workers);
    /// Stops and joins the workers; no run may be going on.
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

    [[nodiscard]] unsigned workers() const { return static_cast<unsigned>(m_threads.size()); }

    /// Items 0..count-1: each made once by `make`, at most `slots` (at least 1) ahead of the one
    /// used, on the workers and on the calling thread (which makes items itself while the next one
    /// is not made yet); `use` runs on the calling thread for each item in order, as soon as it
    /// is made. An exception from make(i) is thrown here after the items before i were used, and
    /// one from use ends the run at once; either way no item is made or used any more, and no
    /// worker touches a slot, once this returns.
    void ordered(std::size_t count, std::size_t slots, const Make& make, const Use& use);

  private:
    struct Run;
    void work(unsigned thread);
    // Makes items of `run` on worker `thread` until none is left to claim or the run stops.
    void serve(Run& run, unsigned thread, threads::Spin& spin);
    void serial(std::size_t count, const Make& make, const Use& use);

    // The run the workers serve; items are claimed, made and handed over without a lock.
    std::atomic<Run*> m_run{nullptr};
    std::atomic<std::uint32_t> m_starts{0};  // a run started or the pool stops: workers wake
    std::atomic<std::uint32_t> m_inside{0};  // workers looking at or serving m_run
    std::atomic<bool> m_callerWaits{false};  // the caller sleeps until m_inside is nothing
    std::atomic<bool> m_stop{false};
    std::mutex m_caller;  // held by the thread whose run the workers serve
    // The caller's waits, under m_caller: for an item being made, for the workers to leave.
    threads::Spin m_forItem, m_forLeaving;
    std::vector<std::thread> m_threads;
};

}  // namespace karvo::render
