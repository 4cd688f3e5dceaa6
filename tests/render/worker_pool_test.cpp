// SPDX-License-Identifier: MIT
// The worker pool's ordered runs: every item made once and used in order, on any number of
// workers; faults of a make or a use end the run where the serial loop would; a child of a fork
// has workers of its own.
#include "render/worker_pool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/child_exit.h"
#include "threads/cores.h"

namespace karvo::render {
namespace {

// Some work, so that a make still running when a run returns would be seen.
void busy() {
    volatile int sink = 0;
    for (int i = 0; i < 20000; ++i) sink = sink + i;
}

// What one run did: the items used in their order, how often each was made, and whether a
// use ever saw a slot that did not hold its own item.
struct RunLog {
    std::vector<std::size_t> used;
    std::vector<std::atomic<int>> made;
    bool wrongSlot = false;
    explicit RunLog(std::size_t count) : made(count) {}
};

void runInOrder(WorkerPool& pool, std::size_t count, std::size_t slots, RunLog& log) {
    std::vector<std::size_t> held(std::max<std::size_t>(slots, 1), SIZE_MAX);
    pool.ordered(
        count, slots,
        [&](std::size_t item, std::size_t slot, unsigned) {
            ++log.made[item];
            held[slot] = item;
        },
        [&](std::size_t item, std::size_t slot) {
            if (held[slot] != item) log.wrongSlot = true;
            log.used.push_back(item);
        });
}

TEST(WorkerPool, UsesEveryItemOnceInOrderOnAnyNumberOfWorkers) {
    struct Case {
        unsigned workers;
        std::size_t count;
        std::size_t slots;
    };
    const Case cases[] = {
        {0, 0, 4},  {0, 1, 4},   {0, 40, 4},  {1, 1, 1},     {1, 2, 1},   {1, 40, 2},
        {3, 3, 64}, {3, 500, 1}, {3, 500, 7}, {7, 1000, 32}, {7, 5, 100}, {7, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.workers << " workers, " << c.count << " items, " << c.slots << " slots");
        WorkerPool pool(c.workers);
        EXPECT_EQ(pool.workers(), c.workers);
        // Twice on the same pool: a run leaves the workers ready for the next.
        for (int round = 0; round < 2; ++round) {
            RunLog log(c.count);
            runInOrder(pool, c.count, c.slots, log);
            ASSERT_EQ(log.used.size(), c.count);
            for (std::size_t i = 0; i < c.count; ++i) {
                EXPECT_EQ(log.used[i], i);
                EXPECT_EQ(log.made[i].load(), 1) << "item " << i;
            }
            EXPECT_FALSE(log.wrongSlot);
        }
    }
}

TEST(WorkerPool, ThreadsThatWentToSleepWaitingAreWokenAndTheRunEnds) {
    // Pauses far beyond any spin put each side to sleep in turn: workers waiting for a slot
    // while the caller pauses in a use, the caller waiting for an item a worker pauses in, and
    // workers waiting for the next run between runs.
    struct Case {
        const char* name;
        std::size_t slowUseEvery;   // 0: never
        std::size_t slowMakeEvery;  // 0: never
    };
    const Case cases[] = {
        {"slow uses", 7, 0},
        {"slow makes", 0, 5},
        {"both", 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerPool pool(3);
        for (int round = 0; round < 3; ++round) {
            const std::size_t count = 60;
            std::vector<std::size_t> used;
            std::vector<std::atomic<int>> made(count);
            pool.ordered(
                count, 4,
                [&](std::size_t item, std::size_t, unsigned) {
                    ++made[item];
                    if (c.slowMakeEvery != 0 && item % c.slowMakeEvery == 1)
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                },
                [&](std::size_t item, std::size_t) {
                    used.push_back(item);
                    if (c.slowUseEvery != 0 && item % c.slowUseEvery == 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                });
            ASSERT_EQ(used.size(), count);
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(used[i], i);
                EXPECT_EQ(made[i].load(), 1) << "item " << i;
            }
            // Long enough between runs for the workers to go to sleep.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

TEST(WorkerPool, ThreadNumbersBelongToOneThreadEachAndZeroToTheCaller) {
    WorkerPool pool(4);
    std::mutex guard;
    std::map<unsigned, std::set<std::thread::id>> seen;
    std::atomic<int> inside[5] = {};
    bool shared = false;
    pool.ordered(
        2000, 16,
        [&](std::size_t, std::size_t, unsigned thread) {
            ASSERT_LE(thread, 4u);
            if (inside[thread].fetch_add(1) != 0) shared = true;
            {
                const std::lock_guard lock(guard);
                seen[thread].insert(std::this_thread::get_id());
            }
            inside[thread].fetch_sub(1);
        },
        [](std::size_t, std::size_t) {});
    EXPECT_FALSE(shared);
    for (const auto& [thread, ids] : seen) EXPECT_EQ(ids.size(), 1u) << "thread " << thread;
    if (seen.count(0) != 0) {
        EXPECT_EQ(*seen[0].begin(), std::this_thread::get_id());
    }
}

TEST(WorkerPool, AFaultOfAMakeIsThrownAfterTheItemsBeforeItWereUsed) {
    struct Case {
        unsigned workers;
        std::size_t faulty;
    };
    const Case cases[] = {{0, 0}, {0, 17}, {2, 0}, {2, 17}, {6, 1}, {6, 299}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, fault at " << c.faulty);
        WorkerPool pool(c.workers);
        std::vector<std::size_t> used;
        std::atomic<int> making{0};
        try {
            pool.ordered(
                300, 8,
                [&](std::size_t item, std::size_t, unsigned) {
                    ++making;
                    busy();
                    const bool fault = item == c.faulty;
                    --making;
                    if (fault) throw std::range_error("line " + std::to_string(item));
                },
                [&](std::size_t item, std::size_t) {
                    // Nothing is used past the fault, whichever thread made it.
                    used.push_back(item);
                });
            ADD_FAILURE() << "no fault thrown";
        } catch (const std::range_error& e) {
            EXPECT_EQ(e.what(), "line " + std::to_string(c.faulty));
        }
        EXPECT_EQ(making.load(), 0);
        ASSERT_EQ(used.size(), c.faulty);
        for (std::size_t i = 0; i < used.size(); ++i) EXPECT_EQ(used[i], i);
        // The pool serves the next run in full.
        RunLog log(50);
        runInOrder(pool, 50, 4, log);
        EXPECT_EQ(log.used.size(), 50u);
    }
}

TEST(WorkerPool, AFaultOfAUseEndsTheRunWithNoMakeLeftRunning) {
    for (const unsigned workers : {0u, 1u, 5u}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        WorkerPool pool(workers);
        std::atomic<int> making{0};
        std::atomic<int> made{0};
        std::vector<std::size_t> used;
        EXPECT_THROW(pool.ordered(
                         1000, 8,
                         [&](std::size_t, std::size_t, unsigned) {
                             ++making;
                             ++made;
                             busy();
                             --making;
                         },
                         [&](std::size_t item, std::size_t) {
                             used.push_back(item);
                             if (item == 40) throw std::logic_error("stop");
                         }),
                     std::logic_error);
        EXPECT_EQ(making.load(), 0);
        const int afterReturn = made.load();
        // At most the slots ahead of the faulty item were made.
        EXPECT_LE(afterReturn, 41 + 8);
        EXPECT_EQ(used.size(), 41u);
        RunLog log(20);
        runInOrder(pool, 20, 3, log);
        EXPECT_EQ(log.used.size(), 20u);
        EXPECT_EQ(made.load(), afterReturn);
    }
}

TEST(WorkerPool, ARunStartedInsideARunIsMadeInItsOrderOnTheCaller) {
    WorkerPool pool(3);
    std::vector<std::size_t> inner;
    std::vector<std::size_t> outer;
    pool.ordered(
        10, 4, [](std::size_t, std::size_t, unsigned) {},
        [&](std::size_t item, std::size_t) {
            outer.push_back(item);
            if (item != 5) return;
            RunLog log(30);
            runInOrder(pool, 30, 4, log);
            inner = log.used;
        });
    ASSERT_EQ(outer.size(), 10u);
    for (std::size_t i = 0; i < outer.size(); ++i) EXPECT_EQ(outer[i], i);
    ASSERT_EQ(inner.size(), 30u);
    for (std::size_t i = 0; i < inner.size(); ++i) EXPECT_EQ(inner[i], i);
}

TEST(WorkerPool, ARunTakesAtMostTheWorkersItAsksFor) {
    WorkerPool pool(4);
    for (const unsigned most : {0u, 1u, 2u, 9u}) {
        SCOPED_TRACE(testing::Message() << "at most " << most);
        std::atomic<unsigned> highest{0};
        std::vector<std::size_t> used;
        pool.ordered(
            400, 8,
            [&](std::size_t, std::size_t, unsigned thread) {
                busy();
                unsigned seen = highest.load();
                while (thread > seen && !highest.compare_exchange_weak(seen, thread)) {
                }
            },
            [&](std::size_t item, std::size_t) { used.push_back(item); }, most);
        EXPECT_LE(highest.load(), std::min(most, pool.workers()));
        ASSERT_EQ(used.size(), 400u);
        for (std::size_t i = 0; i < used.size(); ++i) EXPECT_EQ(used[i], i);
    }
}

TEST(WorkerPool, AMakeSeesHowManyItemsThePoolUsedBeforeItsOwn) {
    for (const unsigned workers : {0u, 3u}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        WorkerPool pool(workers);
        // Twice: the count starts again with every run.
        for (int round = 0; round < 2; ++round) {
            constexpr std::size_t kSlots = 6;
            std::atomic<bool> outside{false};
            pool.ordered(
                300, kSlots,
                [&](std::size_t item, std::size_t, unsigned) {
                    busy();
                    // Not used before it is made, and made at most the slots ahead.
                    const std::size_t used = pool.used();
                    if (used > item || item >= used + kSlots) outside.store(true);
                },
                [&](std::size_t item, std::size_t) {
                    if (item % 7 == 0) busy();
                });
            EXPECT_FALSE(outside.load());
        }
    }
}

TEST(WorkerPool, TheChildOfAForkRunsWithWorkersOfItsOwnAndEnds) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer starts no thread in the child of a process with threads";
#elif defined(__SANITIZE_ADDRESS__)
    // Seen: the child waits for ever in the sanitizer's allocator
    // (SizeClassAllocator64::GetFromAllocator), whose lock a thread of the parent held at the
    // fork; glibc's own allocator takes its locks around a fork, this one does not.
    GTEST_SKIP() << "AddressSanitizer's allocator is not fork-safe in a process with threads";
#endif
    // The shared pool as a page drawn before the fork left it (the Python module's pages in a
    // process that then forks, as multiprocessing does).
    WorkerPool& pool = WorkerPool::shared();
    RunLog before(400);
    runInOrder(pool, 400, 8, before);
    ASSERT_EQ(before.used.size(), 400u);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<std::size_t> used;
        std::atomic<int> byWorkers{0};
        pool.ordered(
            300, 8,
            [&](std::size_t, std::size_t, unsigned thread) {
                busy();
                if (thread != 0) byWorkers.fetch_add(1);
            },
            [&](std::size_t item, std::size_t) {
                used.push_back(item);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            });
        bool inOrder = used.size() == 300;
        for (std::size_t i = 0; inOrder && i < used.size(); ++i) inOrder = used[i] == i;
        const bool helped = pool.workers() == 0 || byWorkers.load() > 0;
        // exit, not _exit: the process ends as any does, its threads stopped.
        std::exit(inOrder && helped ? 0 : 1);
    }
    EXPECT_EQ(test::exitOf(child), 0) << "-1: killed, or it did not end within 20 s";
}

TEST(WorkerPool, TheSharedPoolLeavesOneCoreToTheCaller) {
    const unsigned cores = threads::usableCores();
    ASSERT_GE(cores, 1u);
    const unsigned workers = WorkerPool::shared().workers();
    // The caller draws too: never a worker for every core, never more than the pool's most,
    // and some help wherever there is a second core.
    EXPECT_LT(workers, cores);
    EXPECT_LE(workers, WorkerPool::kMaxWorkers);
    if (cores > 1) {
        EXPECT_GE(workers, 1u);
    }
}

}  // namespace
}  // namespace karvo::render
