// SPDX-License-Identifier: MIT
// Every English caption fits its control: the windows' fixed layouts stay as they are in every
// language, so each caption is measured in its control's font against the room the style
// leaves for text in the control's fixed size. Run at 1× and, by a second CTest entry, at 2×.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <string>
#include <vector>

#include "language/language.h"
#include "output/page_jobs.h"
#include "ui/canvas_sizes.h"
#include "ui/canvas_window.h"
#include "ui/form1.h"
#include "ui/form4.h"
#include "ui/twips.h"
#include "ui_support.h"

namespace karvo::ui {
namespace {

using test::child;

// The room for text inside `button` as the style lays it out, less the style's margin
// around a button's text (half of it each side).
QRect textRoom(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.rect = button.rect();
    option.text = button.text();
    const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
    return button.style()
        ->subElementRect(QStyle::SE_PushButtonContents, &option, &button)
        .adjusted(margin / 2, 0, -(margin - margin / 2), 0);
}

QRect textRoom(const QLineEdit& box) {
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.rect();
    option.lineWidth = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box);
    // QLineEdit's own margins around its text (two pixels each side, one above and below).
    return box.style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, &box)
        .adjusted(2, 1, -2, -1);
}

// `text` fits `room` in `font`: as wide as it is at most, and as high as one line.
void expectFits(const QString& text, const QFont& font, const QRect& room, const char* control) {
    const QFontMetricsF metrics(font);
    SCOPED_TRACE(std::string(control) + ": \"" + text.toStdString() + "\"");
    EXPECT_LE(metrics.horizontalAdvance(text), room.width());
    EXPECT_LE(metrics.height(), room.height() + 1);
}

class EnglishFitTest : public test::MainWindowTest {
  protected:
    EnglishFitTest() { m_english.install(); }
    language::Translation m_english{"en"};
};

TEST_F(EnglishFitTest, MainWindowCaptionsFit) {
    Form1& form = start();
    ASSERT_EQ(form.windowTitle(), QStringLiteral("KARVO 1.04"));
    for (const char* name : {"Command1", "Command2", "Command3"}) {
        const auto* button = child<QPushButton>(form, name);
        ASSERT_FALSE(button->text().isEmpty());
        EXPECT_EQ(button->text(), button->text().toLatin1()) << "not English: " << name;
        expectFits(button->text(), button->font(), textRoom(*button), name);
    }
    const auto* size = child<QPushButton>(form, "Command7");
    for (const CanvasSize& s : kCanvasSizes)
        expectFits(sizeCaption(s), size->font(), textRoom(*size), "Command7");
    for (const char* name : {"Label1", "Label2", "Label3"}) {
        const auto* label = child<QLabel>(form, name);
        EXPECT_EQ(label->text(), label->text().toLatin1()) << "not English: " << name;
        expectFits(label->text(), label->font(), label->contentsRect(), name);
    }
    // The hint of the box waiting for a file, in the smallest slot box.
    const auto* box = child<QLineEdit>(form, "Text16");
    expectFits(language::text(kArmedBoxHint), box->font(), textRoom(*box), "Text16");
}

TEST_F(EnglishFitTest, CanvasWindowCaptionsFit) {
    const TwipScale scale = TwipScale::ofPrimaryScreen();
    CanvasWindow window(output::makeScreenPage(scale.twipsPerPixel()), &m_dialogs);
    ASSERT_EQ(window.windowTitle(), QStringLiteral("KVO Canvas"));
    for (const ButtonLayout& b : kCanvasButtons) {
        const std::string name(b.name);
        const auto* button = child<QPushButton>(window, name.c_str());
        EXPECT_EQ(button->text(), language::text(b.caption));
        expectFits(button->text(), button->font(), textRoom(*button), name.c_str());
    }
    // The captions the print and metafile buttons take while and after working.
    for (const char* name : {"Command1", "Command5"}) {
        const auto* button = child<QPushButton>(window, name);
        for (const char* caption : {kWorkingCaption, kReprintCaption})
            expectFits(language::text(caption), button->font(), textRoom(*button), name);
    }
}

TEST_F(EnglishFitTest, HelpWindowCaptionsFit) {
    Form4 help({test::q(m_manual)}, m_dialogs);
    ASSERT_EQ(help.windowTitle(), QStringLiteral("How to use KARVO"));
    const auto* print = child<QPushButton>(help, "Command1");
    const auto* back = child<QPushButton>(help, "Command2");
    expectFits(print->text(), print->font(), textRoom(*print), "Command1");
    expectFits(language::text(kHelpReprintCaption), print->font(), textRoom(*print), "Command1");
    expectFits(back->text(), back->font(), textRoom(*back), "Command2");
}

}  // namespace
}  // namespace karvo::ui
