// SPDX-License-Identifier: MIT
// The helper threads: the jobs that may take on helpers in one queue under one lock.
//
// The tasks are coarse (a piece of 256 KiB to deflate, a window of a numeric file to convert:
// hundreds of microseconds or more), so a helper sleeps on a condition variable between them,
// and a caller, which works on its own tasks too, waits only for the tasks its helpers took.
#include "threads/crew.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "threads/cores.h"

namespace karvo::threads {

// What helpers take tasks from: a call's tasks by index, or the tasks of a handover.
struct HelperSource {
    HelperSource() = default;
    HelperSource(const HelperSource&) = delete;
    HelperSource& operator=(const HelperSource&) = delete;
    virtual ~HelperSource() = default;
    // Runs one task waiting, with `lock` (the crew's) let go meanwhile; false, still locked,
    // when none is waiting.
    virtual bool runOne(std::unique_lock<std::mutex>& lock) = 0;
    unsigned wanted = 0;  // helpers it may still take on, under the crew's lock
    unsigned inside = 0;  // helpers working on it, under the crew's lock
};

namespace {

// One call's tasks.
struct Job final : HelperSource {
    const std::function<void(std::size_t)>* task = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};  // the first task no thread has taken
    std::atomic<bool> failed{false};   // a task threw: no more are taken
    std::exception_ptr fault;          // the first, under faultMutex
    std::mutex faultMutex;

    bool claimAndRun() {
        if (failed.load(std::memory_order_acquire)) return false;
        const std::size_t i = next.fetch_add(1, std::memory_order_acq_rel);
        if (i >= count) return false;
        try {
            (*task)(i);
        } catch (...) {
            const std::lock_guard lock(faultMutex);
            if (!fault) fault = std::current_exception();
            failed.store(true, std::memory_order_release);
        }
        return true;
    }

    bool runOne(std::unique_lock<std::mutex>& lock) override {
        if (failed.load(std::memory_order_acquire) || next.load(std::memory_order_acquire) >= count)
            return false;
        lock.unlock();
        claimAndRun();
        lock.lock();
        return true;
    }
};

}  // namespace

class Crew {
  public:
    static Crew& the() {
        static Crew crew;
        return crew;
    }

    ~Crew() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_all();
        for (std::thread& thread : m_threads) thread.join();
    }
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    std::mutex& mutex() { return m_mutex; }

    // Lets `source` take on `helpers` more (under the lock): as many as are idle or can be
    // started within the budget. Returns how many to wake with wake(), once the lock is let
    // go: a helper woken while the lock is held would only wait for it.
    [[nodiscard]] unsigned recruit(HelperSource& source, unsigned helpers,
                                   std::unique_lock<std::mutex>& lock) {
        const unsigned budget = threadsBeside(~0u);
        unsigned free = m_idle - std::min(m_idle, m_wanted);
        while (free < helpers && m_threads.size() < budget) {
            try {
                m_threads.emplace_back([this] { serve(); });
            } catch (const std::system_error&) {
                break;  // fewer helpers: the tasks are the same
            } catch (const std::bad_alloc&) {
                break;
            }
            ++m_idle;
            ++free;
        }
        (void)lock;
        const unsigned taken = std::min(helpers, free);
        if (taken == 0) return 0;
        if (source.wanted == 0) m_sources.push_back(&source);
        source.wanted += taken;
        m_wanted += taken;
        return taken;
    }

    // Wakes `helpers` of those asleep, without the lock.
    void wake(unsigned helpers) {
        for (unsigned i = 0; i < helpers; ++i) m_work.notify_one();
    }

    // Takes `source` out of the queue and waits for its helpers to leave (under the lock).
    void release(HelperSource& source, std::unique_lock<std::mutex>& lock) {
        if (source.wanted > 0) {
            m_wanted -= source.wanted;
            source.wanted = 0;
            m_sources.erase(std::find(m_sources.begin(), m_sources.end(), &source));
        }
        m_left.wait(lock, [&] { return source.inside == 0; });
    }

    void run(Job& job, unsigned most) {
        unsigned woken = 0;
        {
            std::unique_lock lock(m_mutex);
            woken = recruit(job, most, lock);
        }
        wake(woken);
        while (job.claimAndRun()) {
        }
        std::unique_lock lock(m_mutex);
        release(job, lock);
    }

    unsigned started() {
        const std::lock_guard lock(m_mutex);
        return static_cast<unsigned>(m_threads.size());
    }

  private:
    Crew() {
        pthread_atfork(nullptr, nullptr, [] { the().forgetAfterFork(); });
    }

    // In the child of a fork only the forking thread goes on: the helpers, and whatever they
    // held, are not there. The child starts its own when a job wants them. The handles of the
    // helpers that are gone are put away, never joined, detached or destroyed: any of those on
    // a thread of the parent is undefined in the child, whose next threads may be given the
    // same descriptors.
    void forgetAfterFork() {
        new (&m_mutex) std::mutex;
        new (&m_work) std::condition_variable;
        new (&m_left) std::condition_variable;
        static auto* const gone = new std::vector<std::vector<std::thread>>;
        gone->push_back(std::move(m_threads));
        m_threads.clear();  // empty once moved from: destroys nothing
        m_sources.clear();
        m_idle = 0;
        m_wanted = 0;
    }

    void serve() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [&] { return m_stop || !m_sources.empty(); });
            if (m_stop) return;
            HelperSource& source = *m_sources.front();
            if (--source.wanted == 0) m_sources.pop_front();
            --m_wanted;
            ++source.inside;
            --m_idle;
            while (source.runOne(lock)) {
            }
            ++m_idle;
            if (--source.inside == 0) m_left.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work, m_left;
    std::deque<HelperSource*> m_sources;  // sources that may take on helpers, oldest first
    unsigned m_idle = 0;                  // helpers started and not working on a source
    unsigned m_wanted = 0;                // helpers the sources may still take on
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

void forEachTask(std::size_t count, unsigned most, const std::function<void(std::size_t)>& task) {
    if (count == 0) return;
    Job job;
    job.task = &task;
    job.count = count;
    const unsigned helpers = static_cast<unsigned>(std::min<std::size_t>(most, count - 1));
    if (helpers == 0) {
        while (job.claimAndRun()) {
        }
    } else {
        Crew::the().run(job, helpers);
    }
    if (job.fault) std::rethrow_exception(job.fault);
}

namespace {

// One call of workWithHelpers: the helpers that come call its join once each.
struct Joining final : HelperSource {
    const std::function<void(unsigned)>* join = nullptr;
    unsigned joined = 0;  // helpers that came, under the crew's lock
    bool over = false;    // the work has ended: no helper joins any more, under the crew's lock

    bool runOne(std::unique_lock<std::mutex>& lock) override {
        if (over) return false;
        const unsigned number = ++joined;
        lock.unlock();
        (*join)(number);
        lock.lock();
        return false;
    }
};

}  // namespace

void workWithHelpers(unsigned most, const std::function<void(unsigned)>& join,
                     const std::function<void()>& work) {
    if (most == 0) return work();
    Crew& crew = Crew::the();
    Joining joining;
    joining.join = &join;
    unsigned woken = 0;
    {
        std::unique_lock lock(crew.mutex());
        woken = crew.recruit(joining, most, lock);
    }
    crew.wake(woken);
    const auto end = [&] {
        std::unique_lock lock(crew.mutex());
        joining.over = true;
        crew.release(joining, lock);
    };
    try {
        work();
    } catch (...) {
        end();
        throw;
    }
    end();
}

unsigned helpersStarted() { return Crew::the().started(); }

std::thread startThread(std::function<void()> work) {
    try {
        return std::thread(std::move(work));
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return {};
}

// The handed tasks waiting, and which have run, under the crew's lock.
struct TaskHandover::State final : HelperSource {
    unsigned most = 0;
    std::deque<std::pair<std::size_t, std::function<void()>>> waiting;
    std::vector<bool> done;
    std::condition_variable ran;

    // Runs the first task waiting, with `lock` let go meanwhile.
    void runFirst(std::unique_lock<std::mutex>& lock) {
        auto [number, task] = std::move(waiting.front());
        waiting.pop_front();
        lock.unlock();
        task();
        lock.lock();
        done[number] = true;
        ran.notify_all();
    }

    bool runOne(std::unique_lock<std::mutex>& lock) override {
        if (waiting.empty()) return false;
        runFirst(lock);
        return true;
    }
};

TaskHandover::TaskHandover(unsigned most) : m_state(std::make_unique<State>()) {
    m_state->most = most;
}

TaskHandover::~TaskHandover() {
    Crew& crew = Crew::the();
    std::unique_lock lock(crew.mutex());
    m_state->waiting.clear();
    crew.release(*m_state, lock);
}

std::size_t TaskHandover::hand(std::function<void()> task) {
    Crew& crew = Crew::the();
    std::unique_lock lock(crew.mutex());
    const std::size_t number = m_state->done.size();
    m_state->done.push_back(false);
    m_state->waiting.emplace_back(number, std::move(task));
    const unsigned coming = m_state->inside + m_state->wanted;
    const unsigned woken = coming < m_state->most && coming < m_state->waiting.size()
                               ? crew.recruit(*m_state, 1, lock)
                               : 0;
    lock.unlock();
    crew.wake(woken);
    return number;
}

void TaskHandover::waitFor(std::size_t number) {
    std::unique_lock lock(Crew::the().mutex());
    while (!m_state->done.at(number)) {
        if (!m_state->waiting.empty())
            m_state->runFirst(lock);
        else
            m_state->ran.wait(lock);
    }
}

}  // namespace karvo::threads
