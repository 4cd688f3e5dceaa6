// SPDX-License-Identifier: MIT
// The message boxes of the windows, behind a small interface so that tests can record them
// instead of waiting for a click.
#pragma once

#include <QString>

class QWidget;

namespace karvo::ui {

/// Shows the program's message boxes.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    /// A modal box with the exclamation icon and one OK button, `title` and `text` exactly as
    /// given (an empty title included), over `parent` (none: over no window); `details`, when
    /// not empty, is shown on request below the text (the file the message is about). Returns
    /// when the user has closed it.
    virtual void warning(QWidget* parent, const QString& title, const QString& text,
                         const QString& details = QString()) = 0;
    /// A modal box with the question icon and the buttons OK (the default) and Cancel, over
    /// `parent`; true when the user chose OK.
    virtual bool confirm(QWidget* parent, const QString& title, const QString& text) = 0;
};

/// The real boxes: a QMessageBox with the warning icon.
class MessageBoxDialogs : public Dialogs {
  public:
    void warning(QWidget* parent, const QString& title, const QString& text,
                 const QString& details = QString()) override;
    bool confirm(QWidget* parent, const QString& title, const QString& text) override;
};

/// The title a window system is given for `title`: an empty title is one space, since the
/// toolkit shows the program's name in place of an empty one.
[[nodiscard]] QString shownTitle(const QString& title);

}  // namespace karvo::ui
