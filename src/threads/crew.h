// SPDX-License-Identifier: MIT
// The process's helper threads for work split into independent tasks (the pieces of a long
// deflate stream, of a numeric file) and for the runs of the mesh lines that they join: kept
// asleep between jobs, never started per job, and started afresh in the child of a fork.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

namespace karvo::threads {

/// Runs `task(0)` … `task(count - 1)`, each once, on the calling thread and on up to `most` of
/// the process's helper threads, and returns when every task has run. The helpers are started
/// when a job first wants them, at most one fewer than the usable cores, and sleep between
/// jobs; those busy with another job take none of this one, and a helper that cannot be started
/// leaves the tasks to fewer threads, the caller's at the least. Tasks are taken in order of
/// their index. The first exception a task throws is thrown here once every task taken has
/// ended; the tasks not yet taken then do not run. A task may itself run tasks this way.
void forEachTask(std::size_t count, unsigned most, const std::function<void(std::size_t)>& task);

/// Runs `work` on the calling thread while up to `most` of the process's helper threads join
/// it: each helper that comes free calls `join(number)` once, with a number of its own from 1 to
/// `most`. Returns once `work` has returned and every join begun has; a helper that had not
/// come by then no longer does. `work` must see to it that every join ends, also one that
/// begins after `work` has ended; what `work` throws is thrown here, once the joins have ended.
/// With no helper free, `work` runs alone. Joins must not throw.
void workWithHelpers(unsigned most, const std::function<void(unsigned)>& join,
                     const std::function<void()>& work);

/// Tasks handed over one at a time, run as they come on up to `most` of the process's helper
/// threads, in any order: the caller waits for the one it needs next and meanwhile runs those
/// that no helper has taken. With no helper free, the caller runs them all. Tasks must not throw.
class TaskHandover {
  public:
    explicit TaskHandover(unsigned most);
    /// Drops the tasks no thread has taken and waits for those being run.
    ~TaskHandover();
    TaskHandover(const TaskHandover&) = delete;
    TaskHandover& operator=(const TaskHandover&) = delete;

    /// Hands over `task`; its number for waitFor(), counting from 0 in the order handed.
    std::size_t hand(std::function<void()> task);
    /// Returns once task `number` has run.
    void waitFor(std::size_t number);

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

/// A thread of its own for a part that works beside the caller for a whole run (the read-ahead
/// of the numeric files, the SVG stream), started with `work`; an empty thread (not joinable)
/// when it cannot be started, and the caller then does the work itself. Whether a part asks
/// for one is the budget's: threadsBeside(1) is none on one core, where the thread would only
/// take turns with the caller.
[[nodiscard]] std::thread startThread(std::function<void()> work);

/// The helper threads started so far in this process.
[[nodiscard]] unsigned helpersStarted();

}  // namespace karvo::threads
