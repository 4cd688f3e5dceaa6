// SPDX-License-Identifier: MIT
// Tests of long work on a thread of its own: the cancel that comes at once, the commit after
// which it comes too late, input during the work that is dropped, and faults handed back.
#include "ui/background_work.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "support/child_exit.h"
#include "ui/cancel_watch.h"

namespace karvo::ui {
namespace {

TEST(WorkControl, ACancelStopsTheWorkUntilItHasCommitted) {
    struct Case {
        const char* what;
        bool commitFirst;
        bool cancelTakes;
    };
    const Case cases[] = {
        {"cancelled while the work runs", false, true},
        {"cancelled after the work handed its result on", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkControl control;
        EXPECT_NO_THROW(control.check());
        if (c.commitFirst) control.commit();
        EXPECT_EQ(control.cancel(), c.cancelTakes);
        if (c.cancelTakes) {
            EXPECT_THROW(control.check(), WorkCancelled);
            EXPECT_THROW(control.commit(), WorkCancelled);
        } else {
            EXPECT_NO_THROW(control.check());
        }
    }
}

// A window that counts the keys it is given.
class KeyCounter : public QWidget {
  public:
    int keys = 0;

  protected:
    void keyPressEvent(QKeyEvent* /*event*/) override { ++keys; }
};

void post(QWidget& window, Qt::Key key) {
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}

TEST(BackgroundWork, EscCancelsAtOnceWhileTheWorkStillRunsAndTheWorkStopsAtItsNextCheck) {
    KeyCounter window;
    window.show();
    std::atomic<bool> release{false};
    std::atomic<bool> checked{false};
    CancelWatch watch({&window});
    BackgroundWork work([&](WorkControl& control) {
        // Work that looks at its control only once the test lets it: the cancel must not
        // wait for it.
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        checked = true;
        control.check();
        ADD_FAILURE() << "the work went on after the cancel";
    });
    post(window, Qt::Key_Escape);
    EXPECT_EQ(work.run(watch), BackgroundWork::End::Cancelled);
    EXPECT_FALSE(checked.load());
    release = true;
    work.finish();
    EXPECT_TRUE(work.stopped());
    EXPECT_NO_THROW(work.rethrow());
    EXPECT_EQ(window.keys, 0) << "the Esc that cancelled went to the window as well";
}

TEST(BackgroundWork, TheEventLoopRunsDuringTheWorkAndItsKeysAreDroppedAfterIt) {
    KeyCounter window;
    window.show();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(5);
    std::atomic<bool> release{false};
    bool finishedWork = false;
    {
        CancelWatch watch({&window});
        BackgroundWork work([&](WorkControl& control) {
            while (!release.load()) {
                control.check();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            finishedWork = true;
        });
        // The timer fires while the work runs; a key that comes then is the work's.
        QTimer::singleShot(60, [&] {
            post(window, Qt::Key_PageDown);
            post(window, Qt::Key_Q);
            release = true;
        });
        EXPECT_EQ(work.run(watch), BackgroundWork::End::Finished);
        // A key still waiting when the work is over is dropped too.
        post(window, Qt::Key_Down);
        watch.drain();
        EXPECT_FALSE(work.stopped());
    }
    EXPECT_TRUE(finishedWork);
    EXPECT_GE(ticks, 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.keys, 0);
    // Once the watch is gone the window takes its keys again.
    post(window, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.keys, 1);
}

TEST(BackgroundWork, AFaultOfTheWorkGoesToTheCaller) {
    QWidget window;
    CancelWatch watch({&window});
    BackgroundWork work([](WorkControl&) { throw std::runtime_error("disk full"); });
    EXPECT_EQ(work.run(watch), BackgroundWork::End::Finished);
    EXPECT_FALSE(work.stopped());
    EXPECT_THROW(work.rethrow(), std::runtime_error);
}

// The address space this process holds now, in bytes.
rlim_t addressSpaceHeld() {
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

TEST(BackgroundWork, WhereNoThreadCanStartTheWorkIsDoneWhenItIsWaitedFor) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory does not live within a limited address space";
#else
    // In a child whose address space is held to what it has and a little more: the stack of a
    // new thread cannot be had. The work is done all the same, on the thread that waits.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const rlim_t held = addressSpaceHeld();
        const rlimit limit{held + (rlim_t{256} << 10), held + (rlim_t{256} << 10)};
        if (held == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
        // A thread could still start: the limit did not do what the test needs.
        try {
            std::thread probe([] {});
            probe.join();
            _exit(4);
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        std::thread::id ranOn;
        int result = 1;
        try {
            BackgroundWork work([&](WorkControl& control) {
                control.progress(500);
                ranOn = std::this_thread::get_id();
            });
            CancelWatch watch({});
            if (work.run(watch) == BackgroundWork::End::Finished && !work.stopped() &&
                ranOn == std::this_thread::get_id())
                result = 0;
        } catch (...) {
            result = 5;
        }
        _exit(result);
    }
    EXPECT_EQ(test::exitOf(child), 0)
        << "-1: a signal or no end within 20 s; 1: the work was not done on the waiting thread; "
           "3: no limit could be set; 4: a "
           "thread still started under the limit; 5: the work's set-up threw";
#endif
}

}  // namespace
}  // namespace karvo::ui
