// The process's helper threads for work split into independent tasks (the pieces of a long
// deflate stream, of a numeric file): kept asleep between jobs, never started per job.
#pragma once

#include <cstddef>
#include <functional>

namespace karvo::threads {

/// Runs `task(0)` … `task(count - 1)`, each once, on the calling thread and on up to `most` of
/// the process's helper threads, and returns when every task has run. The helpers are started
/// when a job first wants them, at most one fewer than the usable cores, and sleep between
/// jobs; those busy with another job take none of this one, and a helper that cannot be started
/// leaves the tasks to fewer threads, the caller's at the least. Tasks are taken in order of
/// their index. The first exception a task throws is thrown here once every task taken has
/// ended; the tasks not yet taken then do not run. A task may itself run tasks this way.
void forEachTask(std::size_t count, unsigned most, const std::function<void(std::size_t)>& task);

/// The helper threads started so far in this process.
[[nodiscard]] unsigned helpersStarted();

}  // namespace karvo::threads
