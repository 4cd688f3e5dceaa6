// QMessageBox realisation of the program's message boxes.
#include "ui/dialogs.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace karvo::ui {

void MessageBoxDialogs::warning(QWidget* parent, const QString& title, const QString& text) {
    // The box is clicked with the ordinary pointer even while a long operation shows the busy
    // one; the busy pointer comes back when the box is closed.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy) QGuiApplication::restoreOverrideCursor();
    QMessageBox::warning(parent, title, text);
    if (busy) QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

}  // namespace karvo::ui
