// SPDX-License-Identifier: MIT
// Tests of the help window: its layout, the manual read again at every opening, the way back,
// printing from the file, and a missing manual or printer told in a box.
#include "ui/form4.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>

#include "language/language.h"
#include "support/temp_files.h"
#include "ui/twips.h"
#include "ui_support.h"

namespace karvo::ui {
namespace {

using test::child;
using test::q;

// Drives the help window the way a user would and checks what it shows, says and prints. The
// fixture's helpers click Command3 on the main form and read Text1 back, so each test that opens
// help calls start() before them; m_manual holds the text to show, m_printers supplies the printer
// and m_dialogs collects the message boxes. The ManualPlaces tests leave the main window out: they
// check the list of places, or build a Form4 straight from such a list and call readManual. The
// last test compares the section numbers of two manuals on disk.
class Form4Test : public test::MainWindowTest {
  protected:
    void openHelp() { QTest::mouseClick(child<QPushButton>(*m_form, "Command3"), Qt::LeftButton); }
    QString helpText() const {
        return child<QPlainTextEdit>(m_form->helpWindow(), "Text1")->toPlainText();
    }
};

TEST_F(Form4Test, StandsWhereItsLayoutPutsIt) {
    const Form1& form = start();
    const Form4& help = form.helpWindow();
    // Layout figures are in twips, 1/1440 inch, and go through the primary screen's scale, so the
    // expectations follow the resolution the test runs at. At 96 dpi, 975 twips would be 65
    // pixels.
    const TwipScale scale = TwipScale::ofPrimaryScreen();
    EXPECT_EQ(help.windowTitle(), QStringLiteral("KARVOの使い方"));
    EXPECT_EQ(help.size(), scale.size(9885, 7425));
    struct Case {
        const char* name;
        const char* caption;
        double left, top, width, height;
    };
    const Case cases[] = {{"Command1", "印刷", 240, 0, 975, 375},
                          {"Command2", "戻る", 1560, 0, 975, 375}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* b = child<QPushButton>(help, c.name);
        EXPECT_EQ(b->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(b->geometry(), scale.rect(c.left, c.top, c.width, c.height));
    }
    // The text box reaches past the window: 9900 wide against 9885, and 360 + 7100 = 7460 against
    // a height of 7425. Its top at 360 also lies 15 twips above the lower edge of the buttons at
    // 375.
    EXPECT_EQ(child<QPlainTextEdit>(help, "Text1")->geometry(), scale.rect(0, 360, 9900, 7100));
}

TEST_F(Form4Test, OpensWithTheManualAsItIsNowAndGoesBack) {
    write(m_manual, "ＫＡＲＶＯ の使い方\r\n\r\n第 1 行\r\n");
    Form1& form = start();
    openHelp();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.helpWindow().isVisible());
    // Each CR LF comes out as one newline, the blank line is kept, and the line end that closes
    // the file adds no empty line after the last one.
    EXPECT_EQ(helpText(), QStringLiteral("ＫＡＲＶＯ の使い方\n\n第 1 行"));

    QTest::mouseClick(child<QPushButton>(form.helpWindow(), "Command2"), Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.helpWindow().isVisible());

    // The file changes while the same form lives on, so text kept from the first opening would
    // fail the next check.
    write(m_manual, "changed\r\n");
    openHelp();
    EXPECT_EQ(helpText(), QStringLiteral("changed"));
    form.helpWindow().close();  // through the frame: back as well
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(m_dialogs.boxes.empty());

    // Esc is 戻る as well, with the focus in the manual's text.
    openHelp();
    form.helpWindow().activateWindow();
    // A widget holds the keyboard focus only in an active window, so setFocus() below counts only
    // after this wait has succeeded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form.helpWindow()));
    QWidget* text = child<QWidget>(form.helpWindow(), "Text1");
    text->setFocus();
    // The key goes to the text box, not to the window, which shows that the editor does not
    // swallow Esc.
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.helpWindow().isVisible());
}

TEST_F(Form4Test, AManualWrittenOnWindowsReadsToo) {
    // 0x83 cannot start a UTF-8 sequence, so these bytes give the expected word only when the
    // reader turns to CP932.
    write(m_manual, "\x83\x66\x81\x5b\x83\x5e\r\n");  // "データ" in CP932
    start();
    openHelp();
    EXPECT_EQ(helpText(), QStringLiteral("データ"));
}

TEST_F(Form4Test, AMissingManualIsToldAndTheWindowStillWorks) {
    // Nothing was written to m_manual, so the opening finds no file.
    Form1& form = start();
    openHelp();
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].title, QStringLiteral("KARVOの使い方"));
    EXPECT_TRUE(m_dialogs.boxes[0].text.contains(QStringLiteral("karvo.txt が見つかりません")));
    EXPECT_TRUE(m_dialogs.boxes[0].text.contains(q(m_manual)));
    EXPECT_TRUE(form.helpWindow().isVisible());
    // Printing needs the manual too, so this click adds a second box to the one from the opening.
    QTest::mouseClick(child<QPushButton>(form.helpWindow(), "Command1"), Qt::LeftButton);
    ASSERT_EQ(m_dialogs.boxes.size(), 2u);
    EXPECT_TRUE(m_dialogs.boxes[1].text.endsWith(QStringLiteral("印刷できません。")));
    QTest::mouseClick(child<QPushButton>(form.helpWindow(), "Command2"), Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(Form4Test, PrintsFromTheFileAndTheButtonSaysReprint) {
    write(m_manual, "一行目\r\n二行目\r\n");
    const QString pdf = q(m_dir.path() / "manual.pdf");
    int printers = 0;
    // The lambda holds `printers` and `pdf` by reference; both must outlive every click that
    // prints.
    m_printers = [&](QString*) {
        ++printers;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    };
    Form1& form = start();
    openHelp();
    auto* print = child<QPushButton>(form.helpWindow(), "Command1");
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(print->text(), QStringLiteral("再印刷"));
    EXPECT_EQ(printers, 1);
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.read(5) == "%PDF-");
    EXPECT_TRUE(m_dialogs.boxes.empty());
}

TEST_F(Form4Test, NoPrinterIsToldInABox) {
    write(m_manual, "x\r\n");
    // A null printer means failure, with the reason left in whyNot; the box must show that reason
    // word for word.
    m_printers = [](QString* whyNot) -> std::unique_ptr<QPrinter> {
        *whyNot = QStringLiteral(
            "プリンタが見つかりません。既定のプリンタを設定してから印刷して下さい。");
        return nullptr;
    };
    Form1& form = start();
    openHelp();
    QTest::mouseClick(child<QPushButton>(form.helpWindow(), "Command1"), Qt::LeftButton);
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(
        m_dialogs.boxes[0].text,
        QStringLiteral("プリンタが見つかりません。既定のプリンタを設定してから印刷して下さい。"));
    EXPECT_TRUE(form.helpWindow().isVisible());
}

TEST(ManualPlaces, BesideTheProgramThenInstalledThenTheDesktopsDataFolders) {
    const QStringList places = manualPlaces(QStringLiteral("/opt/karvo/bin"));
    // Asking for three places leaves at least one data folder for the loop below, which would
    // otherwise check nothing.
    ASSERT_GE(places.size(), 3);
    EXPECT_EQ(places[0], QStringLiteral("/opt/karvo/bin/karvo.txt"));
    EXPECT_EQ(places[1], QStringLiteral("/opt/karvo/share/karvo/karvo.txt"));
    for (const QString& p : places.mid(2))
        EXPECT_TRUE(p.endsWith(QStringLiteral("/karvo/karvo.txt"))) << p.toStdString();
}

TEST(ManualPlaces, AManualThatCannotBeReadIsToldWithItsPlaceAndWhy) {
    test::TempDir dir;
    const QString base = q(dir.path().string());
    std::filesystem::create_directory(dir.path() / "folder");
    const std::string locked = dir.write("locked.txt", "manual\r\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    struct Case {
        const char* name;
        QStringList places;
        QString whyNot;
        bool needsPermissions;
    };
    // The list of places searched appears only when none of them holds anything. The folder in the
    // second case ends the search: the message names it and its reason, and /b/karvo.txt is not
    // mentioned.
    const Case cases[] = {
        {"nowhere",
         {base + QStringLiteral("/a/karvo.txt"), base + QStringLiteral("/b/karvo.txt")},
         QStringLiteral("マニュアル karvo.txt が見つかりません。次の場所を探しました。\n") + base +
             QStringLiteral("/a/karvo.txt\n") + base + QStringLiteral("/b/karvo.txt"),
         false},
        {"a folder first",
         {base + QStringLiteral("/folder"), base + QStringLiteral("/b/karvo.txt")},
         QStringLiteral("マニュアル ") + base +
             QStringLiteral("/folder を読めません。\n通常のファイルではありません。"),
         false},
        {"no permission to read",
         {q(locked)},
         QStringLiteral("マニュアル ") + q(locked) +
             QStringLiteral(" を読めません。\nファイルを読めません（読み取りの許可がないか、"
                            "読み取りに失敗しました）。"),
         true},
    };
    test::RecordingDialogs dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Root reads a file whatever its permissions.
        if (c.needsPermissions && ::geteuid() == 0) continue;
        const Form4 help(c.places, dialogs);
        QString whyNot;
        EXPECT_FALSE(help.readManual(&whyNot).has_value());
        EXPECT_EQ(whyNot, c.whyNot);
    }
}

TEST(ManualPlaces, TheProgramsOwnManualIsFoundInTheBuildTree) {
    test::RecordingDialogs dialogs;
    // Sections 0 to -2 drop the last path component, so "/build/app/tool" would become
    // "/build/app".
    const QString buildApp = QStringLiteral(KARVO_RENDER_EXE).section(QLatin1Char('/'), 0, -2);
    Form4 help(manualPlaces(buildApp), dialogs);
    QString whyNot;
    const auto lines = help.readManual(&whyNot);
    ASSERT_TRUE(lines.has_value()) << whyNot.toStdString();
    EXPECT_TRUE(
        lines->join(QLatin1Char('\n')).contains(QStringLiteral("ＫＡＲＶＯ １．０４　使い方")));
}

TEST(ManualPlaces, NameTheManualOfTheUsersLanguageWhichTheBuildTreeHolds) {
    // The translation is installed before manualPlaces() and the Form4 constructor run, because
    // the file name and the window title are expected in the language in force at that time.
    language::Translation english("en");
    english.install();
    const QStringList places = manualPlaces(QStringLiteral("/opt/karvo/bin"));
    ASSERT_GE(places.size(), 2);
    EXPECT_EQ(places[0], QStringLiteral("/opt/karvo/bin/karvo.en.txt"));
    EXPECT_EQ(places[1], QStringLiteral("/opt/karvo/share/karvo/karvo.en.txt"));

    test::RecordingDialogs dialogs;
    const QString buildApp = QStringLiteral(KARVO_RENDER_EXE).section(QLatin1Char('/'), 0, -2);
    Form4 help(manualPlaces(buildApp), dialogs);
    EXPECT_EQ(help.windowTitle(), QStringLiteral("How to use KARVO"));
    QString whyNot;
    const auto lines = help.readManual(&whyNot);
    ASSERT_TRUE(lines.has_value()) << whyNot.toStdString();
    EXPECT_TRUE(
        lines->join(QLatin1Char('\n')).contains(QStringLiteral("KARVO 1.04  How to use it")));
}

// The numbers of the chapters and sections of a manual, in their order ("1", "3.1", ...): the
// headings at the start of a line; full-width digits read as digits.
QStringList sectionNumbers(const QString& path) {
    QFile file(path);
    // A failed open is recorded but does not stop the function; the text is then empty and so is
    // the result.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QString text = QString::fromUtf8(file.readAll());
    for (QChar& c : text) {
        // U+FF13, for example, is 3 above U+FF10 and becomes '3'. Each replacement is one
        // character for one, so the text is changed in place.
        if (c >= QChar(0xff10) && c <= QChar(0xff19)) c = QChar(u'0' + (c.unicode() - 0xff10));
        if (c == QChar(0xff0e)) c = QLatin1Char('.');
        if (c == QChar(0x3000)) c = QLatin1Char(' ');
    }
    QStringList numbers;
    // The second number is optional: "3. Title" gives "3" and "3.1 Title" gives "3.1". Something
    // must follow on the same line, so a bare "3." is no heading. The multiline option lets ^
    // match at every line start.
    const QRegularExpression head(QStringLiteral("^(\\d+)\\.(\\d+)?[ \\S]"),
                                  QRegularExpression::MultilineOption);
    for (auto it = head.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        numbers << (m.captured(2).isEmpty() ? m.captured(1) : m.captured(1) + '.' + m.captured(2));
    }
    return numbers;
}

TEST(ManualPlaces, TheEnglishManualHasTheSectionsOfTheJapaneseOne) {
    const QStringList japanese = sectionNumbers(QStringLiteral(KARVO_SOURCE_DIR "/docs/karvo.txt"));
    const QStringList english =
        sectionNumbers(QStringLiteral(KARVO_SOURCE_DIR "/docs/karvo.en.txt"));
    // Two empty lists would compare equal, so this lower bound keeps the next check from passing
    // when no headings are found.
    EXPECT_GE(japanese.size(), 25);
    EXPECT_EQ(english, japanese);
}

}  // namespace
}  // namespace karvo::ui
