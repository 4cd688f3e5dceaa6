// SPDX-License-Identifier: MIT
// Tests of the manual printout: the break rule with a measurer of known widths, the page
// layout with its new-page rule, and a printout into a PDF file.
#include "ui/help_print.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QStringList>

#include "support/temp_files.h"

namespace karvo::ui {
namespace {

// Every character `perChar` millimetres wide, lines `lineHeight` millimetres apart.
class FixedMeasurer : public ManualMeasurer {
  public:
    explicit FixedMeasurer(double perChar, double lineHeight = 5)
        : m_perChar(perChar), m_lineHeight(lineHeight) {}
    double widthMm(const QString& text) override {
        return m_perChar * static_cast<double>(text.toUcs4().size());
    }
    double lineHeightMm() override { return m_lineHeight; }

  private:
    double m_perChar;
    double m_lineHeight;
};

QString repeat(const QString& c, int n) { return c.repeated(n); }

std::vector<qsizetype> pieceLengths(const QStringList& pieces) {
    std::vector<qsizetype> out;
    for (const QString& p : pieces) out.push_back(p.toUcs4().size());
    return out;
}

TEST(ManualBreakRule, CutsAtTheShortestStartOfFiftyOrMoreThatReaches180mm) {
    struct Case {
        const char* name;
        double perChar;
        QString line;
        std::vector<qsizetype> pieces;
    };
    const QString x = QStringLiteral("x");
    const QString kanji = QStringLiteral("漢");
    const QString outside = QString::fromUcs4(U"\U0002000B", 1);  // two UTF-16 units, one character
    const Case cases[] = {
        {"40 characters print whole however wide", 5, repeat(x, 40), {40}},
        {"2 mm each: 90 reach 180 mm, the rest follows", 2, repeat(x, 120), {90, 30}},
        {"Japanese characters count one each", 2, repeat(kanji, 120), {90, 30}},
        {"characters outside the basic plane count one", 2, repeat(outside, 100), {90, 10}},
        {"narrower than 180 mm: whole", 2, repeat(x, 89), {89}},
        {"exactly 180 mm wide", 2, repeat(x, 90), {90}},
        {"one past 180 mm", 2, repeat(x, 91), {90, 1}},
        {"1 mm each", 1, repeat(x, 400), {180, 180, 40}},
        {"wider than 180 mm at 50: cut at 50", 5, repeat(x, 120), {50, 50, 20}},
        {"exactly 50 characters", 5, repeat(x, 50), {50}},
        {"an empty line prints empty", 2, QString(), {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedMeasurer m(c.perChar);
        const QStringList pieces = breakManualLine(c.line, m);
        EXPECT_EQ(pieceLengths(pieces), c.pieces);
        EXPECT_EQ(pieces.join(QString()), c.line);  // cut anywhere, nothing lost
    }
}

TEST(ManualLayout, EachPrintedLineOneLineHeightDownFrom20mm) {
    FixedMeasurer m(2, 4.5);
    const QStringList lines{QStringLiteral("first"), QString(), QStringLiteral("x").repeated(120)};
    const std::vector<ManualLine> out = layoutManual(lines, m);
    const std::vector<ManualLine> expected{
        {0, 20, QStringLiteral("first")},
        {0, 24.5, QString()},
        {0, 29, QStringLiteral("x").repeated(90)},
        {0, 33.5, QStringLiteral("x").repeated(30)},
    };
    EXPECT_EQ(out, expected);
}

TEST(ManualLayout, ANewPageStartsOnlyBelow277mm) {
    // Lines 1 mm apart: after the line at 276 mm the position is 277, still on the page; the
    // line at 277 mm moves it to 278 and the next line starts a page at 20 mm.
    FixedMeasurer m(1, 1);
    const std::vector<ManualLine> out = layoutManual(QStringList(300, QStringLiteral("a")), m);
    ASSERT_EQ(out.size(), 300u);
    EXPECT_EQ(out[256], (ManualLine{0, 276, QStringLiteral("a")}));
    EXPECT_EQ(out[257], (ManualLine{0, 277, QStringLiteral("a")}));
    EXPECT_EQ(out[258], (ManualLine{1, 20, QStringLiteral("a")}));
    EXPECT_EQ(out[299], (ManualLine{1, 61, QStringLiteral("a")}));
}

TEST(ManualLayout, APieceOfALongLineCanStartTheNextPage) {
    FixedMeasurer m(2, 100);
    // 20, 120, 220, then 320 > 277: the third piece goes to the next page.
    const std::vector<ManualLine> out = layoutManual({QStringLiteral("x").repeated(300)}, m);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2].page, 0);
    EXPECT_EQ(out[2].topMm, 220);
    EXPECT_EQ(out[3].page, 1);
    EXPECT_EQ(out[3].topMm, 20);
}

int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.readAll();
    int pages = 0;
    for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0;
         at = bytes.indexOf("/Type /Page", at + 1))
        if (bytes.mid(at + 11, 1) != "s") ++pages;
    return pages;
}

TEST(ManualPrint, PrintsThePagesOfTheLayoutIntoAFile) {
    test::TempDir dir;
    struct Case {
        int lines;
        int pages;  // lines of 36 units at 360 dpi are about 2.5 mm apart: about 100 lines a page
    };
    for (const Case c : {Case{1, 1}, Case{150, 2}, Case{250, 3}}) {
        SCOPED_TRACE(c.lines);
        const QString path = QString::fromStdString(
            (dir.path() / ("manual" + std::to_string(c.lines) + ".pdf")).string());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        EXPECT_EQ(printManual(QStringList(c.lines, QStringLiteral("KARVO の使い方")), printer),
                  std::nullopt);
        EXPECT_EQ(pdfPages(path), c.pages);
    }
}

}  // namespace
}  // namespace karvo::ui
