// SPDX-License-Identifier: MIT
// The helper threads: every task run once, on the caller and helpers kept between jobs, faults
// carried to the caller, nested jobs and jobs from several threads at once; tasks handed over
// one at a time.
#include "threads/crew.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/child_exit.h"
#include "threads/cores.h"

namespace karvo::threads {
namespace {

TEST(Crew, EveryTaskRunsOnceWhateverTheHelpers) {
    struct Case {
        std::size_t count;
        unsigned most;
    };
    for (const Case c :
         {Case{0, 4}, Case{1, 4}, Case{2, 0}, Case{7, 1}, Case{1000, 3}, Case{64, 100}}) {
        SCOPED_TRACE(testing::Message() << c.count << " tasks, at most " << c.most);
        std::vector<std::atomic<int>> runs(c.count);
        forEachTask(c.count, c.most, [&](std::size_t i) { runs[i].fetch_add(1); });
        for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
    }
}

TEST(Crew, HelpersAreKeptBetweenJobsAndBoundedByTheCores) {
    const std::thread::id caller = std::this_thread::get_id();
    const auto job = [&] {
        std::mutex mutex;
        std::set<std::thread::id> threads;
        forEachTask(200, 3, [&](std::size_t) {
            // Long enough that a sleeping helper wakes while tasks are left.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            const std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        EXPECT_LE(threads.size(), 4u);
        return threads;
    };
    job();
    const unsigned started = helpersStarted();
    EXPECT_LE(started, threadsBeside(~0u));
    int shared = 0, callerWorked = 0;
    for (int i = 0; i < 20; ++i) {
        const auto threads = job();
        shared += threads.size() > 1 ? 1 : 0;
        callerWorked += threads.count(caller) == 1 ? 1 : 0;
    }
    EXPECT_EQ(helpersStarted(), started) << "no thread started per job";
    EXPECT_GT(callerWorked, 0);
    if (usableCores() > 1)
        EXPECT_GT(shared, 0) << "helpers take tasks beside the caller";
    else
        EXPECT_EQ(started, 0u);
}

TEST(Crew, AFaultReachesTheCallerAfterTheTasksTakenEnd) {
    std::atomic<int> running{0}, ran{0};
    EXPECT_THROW(forEachTask(100, 3,
                             [&](std::size_t i) {
                                 running.fetch_add(1);
                                 ran.fetch_add(1);
                                 if (i == 5) throw std::runtime_error("piece 5");
                                 std::this_thread::sleep_for(std::chrono::microseconds(100));
                                 running.fetch_sub(1);
                             }),
                 std::runtime_error);
    // The throwing task left `running` one up; every other one taken had ended.
    EXPECT_EQ(running.load(), 1);
    EXPECT_LT(ran.load(), 100) << "tasks not yet taken do not run";
}

TEST(Crew, NestedJobsAndJobsFromSeveralThreadsAllFinish) {
    std::atomic<int> inner{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            forEachTask(8, 3, [&](std::size_t) {
                forEachTask(16, 3, [&](std::size_t) { inner.fetch_add(1); });
            });
        });
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(inner.load(), 4 * 8 * 16);
}

using test::exitOf;

// Runs a work with helpers joining until `joined` have come (or `patience` has passed), then
// ends it; the numbers the joins were given, in order of arrival.
std::vector<unsigned> joinedNumbers(unsigned most, unsigned joined,
                                    std::chrono::milliseconds patience) {
    std::mutex mutex;
    std::vector<unsigned> numbers;
    std::atomic<bool> over{false};
    workWithHelpers(
        most,
        [&](unsigned number) {
            {
                const std::lock_guard lock(mutex);
                numbers.push_back(number);
            }
            while (!over.load()) std::this_thread::sleep_for(std::chrono::microseconds(50));
        },
        [&] {
            const auto end = std::chrono::steady_clock::now() + patience;
            for (;;) {
                {
                    const std::lock_guard lock(mutex);
                    if (numbers.size() >= joined) break;
                }
                if (std::chrono::steady_clock::now() > end) break;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            over.store(true);
        });
    return numbers;
}

TEST(Crew, HelpersJoinAWorkOnceEachWithNumbersOfTheirOwn) {
    for (const unsigned most : {0u, 1u, 3u}) {
        SCOPED_TRACE(testing::Message() << "at most " << most << " helpers");
        // As many as may come: the helpers are within one fewer than the cores.
        const unsigned possible = std::min(most, threadsBeside(~0u));
        const std::vector<unsigned> numbers =
            joinedNumbers(most, possible, std::chrono::milliseconds(2000));
        EXPECT_EQ(numbers.size(), possible);
        const std::set<unsigned> distinct(numbers.begin(), numbers.end());
        EXPECT_EQ(distinct.size(), numbers.size());
        for (const unsigned n : numbers) {
            EXPECT_GE(n, 1u);
            EXPECT_LE(n, most);
        }
    }
    // A work that ends before a helper could come leaves none joining afterwards.
    std::atomic<int> late{0};
    const auto counted = [&](unsigned) { late.fetch_add(1); };
    workWithHelpers(3, counted, [] {});
    const int afterwards = late.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(late.load(), afterwards);
}

TEST(Crew, WhatAWorkThrowsComesOnceItsJoinsHaveEnded) {
    std::atomic<bool> over{false};
    std::atomic<int> inside{0};
    std::atomic<int> came{0};
    try {
        workWithHelpers(
            2,
            [&](unsigned) {
                inside.fetch_add(1);
                came.fetch_add(1);
                while (!over.load()) std::this_thread::sleep_for(std::chrono::microseconds(50));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                inside.fetch_sub(1);
            },
            [&] {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                while (threadsBeside(1) > 0 && came.load() == 0 &&
                       std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                over.store(true);
                throw std::runtime_error("work failed");
            });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "work failed");
        EXPECT_EQ(inside.load(), 0);
    }
}

TEST(Crew, TheChildOfAForkStartsHelpersOfItsOwnAndEnds) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer starts no thread in the child of a process with threads";
#elif defined(__SANITIZE_ADDRESS__)
    // Seen: the child waits for ever in the sanitizer's allocator
    // (SizeClassAllocator64::GetFromAllocator), whose lock a thread of the parent held at the
    // fork; glibc's own allocator takes its locks around a fork, this one does not.
    GTEST_SKIP() << "AddressSanitizer's allocator is not fork-safe in a process with threads";
#endif
    struct Case {
        const char* name;
        bool busy;  // the helpers are working on another thread's job at the fork
    };
    const Case cases[] = {{"helpers asleep", false}, {"helpers busy", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Helpers started, as in a process that drew a page before it forked.
        forEachTask(64, 3, [](std::size_t) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        });
        std::atomic<bool> working{false};
        std::thread other;
        if (c.busy) {
            other = std::thread([&] {
                forEachTask(400, 3, [&](std::size_t) {
                    working.store(true);
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                });
            });
            while (!working.load()) std::this_thread::yield();
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Only the forking thread goes on in the child: it has no helper until a job
            // wants one, and then starts its own.
            const bool forgot = helpersStarted() == 0;
            std::atomic<int> ran{0};
            std::mutex mutex;
            std::set<std::thread::id> threads;
            forEachTask(200, 3, [&](std::size_t) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                ran.fetch_add(1);
                const std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            });
            {
                TaskHandover handover(2);
                for (int i = 0; i < 10; ++i) handover.hand([&] { ran.fetch_add(1); });
                handover.waitFor(9);
            }
            const bool multi = usableCores() > 1;
            const bool helped = !multi || threads.size() > 1;
            const bool joined =
                joinedNumbers(1, multi ? 1 : 0, std::chrono::milliseconds(5000)).size() ==
                (multi ? 1u : 0u);
            // exit, not _exit: the helpers are stopped at the end as in any process.
            std::exit(forgot && ran.load() == 210 && helped && joined ? 0 : 1);
        }
        if (other.joinable()) other.join();
        EXPECT_EQ(exitOf(child), 0) << "-1: killed, or it did not end within 20 s";
    }
}

TEST(TaskHandover, HandedTasksRunOnceAndAreWaitedForInAnyOrder) {
    for (const unsigned most : {0u, 1u, 3u}) {
        SCOPED_TRACE(testing::Message() << "at most " << most << " helpers");
        std::vector<std::atomic<int>> runs(40);
        TaskHandover handover(most);
        std::vector<std::size_t> numbers;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            numbers.push_back(handover.hand([&runs, i] {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                runs[i].fetch_add(1);
            }));
            EXPECT_EQ(numbers.back(), i);
            // Waited for as the PNG writer does: a few behind the one handed last.
            if (i >= 4) {
                handover.waitFor(numbers[i - 4]);
                EXPECT_EQ(runs[i - 4].load(), 1);
            }
        }
        for (std::size_t i = runs.size(); i-- > 0;) handover.waitFor(numbers[i]);
        for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << i;
    }
}

TEST(TaskHandover, AnEndedHandoverDropsWhatWasNotTakenAndLeavesNothingRunning) {
    std::atomic<int> running{0}, ran{0};
    {
        TaskHandover handover(1);
        for (int i = 0; i < 200; ++i)
            handover.hand([&] {
                running.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                ran.fetch_add(1);
                running.fetch_sub(1);
            });
        handover.waitFor(0);
    }
    EXPECT_EQ(running.load(), 0);
    const int ended = ran.load();
    EXPECT_LT(ended, 200) << "tasks left waiting were dropped";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ran.load(), ended) << "no task runs after the end";
}

}  // namespace
}  // namespace karvo::threads
