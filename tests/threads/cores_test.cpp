// SPDX-License-Identifier: MIT
// The thread budget follows the cores the process is held to.
#include "threads/cores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <vector>

namespace karvo::threads {
namespace {

// Holds the calling thread to the first `count` processors it may use, and gives the old set
// back at the end.
class HeldToCores {
  public:
    explicit HeldToCores(int count) {
        CPU_ZERO(&m_old);
        m_held = sched_getaffinity(0, sizeof m_old, &m_old) == 0 && CPU_COUNT(&m_old) >= count;
        if (!m_held) return;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (!CPU_ISSET(cpu, &m_old)) continue;
            CPU_SET(cpu, &set);
            ++taken;
        }
        m_held = sched_setaffinity(0, sizeof set, &set) == 0;
    }
    ~HeldToCores() { sched_setaffinity(0, sizeof m_old, &m_old); }
    HeldToCores(const HeldToCores&) = delete;
    HeldToCores& operator=(const HeldToCores&) = delete;
    [[nodiscard]] bool held() const { return m_held; }

  private:
    cpu_set_t m_old;
    bool m_held = false;
};

TEST(Cores, TheBudgetFollowsTheCoresTheProcessIsHeldTo) {
    const unsigned all = usableCores();
    ASSERT_GE(all, 1u);
    {
        HeldToCores one(1);
        ASSERT_TRUE(one.held());
        EXPECT_EQ(usableCores(), 1u);
        // On one core nothing starts beside the caller, whatever a part's most.
        for (const unsigned most : {0u, kMeshWorkers, kPdfDeflaters, kNumericReaders})
            EXPECT_EQ(threadsBeside(most), 0u) << most;
    }
    EXPECT_EQ(usableCores(), all);
    HeldToCores two(2);
    if (!two.held() || usableCores() < 2) GTEST_SKIP() << "fewer than two cores to hold to";
    EXPECT_EQ(usableCores(), 2u);
    struct Case {
        unsigned most, beside;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {kMeshWorkers, 1}, {kNumericReaders, 1}};
    for (const Case& c : cases) EXPECT_EQ(threadsBeside(c.most), c.beside) << c.most;
}

}  // namespace
}  // namespace karvo::threads
