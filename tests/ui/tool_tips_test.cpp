// SPDX-License-Identifier: MIT
// Tests of the wrapped tooltips: a long tip shows no wider than a readable width, with its text
// and its line breaks, while the widget keeps the plain text.
#include "ui/tool_tips.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

namespace karvo::ui {
namespace {

// The tooltip the toolkit shows now; null when none.
QLabel* shownTip() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
            return qobject_cast<QLabel*>(w);
    return nullptr;
}

QLabel* askTip(QWidget& widget) {
    QToolTip::hideText();
    QCoreApplication::processEvents();
    QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), widget.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&widget, &event);
    QCoreApplication::processEvents();
    return shownTip();
}

TEST(ToolTips, ALongTipWrapsAtAReadableWidthAndKeepsItsLines) {
    const QString line = QString::fromUtf8(
        "既定のプリンタで印刷します（Ctrl+P）。プリンタや部数を選んで印刷するときは "
        "Ctrl+Shift+P。ページをファイルに保存するときは Ctrl+S。");
    const QString tip = line + QLatin1Char('\n') + QStringLiteral("Esc");
    QWidget window;
    auto* plain = new QPushButton(QStringLiteral("plain"), &window);
    plain->setToolTip(tip);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Without the wrapping the tip is one line as wide as its text.
    QLabel* shown = askTip(*plain);
    ASSERT_NE(shown, nullptr);
    const int readable = QFontMetrics(shown->font()).averageCharWidth() * 90;
    EXPECT_GT(shown->width(), readable) << "the tip is short enough not to need wrapping";

    wrapToolTips(window);
    shown = askTip(*plain);
    ASSERT_NE(shown, nullptr);
    EXPECT_LE(shown->width(), readable);
    EXPECT_GT(shown->height(), 3 * QFontMetrics(shown->font()).height()) << "wrapped in lines";
    QTextDocument text;
    text.setHtml(shown->text());
    EXPECT_EQ(text.toPlainText(), tip);
    EXPECT_EQ(plain->toolTip(), tip);

    // Another window's tips are its own.
    QPushButton other(QStringLiteral("other"));
    other.setToolTip(tip);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    shown = askTip(other);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), tip);
}

TEST(ToolTips, MarkupInATipIsShownAsText) {
    EXPECT_EQ(wrappingTip(QStringLiteral("a < b & c\nd")),
              QStringLiteral("<qt>a &lt; b &amp; c<br>d</qt>"));
}

}  // namespace
}  // namespace karvo::ui
