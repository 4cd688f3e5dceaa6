// SPDX-License-Identifier: MIT
// Cancelling long work (a drawing run, a print) while it runs on the user-interface thread: the
// work lets the event loop run at short intervals, and while it does, Esc or closing one of the
// working windows asks it to stop. Every other input to those windows waits until the work is
// over; other windows (the run's message boxes) work as usual.
#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace karvo::ui {

/// Thrown out of the work at its next look at the event loop once it was cancelled; the work
/// catches it where it began. It is no std::exception, so that no handler of the drawing code
/// takes it for a fault of the data.
struct WorkCancelled {};

/// Watches `windows` while it lives.
class CancelWatch : public QObject {
    Q_OBJECT
  public:
    explicit CancelWatch(const std::vector<QWidget*>& windows);
    ~CancelWatch() override;
    CancelWatch(const CancelWatch&) = delete;
    CancelWatch& operator=(const CancelWatch&) = delete;

    /// Whether the user asked to stop.
    [[nodiscard]] bool cancelled() const { return m_cancelled; }
    /// Asks to stop, as Esc does.
    void cancel() { m_cancelled = true; }

    /// Lets the event loop run (the windows repaint, Esc and closes arrive), then throws
    /// WorkCancelled when the user asked to stop.
    void poll();

    /// Lets the event loop take what came in while the work ran, without throwing: input to the
    /// working windows that is still waiting is dropped, never handled after the work. Called
    /// once the work is over, while the watch still lives.
    void drain();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    [[nodiscard]] bool isWatched(QObject* object) const;

    std::vector<QPointer<QWidget>> m_windows;
    bool m_cancelled = false;
};

}  // namespace karvo::ui
