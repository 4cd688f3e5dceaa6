// Worker threads for ordered runs of independent items.
#include "render/worker_pool.h"

#include <sched.h>

#include <algorithm>

namespace karvo::render {

// One ordered run, shared by the caller and the workers under the pool's mutex.
struct WorkerPool::Run {
    std::size_t count = 0;
    std::size_t slots = 1;
    const Make* make = nullptr;
    std::size_t next = 0;  // the first item no thread has claimed
    std::size_t used = 0;  // the items used so far
    std::vector<char> made;
    std::vector<std::exception_ptr> faults;
    bool stopped = false;
    unsigned inside = 0;   // workers taking part
    unsigned waiting = 0;  // workers waiting for a slot to come free

    [[nodiscard]] bool claimable() const { return !stopped && next < count && next < used + slots; }
};

WorkerPool::WorkerPool(unsigned workers) {
    m_threads.reserve(workers);
    for (unsigned t = 1; t <= workers; ++t) m_threads.emplace_back([this, t] { work(t); });
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

unsigned WorkerPool::usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool(std::min(kMaxWorkers, usableCores() - 1));
    return pool;
}

void WorkerPool::makeItem(Run& run, std::size_t item, unsigned thread,
                          std::unique_lock<std::mutex>& lock) {
    const std::size_t slot = item % run.slots;
    lock.unlock();
    std::exception_ptr fault;
    try {
        (*run.make)(item, slot, thread);
    } catch (...) {
        fault = std::current_exception();
    }
    lock.lock();
    run.made[slot] = 1;
    run.faults[slot] = fault;
    if (thread > 0) m_made.notify_one();
}

void WorkerPool::work(unsigned thread) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [&] { return m_stop || (m_run != nullptr && m_run->claimable()); });
        if (m_stop) return;
        Run& run = *m_run;
        ++run.inside;
        while (!run.stopped && run.next < run.count) {
            if (!run.claimable()) {
                ++run.waiting;
                m_work.wait(lock);
                --run.waiting;
                continue;
            }
            makeItem(run, run.next++, thread, lock);
        }
        --run.inside;
        m_made.notify_one();
    }
}

void WorkerPool::serial(std::size_t count, const Make& make, const Use& use) {
    for (std::size_t item = 0; item < count; ++item) {
        make(item, 0, 0);
        use(item, 0);
    }
}

void WorkerPool::ordered(std::size_t count, std::size_t slots, const Make& make, const Use& use) {
    if (count == 0) return;
    std::unique_lock caller(m_caller, std::try_to_lock);
    // A run already going on (another thread's, or this one's from inside make or use) keeps
    // the workers; this one is made in its order on the calling thread.
    if (!caller.owns_lock() || m_threads.empty() || count == 1) return serial(count, make, use);
    Run run;
    run.count = count;
    run.slots = std::clamp<std::size_t>(slots, 1, count);
    run.make = &make;
    run.made.assign(run.slots, 0);
    run.faults.assign(run.slots, nullptr);
    std::unique_lock lock(m_mutex);
    m_run = &run;
    m_work.notify_all();
    // Ends the run: no worker claims another item, and those making one finish it first.
    const auto finish = [&] {
        run.stopped = true;
        m_work.notify_all();
        m_made.wait(lock, [&] { return run.inside == 0; });
        m_run = nullptr;
    };
    for (std::size_t item = 0; item < count; ++item) {
        const std::size_t slot = item % run.slots;
        // While the next item is being made, the caller makes others rather than wait.
        while (run.made[slot] == 0) {
            if (run.claimable())
                makeItem(run, run.next++, 0, lock);
            else
                m_made.wait(lock);
        }
        if (run.faults[slot]) {
            const std::exception_ptr fault = run.faults[slot];
            finish();
            std::rethrow_exception(fault);
        }
        lock.unlock();
        try {
            use(item, slot);
        } catch (...) {
            lock.lock();
            finish();
            throw;
        }
        lock.lock();
        run.made[slot] = 0;
        run.used = item + 1;
        // Slots come free one at a time. A worker waiting for one is woken once half of them are
        // free, and makes several items in a row: a wake-up per item was 5 % of the drawing
        // thread's time on the PDF page, where the drawing is slower than the workers. The
        // caller never waits for a sleeping worker: it makes the next item itself.
        if (run.waiting > 0 && run.used + run.slots - run.next >= (run.slots + 1) / 2)
            m_work.notify_one();
    }
    finish();
}

}  // namespace karvo::render
