// SPDX-License-Identifier: MIT
// Tests of the layout of message texts: lines too wide for a box are broken after their
// sentences, and an empty title reaches the window system as a blank one.
#include "ui/message_text.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <algorithm>

#include "painter/qt_fonts.h"
#include "ui/dialogs.h"
#include "ui_support.h"

namespace karvo::ui {
namespace {

// Limits and expected widths come from the same metrics that are passed to the functions under
// test, so the cases hold whatever font the family name resolves to.
class MessageTextTest : public testing::Test {
  protected:
    QFont m_font{surface::resolvedFamily("ＭＳ Ｐゴシック"), 9};
    // Built from m_font, so it has to stay declared after it: members are initialised in
    // declaration order.
    QFontMetrics m_metrics{m_font};
    int width(const QString& s) const { return m_metrics.horizontalAdvance(s); }
};

TEST_F(MessageTextTest, AWideLineBreaksAfterItsSentences) {
    const QString first = QStringLiteral("FXD は 0 以上，90 未満に設定して下さい。");
    const QString second = QStringLiteral("FXD=30 として描画を継続します。");
    const QString text = first + second;
    struct Case {
        const char* what;
        int limit;
        QString expected;
    };
    // The limits are exact widths, so a line just as wide as the limit must count as fitting. In
    // the second case the limit is the wider sentence: each fits alone, both together do not.
    const Case cases[] = {
        {"the whole text fits", width(text), text},
        {"one sentence per line", std::max(width(first), width(second)), first + "\n" + second},
        {"a line already in the text stays", width(text), text + "\n" + second},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's name picks the input: one starting with "a line" gets text that already holds
        // a line break, so renaming a case can change what it tests.
        const QString input = QString(c.what).startsWith("a line") ? text + "\n" + second : text;
        EXPECT_EQ(breakAtSentences(input, m_metrics, c.limit), c.expected);
    }
}

TEST_F(MessageTextTest, ASentenceWiderThanTheLimitBreaksAfterCommasThenSpaces) {
    const QString sentence = QStringLiteral(
        "ZMN は ZMX 以下に設定して下さい、zmn, zmx を自動検出して描画を継続します。");
    const QString head = QStringLiteral("ZMN は ZMX 以下に設定して下さい、");
    // Room for two letters past the comma: filling the line up to the limit would leave "zm" on
    // it, so the expected first line shows that the break goes back to the comma.
    const int limit = width(head + QStringLiteral("zm"));
    const QStringList lines = breakAtSentences(sentence, m_metrics, limit).split('\n');
    // Stops the test here when nothing was broken, since lines[0] and lines[1] are read next.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], head);
    // Lines neither start nor end with the space they were broken at; nothing else is lost.
    EXPECT_EQ(lines[1], QStringLiteral("zmn,"));
    EXPECT_EQ(lines.join(QString()).remove(' '), QString(sentence).remove(' '));
    for (const QString& line : lines) {
        EXPECT_FALSE(line.startsWith(' ') || line.endsWith(' ')) << line.toStdString();
        EXPECT_LE(width(line), limit) << line.toStdString();
    }
}

TEST_F(MessageTextTest, AnEnglishLineBreaksAfterItsSentencesNotAtTheDotsOfNamesOrNumbers) {
    const QString first = QStringLiteral("The choice could not be saved (stock1.txt to 3.txt).");
    const QString second = QStringLiteral("The page was drawn all the same.");
    const QString third = QStringLiteral("Drawing goes on with IPL=0.");
    const QString text = first + " " + second + " " + third;
    struct Case {
        const char* what;
        int limit;
        QString expected;
    };
    // A break takes the place of the space between sentences. In the last case the limit holds the
    // second and third sentences together but not the first and second, so the first stands alone
    // and the other two share a line.
    const Case cases[] = {
        {"the whole text fits", width(text), text},
        {"one sentence per line", std::max(width(first), width(second)),
         first + "\n" + second + "\n" + third},
        {"two sentences on a line", width(second + " " + third),
         first + "\n" + second + " " + third},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(breakAtSentences(text, m_metrics, c.limit), c.expected);
    }
}

TEST_F(MessageTextTest, WidestLineIsTheWidthOfTheLongestLine) {
    const QString a = QStringLiteral("ページを越えます。"),
                  b = QStringLiteral("印刷はできません。");
    // The longest line comes second, so measuring just the first line, or the whole text as one
    // line, would give another width.
    EXPECT_EQ(widestLine(a + "\n" + a + b, m_metrics), width(a + b));
    EXPECT_EQ(widestLine(QString(), m_metrics), 0);
}

TEST(ShownTitle, AnEmptyTitleIsShownBlankNotAsTheProgramsName) {
    EXPECT_EQ(shownTitle(QString()), QStringLiteral(" "));
    // A title that has text keeps its leading space; it is not trimmed.
    EXPECT_EQ(shownTitle(QStringLiteral(" 1st Format Data Error")),
              QStringLiteral(" 1st Format Data Error"));
}

}  // namespace
}  // namespace karvo::ui
