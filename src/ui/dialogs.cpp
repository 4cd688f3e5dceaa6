// SPDX-License-Identifier: MIT
// QMessageBox realisation of the program's message boxes.
#include "ui/dialogs.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

#include "ui/message_text.h"

namespace karvo::ui {
namespace {

// QMessageBox keeps its text narrower than this (half the screen, at most 500 pixels) unless
// the text's label asks for more; the icon and the margins take about 100 of it.
int lineLimit(const QWidget* parent) {
    const QScreen* screen = parent != nullptr && parent->screen() != nullptr
                                ? parent->screen()
                                : QGuiApplication::primaryScreen();
    const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : 1024;
    return std::min(screenWidth / 2, 500) - 100;
}

}  // namespace

QString shownTitle(const QString& title) { return title.isEmpty() ? QStringLiteral(" ") : title; }

void MessageBoxDialogs::warning(QWidget* parent, const QString& title, const QString& text,
                                const QString& details) {
    // The box is clicked with the ordinary pointer even while a long operation shows the busy
    // one; the busy pointer comes back when the box is closed.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy) QGuiApplication::restoreOverrideCursor();
    QMessageBox box(QMessageBox::Warning, shownTitle(title), QString(), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QFontMetrics metrics(label != nullptr ? label->font() : box.font());
    const QString laidOut = breakAtSentences(text, metrics, lineLimit(parent));
    box.setText(laidOut);
    // The box wraps its text at its own width otherwise, which leaves the last characters of a
    // Japanese sentence on a line of their own.
    if (label != nullptr) label->setMinimumWidth(widestLine(laidOut, metrics) + 2);
    if (!details.isEmpty()) box.setDetailedText(details);
    box.exec();
    if (busy) QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

bool MessageBoxDialogs::confirm(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, shownTitle(title), QString(),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QFontMetrics metrics(label != nullptr ? label->font() : box.font());
    const QString laidOut = breakAtSentences(text, metrics, lineLimit(parent));
    box.setText(laidOut);
    if (label != nullptr) label->setMinimumWidth(widestLine(laidOut, metrics) + 2);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

}  // namespace karvo::ui
