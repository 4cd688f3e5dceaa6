// SPDX-License-Identifier: MIT
// Running out of memory as a failure the programs report, never a signal: small thread stacks,
// a reserve that the teardown of a failed run lives on, and what is left of a limited address
// space.
#pragma once

#include <cstddef>
#include <optional>

namespace karvo::model {

/// Sets the process up for running short of memory, once, at the start of each program,
/// before any thread: threads started afterwards get stacks of kThreadStackBytes, and an
/// address-space reserve is set aside that the first failed allocation of the program's own
/// code gives back before it throws std::bad_alloc, so that the destructors and the message
/// that follow have room.
void prepareForMemoryShortage();

/// Sets a new reserve aside after one was given back (a window program after a failed run);
/// nothing when one is held.
void renewMemoryReserve();

/// The stack of every thread the programs start: their threads draw, convert and deflate
/// without deep calls, and a process of twenty threads keeps 20 MiB of address space for them
/// instead of the 160 MiB of the system's default.
inline constexpr std::size_t kThreadStackBytes = std::size_t{1} << 20;

/// The address space the reserve holds.
inline constexpr std::size_t kMemoryReserveBytes = std::size_t{16} << 20;

/// The bytes of address space this process may still map under its limit (RLIMIT_AS); none
/// when it has no such limit.
[[nodiscard]] std::optional<std::size_t> addressSpaceLeft();

}  // namespace karvo::model
