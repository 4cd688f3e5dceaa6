// SPDX-License-Identifier: MIT
// Long work (a print, a metafile copy) on a thread of its own while the windows stay live: the
// event loop runs on, Esc cancels at once, and the work stops at its next look at its control.
#pragma once

#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "ui/cancel_watch.h"

namespace karvo::ui {

/// What the user-interface thread and the work share: whether the work was cancelled, and
/// whether it has handed its result on, after which a cancel comes too late.
class WorkControl {
  public:
    /// Throws WorkCancelled once the work was cancelled. Called by the work at short intervals.
    void check() const;
    /// The work is about to hand its result on (to a printer): throws WorkCancelled when it was
    /// cancelled, and refuses every later cancel.
    void commit();
    /// Cancels the work unless it has committed; true when it is cancelled.
    bool cancel();
    /// The part of the work done, 0 to 1000, as the work last told it (progress).
    void progress(int permille) { m_permille.store(permille, std::memory_order_relaxed); }
    [[nodiscard]] int permille() const { return m_permille.load(std::memory_order_relaxed); }

  private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    bool m_committed = false;
    std::atomic<int> m_permille{0};
};

/// Runs `work` on a thread of its own from construction on. The work gets the control and
/// looks at it; what it fills in is read once it has ended (finish, or run returning
/// Finished). Where no thread can be started (no memory for its stack, too many threads), the
/// work is done on the caller's thread when it is first waited for (run, finish or the end of
/// the object): the windows do not repaint meanwhile and no cancel reaches it, but it is done.
class BackgroundWork {
  public:
    using Work = std::function<void(WorkControl& control)>;
    explicit BackgroundWork(Work work);
    /// Waits for the work's end (without the event loop).
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    enum class End { Finished, Cancelled };

    /// Runs the event loop until the work has ended (Finished, also when it threw) or until
    /// `watch` is cancelled before the work has committed (Cancelled: the work still runs to its
    /// next check; call finish before reading anything it fills). `shown`, when given, is called
    /// at short intervals with the control's progress.
    End run(CancelWatch& watch, const std::function<void(int permille)>& shown = {});
    /// Runs the event loop until the work has ended.
    void finish();
    /// After the end: rethrows what the work threw, other than WorkCancelled.
    void rethrow() const;
    /// Whether the work ended by WorkCancelled.
    [[nodiscard]] bool stopped() const { return m_stopped; }

  private:
    // Does the work here when no thread took it and it has not been done yet.
    void doHereWithoutThread();

    WorkControl m_control;
    std::function<void()> m_body;  // the work with its ending, as the thread runs it
    std::atomic<bool> m_done{false};
    bool m_stopped = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

}  // namespace karvo::ui
