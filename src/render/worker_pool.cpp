// SPDX-License-Identifier: MIT
// Worker threads for ordered runs of independent items.
//
// A line of the page takes the drawing thread some microseconds and a worker a few times that,
// so items change hands tens of thousands of times a second. Waking a sleeping thread costs a
// system call, and on a virtual machine an interrupt sent to another processor: with the
// caller's lock and condition variables around every item the N = 800 page took longer on four
// cores than on one. So items are claimed, made and handed over through atomics alone, and a
// thread that has to wait spins before it sleeps (threads/spin.h: at most about what the sleep
// costs, less where its recent waits outlasted the spin); it is woken only when it sleeps.
// The workers are the process's helpers, which join a run as they come free and leave it at
// its end (threads/crew.h).
#include "render/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>

#include "threads/crew.h"
#include "threads/spin.h"

namespace karvo::render {

namespace {

constexpr std::size_t kNone = SIZE_MAX;

// A flag on a cache line of its own: the slots are written by different threads.
struct alignas(64) SlotFlag {
    std::atomic<std::uint32_t> made{0};
};

}  // namespace

// One ordered run, shared by the caller and the workers without a lock. Item i goes to slot
// i % slots, which is free once item i - slots was used.
struct WorkerPool::Run {
    std::size_t count = 0;
    std::size_t slots = 1;
    const Make* make = nullptr;
    std::unique_ptr<SlotFlag[]> made;              // per slot: its item was made
    std::vector<std::exception_ptr> faults;        // per slot, written before `made`
    alignas(64) std::atomic<std::size_t> next{0};  // the first item no thread has claimed
    std::atomic<unsigned> sleeping{0};  // workers gone to sleep waiting for a slot, not woken yet
    alignas(64) std::atomic<std::size_t> used{0};  // the items used so far
    // Bumped with every item used and at the end: what workers waiting for a slot wait on.
    std::atomic<std::uint32_t> progress{0};
    std::atomic<bool> stopped{false};
    // The slot whose item the caller sleeps waiting for, kNone while it does not sleep.
    std::atomic<std::size_t> callerSleepsOn{kNone};

    // Claims the next item for the calling thread; kNone when none may be made now.
    std::size_t claim() {
        std::size_t n = next.load(std::memory_order_relaxed);
        for (;;) {
            if (n >= count || stopped.load(std::memory_order_acquire)) return kNone;
            if (n >= used.load(std::memory_order_seq_cst) + slots) return kNone;
            if (next.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel,
                                           std::memory_order_relaxed))
                return n;
        }
    }

    [[nodiscard]] bool claimable() const {
        const std::size_t n = next.load(std::memory_order_seq_cst);
        return !stopped.load(std::memory_order_seq_cst) && n < count &&
               n < used.load(std::memory_order_seq_cst) + slots;
    }

    // Makes claimed item `item` on `thread` and hands it over.
    void makeItem(std::size_t item, unsigned thread) {
        const std::size_t slot = item % slots;
        try {
            (*make)(item, slot, thread);
        } catch (...) {
            faults[slot] = std::current_exception();
        }
        made[slot].made.store(1, std::memory_order_seq_cst);
        if (thread > 0 && callerSleepsOn.load(std::memory_order_seq_cst) == slot)
            made[slot].made.notify_one();
    }

    // Ends the run for the workers: none claims another item, and sleeping ones wake to leave.
    void stop() {
        stopped.store(true, std::memory_order_seq_cst);
        progress.fetch_add(1, std::memory_order_seq_cst);
        if (sleeping.load(std::memory_order_seq_cst) > 0) progress.notify_all();
    }
};

WorkerPool::WorkerPool(unsigned workers)
    : m_workers(workers), m_forSlot(workers + std::size_t{1}) {}

WorkerPool::~WorkerPool() = default;

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool(threads::threadsBeside(kMaxWorkers));
    return pool;
}

void WorkerPool::serve(Run& run, unsigned thread, threads::Spin& spin) {
    for (;;) {
        const std::size_t item = run.claim();
        if (item != kNone) {
            run.makeItem(item, thread);
            continue;
        }
        // Every slot is taken: wait for the caller to use an item. What is seen of the run is
        // read after `seen`, so that the end, which bumps `progress`, cannot pass unseen.
        const std::uint32_t seen = run.progress.load(std::memory_order_seq_cst);
        if (run.stopped.load(std::memory_order_seq_cst) ||
            run.next.load(std::memory_order_seq_cst) >= run.count)
            return;
        if (run.claimable()) continue;
        if (spin.until([&] { return run.progress.load(std::memory_order_acquire) != seen; }))
            continue;
        run.sleeping.fetch_add(1, std::memory_order_seq_cst);
        // The caller takes the count back to nothing when it wakes the sleepers.
        if (!run.claimable()) run.progress.wait(seen, std::memory_order_seq_cst);
        spin.woke();
    }
}

void WorkerPool::serial(std::size_t count, const Make& make, const Use& use,
                        std::atomic<std::size_t>* used) {
    if (used != nullptr) used->store(0, std::memory_order_relaxed);
    for (std::size_t item = 0; item < count; ++item) {
        make(item, 0, 0);
        use(item, 0);
        if (used != nullptr) used->store(item + 1, std::memory_order_relaxed);
    }
}

void WorkerPool::ordered(std::size_t count, std::size_t slots, const Make& make, const Use& use,
                         unsigned most) {
    const unsigned workers = std::min(m_workers, most);
    if (count == 0) return;
    std::unique_lock caller(m_caller, std::try_to_lock);
    // A run already going on (another thread's, or this one's from inside make or use) keeps
    // the workers; this one is made in its order on the calling thread.
    if (!caller.owns_lock()) return serial(count, make, use, nullptr);
    if (workers == 0 || count == 1) return serial(count, make, use, &m_used);
    Run run;
    run.count = count;
    run.slots = std::clamp<std::size_t>(slots, 1, count);
    run.make = &make;
    run.made = std::make_unique<SlotFlag[]>(run.slots);
    run.faults.assign(run.slots, nullptr);
    m_used.store(0, std::memory_order_relaxed);
    // The helpers join as they come free; the run ends for them (no worker claims another
    // item, and those making one finish it first) before the caller leaves it.
    threads::workWithHelpers(
        workers, [&](unsigned thread) { serve(run, thread, m_forSlot[thread]); },
        [&] {
            try {
                lead(run, use);
            } catch (...) {
                run.stop();
                throw;
            }
            run.stop();
        });
}

void WorkerPool::lead(Run& run, const Use& use) {
    for (std::size_t item = 0; item < run.count; ++item) {
        const std::size_t slot = item % run.slots;
        // The caller makes the item it needs when no thread has taken it yet, and waits for
        // one being made, which comes sooner than any it could make: making one further on
        // meanwhile leaves the workers without slots while it is made. Only when the wait is
        // long (its worker is not running) does it make others.
        std::atomic<std::uint32_t>& made = run.made[slot].made;
        bool waited = false;
        while (made.load(std::memory_order_acquire) == 0) {
            std::size_t mine = item;
            if (run.next.compare_exchange_strong(mine, item + 1, std::memory_order_acq_rel)) {
                run.makeItem(item, 0);
                continue;
            }
            if (!waited) {
                waited = true;
                if (m_forItem.until([&] { return made.load(std::memory_order_acquire) != 0; }))
                    break;
            }
            const std::size_t other = run.claim();
            if (other != kNone) {
                run.makeItem(other, 0);
                continue;
            }
            if (m_forItem.until([&] { return made.load(std::memory_order_acquire) != 0; })) break;
            run.callerSleepsOn.store(slot, std::memory_order_seq_cst);
            made.wait(0, std::memory_order_seq_cst);
            run.callerSleepsOn.store(kNone, std::memory_order_relaxed);
            m_forItem.woke();
        }
        if (run.faults[slot]) std::rethrow_exception(run.faults[slot]);
        use(item, slot);
        made.store(0, std::memory_order_relaxed);
        run.used.store(item + 1, std::memory_order_seq_cst);
        m_used.store(item + 1, std::memory_order_relaxed);
        run.progress.fetch_add(1, std::memory_order_seq_cst);
        // Slots come free one at a time. A worker asleep waiting for one is woken once half of
        // them are free, and makes several items in a row.
        // Each sleeper is woken once: a wake-up takes a while to arrive, and another call
        // meanwhile would only cost the caller a second system call.
        if (run.sleeping.load(std::memory_order_seq_cst) > 0 &&
            item + 1 + run.slots - run.next.load(std::memory_order_relaxed) >=
                (run.slots + 1) / 2 &&
            run.sleeping.exchange(0, std::memory_order_seq_cst) > 0)
            run.progress.notify_all();
    }
}

}  // namespace karvo::render
