// SPDX-License-Identifier: MIT
// The help window: layout, loading and printing the manual.
#include "ui/form4.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>

#include "japanese/faces.h"
#include "language/language.h"
#include "model/messages.h"
#include "model/text_file.h"
#include "painter/qt_fonts.h"
#include "ui/help_print.h"
#include "ui/twips.h"

namespace karvo::ui {

namespace {

// Gives the reason that readManual puts after the path in its message. The default branch takes
// every other error value, so there is a text whatever the read reports.
QString readError(model::FileError error) {
    switch (error) {
        case model::FileError::NotFound:
            return language::text(model::text::kFileNotFound);
        case model::FileError::NotRegular:
            return language::text(model::text::kFileNotRegular);
        default:
            return language::text(model::text::kFileNotReadable);
    }
}

}  // namespace

// The order is the order of search: readManual takes the first place that exists, so a manual
// beside the program wins over one in a data folder. With the program in /opt/karvo/bin, the first
// two places are in /opt/karvo/bin and /opt/karvo/share/karvo.
QStringList manualPlaces(const QString& programFolder) {
    const QDir program(programFolder);
    const QString name = language::text(kManualName);
    QStringList places{QDir::cleanPath(program.filePath(name)),
                       QDir::cleanPath(program.filePath(QStringLiteral("../share/karvo/") + name))};
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString place = QDir::cleanPath(QDir(data).filePath(QStringLiteral("karvo/") + name));
        // A program in /usr/bin already gives /usr/share/karvo, which the data folder /usr/share
        // gives again. Both paths went through cleanPath, so they compare equal as text and the
        // place is named once in the not-found message.
        if (!places.contains(place)) places.push_back(place);
    }
    return places;
}

Form4::Form4(QStringList manualPlaces, Dialogs& dialogs, PrinterFactory printers)
    : m_places(std::move(manualPlaces)), m_dialogs(dialogs), m_printers(std::move(printers)) {
    // printManual calls the factory without testing it, so an empty one has to be replaced here.
    if (!m_printers) m_printers = &Form4::defaultPrinter;
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(language::text(kHelpTitle));
    const TwipScale scale = TwipScale::ofPrimaryScreen();
    setFont(QFont(surface::resolvedFamily(japanese::kFaceGothicP), 9));
    setFixedSize(scale.size(9885, 7425));

    m_print = new QPushButton(language::text(kHelpPrintCaption), this);
    m_print->setObjectName(QStringLiteral("Command1"));
    m_print->setGeometry(scale.rect(240, 0, 975, 375));
    m_back = new QPushButton(language::text(kHelpBackCaption), this);
    m_back->setObjectName(QStringLiteral("Command2"));
    m_back->setGeometry(scale.rect(1560, 0, 975, 375));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    // In twips the box ends at 9900 by 7460, a little past the window's 9885 by 7425, so no strip
    // of the window shows at its right or bottom edge.
    m_text->setGeometry(scale.rect(0, 360, 9900, 7100));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The manual lines its tables up in columns: a fixed-pitch face.
    m_text->setFont(QFont(surface::resolvedFamily(japanese::kFaceGothic), 9));

    // The result is dropped because printManual shows its own warnings.
    connect(m_print, &QPushButton::clicked, this, [this] { printManual(); });
    // Only a signal goes out: hiding this window and showing the main one is left to the receiver,
    // Form1.
    connect(m_back, &QPushButton::clicked, this, &Form4::backRequested);
    // Esc goes back, as it does on the canvas window; it reaches the window from the text too.
    auto* back = new QShortcut(Qt::Key_Escape, this);
    connect(back, &QShortcut::activated, this, &Form4::backRequested);
}

std::unique_ptr<QPrinter> Form4::defaultPrinter(QString* whyNot) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (whyNot) *whyNot = language::text(model::text::kManualNoPrinter);
        return nullptr;
    }
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

// The first place that exists decides. If it can't be read, the search ends there with an error
// and later places are not tried, so an unreadable manual is reported, not hidden by another copy.
std::optional<QStringList> Form4::readManual(QString* whyNot) const {
    for (const QString& place : m_places) {
        if (!QFileInfo::exists(place)) continue;
        model::FileError error = model::FileError::None;
        const auto bytes = model::readFileBytes(place.toStdString(), &error);
        if (!bytes) {
            // One arg call fills both markers in a single pass, so a path that itself contains
            // "%2" is not taken for a marker.
            if (whyNot)
                *whyNot =
                    language::text(model::text::kManualUnreadable).arg(place, readError(error));
            return std::nullopt;
        }
        QStringList lines;
        for (const std::string& line : model::splitLines(model::decodeText(*bytes)))
            lines.push_back(QString::fromStdString(line));
        return lines;
    }
    if (whyNot)
        *whyNot = language::text(model::text::kManualNotFound)
                      .arg(language::text(kManualName), m_places.join(QLatin1Char('\n')));
    return std::nullopt;
}

// Reads the file anew on each call, so a changed manual appears the next time help is opened. On
// failure the reason also replaces the text in the box, since Form1 shows the window whatever is
// returned here.
bool Form4::loadManual() {
    QString whyNot;
    const auto lines = readManual(&whyNot);
    if (!lines) {
        m_text->setPlainText(whyNot);
        m_dialogs.warning(this, language::text(kHelpTitle), whyNot);
        return false;
    }
    m_text->setPlainText(lines->join(QLatin1Char('\n')));
    return true;
}

// Prints from the file, not from the text box. The button takes its reprint caption before
// anything is tried and keeps it even when the attempt fails.
bool Form4::printManual() {
    m_print->setText(language::text(kHelpReprintCaption));
    QString whyNot;
    const auto lines = readManual(&whyNot);
    if (!lines) {
        m_dialogs.warning(
            this, language::text(kHelpTitle),
            whyNot + QLatin1Char('\n') + language::text(model::text::kManualNotPrinted));
        return false;
    }
    std::unique_ptr<QPrinter> printer = m_printers(&whyNot);
    if (!printer) {
        m_dialogs.warning(this, language::text(kHelpTitle), whyNot);
        return false;
    }
    // Override cursors stack, so this one needs exactly one restore; that comes before the error
    // check, so a warning doesn't open under the busy cursor.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // The qualifier is needed: inside the class, the plain name finds the member function and
    // hides the free one.
    const std::optional<QString> error = ui::printManual(*lines, *printer);
    QGuiApplication::restoreOverrideCursor();
    if (error) {
        m_dialogs.warning(
            this, language::text(kHelpTitle),
            language::text(model::text::kManualPrintFailed) + QLatin1Char('\n') + *error);
        return false;
    }
    return true;
}

void Form4::closeEvent(QCloseEvent* event) {
    // Closed through its frame: back to the main window, as "戻る" does; the window itself
    // lives on, hidden.
    event->ignore();
    // Since the close is ignored, the window stays up until Form1's handler for this signal hides
    // it.
    Q_EMIT backRequested();
}

}  // namespace karvo::ui
