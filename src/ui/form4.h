// SPDX-License-Identifier: MIT
// The help window Form4 ("KARVOの使い方"): the manual "karvo.txt", read again at every
// opening, its printout on the default printer, and the way back to the main window.
#pragma once

#include <QPrinter>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ui/dialogs.h"

class QPlainTextEdit;
class QPushButton;

namespace karvo::ui {

/// The file name of the manual: the manual in the user's language ("karvo.txt" is the
/// program's own, "karvo.en.txt" the English one).
inline constexpr auto kManualName = QT_TRANSLATE_NOOP("karvo", "karvo.txt");

/// The places the manual of the user's language is looked for, in order, for a program in
/// `programFolder`: beside the
/// program (the build tree), in ../share/karvo/ (installed), and in the data folders of the
/// desktop (…/share/karvo/ under XDG_DATA_HOME and XDG_DATA_DIRS).
[[nodiscard]] QStringList manualPlaces(const QString& programFolder);

/// The help window. It is made hidden; the main window opens it and shows it again on back.
class Form4 : public QWidget {
    Q_OBJECT
  public:
    /// Makes a printer for one printout, or none with the reason.
    using PrinterFactory = std::function<std::unique_ptr<QPrinter>(QString* whyNot)>;

    /// The manual is the first existing file of `manualPlaces`; printouts go to the printers
    /// of `printers` (the default printer when empty); problems are told through `dialogs`.
    Form4(QStringList manualPlaces, Dialogs& dialogs, PrinterFactory printers = {});

    /// The default printer, with no dialog; none when no printer is set up.
    [[nodiscard]] static std::unique_ptr<QPrinter> defaultPrinter(QString* whyNot);

    /// Reads the manual into `Text1`, replacing what it held. A manual that cannot be read is
    /// told in a message box and leaves a short note in `Text1`. False in that case.
    bool loadManual();

    /// `Command1`: prints the manual from its file. False when nothing was printed.
    bool printManual();

    /// The file lines of the manual, or the reason it cannot be read.
    [[nodiscard]] std::optional<QStringList> readManual(QString* whyNot) const;

  Q_SIGNALS:
    /// `Command2` ("戻る"), or the window closed through its frame.
    void backRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QStringList m_places;
    Dialogs& m_dialogs;
    PrinterFactory m_printers;
    QPushButton* m_print = nullptr;
    QPushButton* m_back = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

/// The captions of the help window's buttons: print, print again, back.
inline constexpr auto kHelpPrintCaption = QT_TRANSLATE_NOOP("karvo", "印刷");
inline constexpr auto kHelpReprintCaption = QT_TRANSLATE_NOOP("karvo", "再印刷");
inline constexpr auto kHelpBackCaption = QT_TRANSLATE_NOOP("karvo", "戻る");

/// Title of the help window's own messages.
inline constexpr auto kHelpTitle = QT_TRANSLATE_NOOP("karvo", "KARVOの使い方");

}  // namespace karvo::ui
