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
    /// given (an empty title included), over `parent` (none: over no window). Returns when the
    /// user has closed it.
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
};

/// The real boxes: QMessageBox::warning.
class MessageBoxDialogs : public Dialogs {
  public:
    void warning(QWidget* parent, const QString& title, const QString& text) override;
};

}  // namespace karvo::ui
