// The helper threads: a queue of jobs under one lock, each job's tasks claimed without it.
//
// The jobs are coarse (a piece of 256 KiB to deflate, a window of a numeric file to convert:
// hundreds of microseconds or more), so a helper sleeps on a condition variable between jobs,
// and the caller, which works on its own job's tasks, waits only for the tasks its helpers
// took to end.
#include "threads/crew.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "threads/cores.h"

namespace karvo::threads {
namespace {

// One call's tasks.
struct Job {
    const std::function<void(std::size_t)>* task = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};  // the first task no thread has taken
    std::atomic<bool> failed{false};   // a task threw: no more are taken
    unsigned wanted = 0;               // helpers it may still take on, under the crew's lock
    unsigned inside = 0;               // helpers working on it, under the crew's lock
    std::exception_ptr fault;          // the first, under faultMutex
    std::mutex faultMutex;

    // Runs tasks until none is left to take.
    void work() {
        for (std::size_t i; !failed.load(std::memory_order_acquire) &&
                            (i = next.fetch_add(1, std::memory_order_acq_rel)) < count;) {
            try {
                (*task)(i);
            } catch (...) {
                const std::lock_guard lock(faultMutex);
                if (!fault) fault = std::current_exception();
                failed.store(true, std::memory_order_release);
            }
        }
    }
};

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

    void run(Job& job, unsigned most) {
        {
            std::unique_lock lock(m_mutex);
            const unsigned idle = grow(most, lock);
            job.wanted = std::min(most, idle);
            if (job.wanted > 0) m_jobs.push_back(&job);
        }
        for (unsigned i = 0; i < job.wanted; ++i) m_work.notify_one();
        job.work();
        std::unique_lock lock(m_mutex);
        // Helpers that have not come yet are not waited for.
        if (job.wanted > 0) {
            job.wanted = 0;
            m_jobs.erase(std::find(m_jobs.begin(), m_jobs.end(), &job));
        }
        m_left.wait(lock, [&] { return job.inside == 0; });
    }

    unsigned started() {
        const std::lock_guard lock(m_mutex);
        return static_cast<unsigned>(m_threads.size());
    }

  private:
    Crew() = default;

    // Starts helpers up to `most` idle ones, within the budget; the idle ones there are then.
    unsigned grow(unsigned most, std::unique_lock<std::mutex>& lock) {
        const unsigned budget = threadsBeside(~0u);
        while (m_idle < most && m_threads.size() < budget) {
            try {
                m_threads.emplace_back([this] { serve(); });
            } catch (const std::system_error&) {
                break;  // fewer helpers: the tasks are the same
            } catch (const std::bad_alloc&) {
                break;
            }
            ++m_idle;
        }
        (void)lock;
        return m_idle;
    }

    void serve() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
            if (m_stop) return;
            Job& job = *m_jobs.front();
            if (--job.wanted == 0) m_jobs.pop_front();
            ++job.inside;
            --m_idle;
            lock.unlock();
            job.work();
            lock.lock();
            ++m_idle;
            if (--job.inside == 0) m_left.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work, m_left;
    std::deque<Job*> m_jobs;  // jobs that may take on helpers, oldest first
    unsigned m_idle = 0;      // helpers started and not working on a job
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}  // namespace

void forEachTask(std::size_t count, unsigned most, const std::function<void(std::size_t)>& task) {
    if (count == 0) return;
    Job job;
    job.task = &task;
    job.count = count;
    const unsigned helpers = static_cast<unsigned>(std::min<std::size_t>(most, count - 1));
    if (helpers == 0)
        job.work();
    else
        Crew::the().run(job, helpers);
    if (job.fault) std::rethrow_exception(job.fault);
}

unsigned helpersStarted() { return Crew::the().started(); }

}  // namespace karvo::threads
