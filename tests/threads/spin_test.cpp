// SPDX-License-Identifier: MIT
// A waiting thread's spin: shorter where its waits outlast it, longer where a longer spin
// would have spared the sleep, never beyond its most.
#include "threads/spin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace karvo::threads {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(Spin, WaitsThatOutlastTheSpinShortenItAndShortOnesBringItBack) {
    Spin spin(microseconds(50));
    EXPECT_EQ(spin.limit(), microseconds(50));
    // The waits between the runs of a page: each far longer than any spin.
    for (int i = 0; i < 6; ++i) spin.woke(milliseconds(3));
    const auto shortened = spin.limit();
    EXPECT_LT(shortened, microseconds(2));
    EXPECT_GT(shortened, microseconds(0));
    // More of them keep it there: it never reaches nothing.
    for (int i = 0; i < 20; ++i) spin.woke(milliseconds(3));
    EXPECT_GT(spin.limit(), microseconds(0));
    // A wait of 30 µs would have been spanned by a spin of 30 µs: the next spin covers it.
    spin.woke(microseconds(30));
    EXPECT_GE(spin.limit(), microseconds(30));
    EXPECT_LE(spin.limit(), microseconds(50));
    // Short waits again and again never take it past its most.
    for (int i = 0; i < 10; ++i) spin.woke(microseconds(45));
    EXPECT_EQ(spin.limit(), microseconds(50));
}

TEST(Spin, MixedWaitsSettleWhereTheShortOnesAreSpanned) {
    // Most waits short, one in four long: the spin stays long enough for the short ones.
    Spin spin(microseconds(50));
    for (int i = 0; i < 40; ++i) spin.woke(i % 4 == 3 ? milliseconds(2) : microseconds(20));
    spin.woke(microseconds(20));
    EXPECT_GE(spin.limit(), microseconds(20));
}

TEST(Spin, UntilSeesReadinessAndGivesUpWhenNothingComes) {
    Spin spin(microseconds(50));
    int asked = 0;
    EXPECT_TRUE(spin.until([&] { return ++asked == 3; }));
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(spin.until([] { return false; }));

    // Another thread's store ends a spin that lasts long enough for it.
    Spin patient(milliseconds(200));
    std::atomic<bool> set{false};
    std::thread setter([&] { set.store(true); });
    EXPECT_TRUE(patient.until([&] { return set.load(); }));
    setter.join();
}

}  // namespace
}  // namespace karvo::threads
