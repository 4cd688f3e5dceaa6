// SPDX-License-Identifier: MIT
// Esc and closes of the working windows while long work runs.
#include "ui/cancel_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace karvo::ui {

CancelWatch::CancelWatch(const std::vector<QWidget*>& windows) {
    for (QWidget* w : windows)
        if (w != nullptr) m_windows.emplace_back(w);
    QCoreApplication::instance()->installEventFilter(this);
}

CancelWatch::~CancelWatch() { QCoreApplication::instance()->removeEventFilter(this); }

void CancelWatch::poll() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (m_cancelled) throw WorkCancelled{};
}

void CancelWatch::drain() {
    // Events the window system has not handed over yet are read as well.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool CancelWatch::isWatched(QObject* object) const {
    if (!object->isWidgetType()) return false;
    const QWidget* window = static_cast<QWidget*>(object)->window();
    for (const QPointer<QWidget>& w : m_windows)
        if (w == window) return true;
    return false;
}

bool CancelWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Close:
            // Closing a working window stops the work instead; the window stays.
            if (!isWatched(watched)) return false;
            m_cancelled = true;
            event->ignore();
            return true;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            if (!isWatched(watched)) return false;
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) m_cancelled = true;
            // An accepted override keeps the key from the window's shortcuts, which are no
            // widgets: Esc stops the work and does not also go back, Ctrl+Q waits.
            event->accept();
            return true;
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::Drop:
            // The working windows take no other input until the work is over.
            return isWatched(watched);
        default:
            return false;
    }
}

}  // namespace karvo::ui
