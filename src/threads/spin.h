// SPDX-License-Identifier: MIT
// How long a waiting thread spins before it sleeps: at most what a sleep and its wake-up cost,
// less where the thread's recent waits showed that the spin would not have paid.
#pragma once

#include <chrono>

namespace karvo::threads {

/// The longest a waiting thread spins before it sleeps: about what sleeping and being woken
/// cost. Measured on the 15-core virtual machines this was built on (docs/benchmarks.md): a
/// futex wake-up arrives 4 µs after the call at the median and 22 µs at the 90th percentile
/// under load, and a sleep and its wake-up cost the two threads about 15 µs of processor time.
/// A longer spin costs more processor time than the sleep it spares: the page runs took the
/// same wall time with spins of at most 15 and 50 µs, and less processor time with 15.
inline constexpr std::chrono::microseconds kSpinMost{15};

/// The spin of one thread at one place where it waits (not shared between threads): spin with
/// until(); when that gives up, sleep, and tell woke() when awake. A wait that the spin would
/// have spanned had it been longer (within the most) lengthens the spin; one that went on long
/// past the most halves it, so that a thread whose spins mostly end in sleep spins little.
class Spin {
  public:
    /// A spin of at most `most`, starting at the most.
    explicit Spin(std::chrono::nanoseconds most = kSpinMost) : m_most(most), m_limit(most) {}

    /// Spins until `ready()` or the current limit has passed since the call; true when ready.
    /// Lets other threads run now and then: the one waited for may wait for this core.
    template <class Ready>
    bool until(const Ready& ready);

    /// After until() gave up and the thread slept: learns from the wait from until()'s start.
    void woke() { woke(Clock::now() - m_start); }
    /// Learns from a wait of `waited` (spin and sleep) that the spin did not span.
    void woke(std::chrono::nanoseconds waited);

    /// How long until() spins now.
    [[nodiscard]] std::chrono::nanoseconds limit() const { return m_limit; }

  private:
    using Clock = std::chrono::steady_clock;
    static void relax();
    static void yield();

    std::chrono::nanoseconds m_most;
    std::chrono::nanoseconds m_limit;
    Clock::time_point m_start{};
};

template <class Ready>
bool Spin::until(const Ready& ready) {
    // Often enough to let a thread that waits for this core run before the spin ends.
    constexpr std::chrono::microseconds kYieldEvery{20};
    m_start = Clock::now();
    const auto end = m_start + m_limit;
    auto yieldAt = m_start + kYieldEvery;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
            relax();
        }
        const auto now = Clock::now();
        if (now >= end) return ready();
        if (now >= yieldAt) {
            yield();
            yieldAt = now + kYieldEvery;
        }
    }
}

}  // namespace karvo::threads
