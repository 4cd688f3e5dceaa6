// SPDX-License-Identifier: MIT
// The spin of a waiting thread: what it learns from the waits it did not span.
#include "threads/spin.h"

#include <sched.h>

#include <algorithm>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace karvo::threads {

void Spin::relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

void Spin::yield() { sched_yield(); }

void Spin::woke(std::chrono::nanoseconds waited) {
    // The least spin: one round of until()'s checks, whatever the limit says.
    constexpr std::chrono::nanoseconds kLeast{500};
    if (waited <= m_most) {
        // A spin this long would have spared the sleep: spin as long next time, and more.
        m_limit = std::min(m_most, std::max({2 * m_limit, waited + waited / 4, kLeast}));
    } else {
        m_limit = std::max(kLeast, m_limit / 2);
    }
}

}  // namespace karvo::threads
