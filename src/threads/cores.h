// SPDX-License-Identifier: MIT
// The program's thread budget: how many cores the process may use, and how many threads each
// part that works beside the caller may start. The one home of that rule.
#pragma once

namespace karvo::threads {

/// The cores this process may use now: the processors of its CPU affinity, at most as many as
/// its control group's processor quota grants (cgroup v2 cpu.max, v1's CFS quota), at least 1.
/// The affinity is read at every call (a process may be held to fewer cores while it runs);
/// the quota once.
[[nodiscard]] unsigned usableCores();

/// How many threads a part may start beside the calling thread, which works too: one fewer
/// than the usable cores (none on one core), at most `most`.
[[nodiscard]] unsigned threadsBeside(unsigned most);

/// The most threads beside the caller, per part: beyond these the caller is what the work waits
/// for, and more threads only cost their start, their memory and their wake-ups.
inline constexpr unsigned kMeshWorkers = 3;       ///< the mesh lines worked out ahead of drawing
inline constexpr unsigned kPngDeflaters = 3;      ///< a large PNG's pieces of rows
inline constexpr unsigned kPdfDeflaters = 7;      ///< a long PDF stream's pieces
inline constexpr unsigned kNumericReaders = ~0u;  ///< a numeric file's pieces: every core

}  // namespace karvo::threads
