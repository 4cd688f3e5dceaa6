// SPDX-License-Identifier: MIT
// Work on a thread of its own under a live event loop.
#include "ui/background_work.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <utility>

#include "threads/crew.h"

namespace karvo::ui {

void WorkControl::check() const {
    const std::lock_guard lock(m_mutex);
    if (m_cancelled) throw WorkCancelled{};
}

void WorkControl::commit() {
    const std::lock_guard lock(m_mutex);
    if (m_cancelled) throw WorkCancelled{};
    m_committed = true;
}

bool WorkControl::cancel() {
    const std::lock_guard lock(m_mutex);
    if (!m_committed) m_cancelled = true;
    return m_cancelled;
}

BackgroundWork::BackgroundWork(Work work) {
    // The event loop of this thread, which waits for the end.
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    m_body = [this, loop, work = std::move(work)] {
        try {
            work(m_control);
        } catch (const WorkCancelled&) {
            m_stopped = true;
        } catch (...) {
            m_error = std::current_exception();
        }
        m_done.store(true);
        // Wakes the event loop that waits for the end.
        if (loop != nullptr) loop->wakeUp();
    };
    m_thread = threads::startThread([this] { m_body(); });
}

BackgroundWork::~BackgroundWork() {
    doHereWithoutThread();
    if (m_thread.joinable()) m_thread.join();
}

void BackgroundWork::doHereWithoutThread() {
    if (!m_thread.joinable() && !m_done.load()) m_body();
}

BackgroundWork::End BackgroundWork::run(CancelWatch& watch,
                                        const std::function<void(int permille)>& shown) {
    doHereWithoutThread();
    // The loop also wakes at intervals, for the progress and for a cancel that came without an
    // event of its own (CancelWatch::cancel).
    QTimer tick;
    tick.start(50);
    while (!m_done.load()) {
        if (watch.cancelled() && m_control.cancel()) return End::Cancelled;
        if (shown) shown(m_control.permille());
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    if (m_thread.joinable()) m_thread.join();
    return End::Finished;
}

void BackgroundWork::finish() {
    doHereWithoutThread();
    QTimer tick;
    tick.start(50);
    while (!m_done.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (m_thread.joinable()) m_thread.join();
}

void BackgroundWork::rethrow() const {
    if (m_error) std::rethrow_exception(m_error);
}

}  // namespace karvo::ui
