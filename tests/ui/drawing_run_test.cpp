// SPDX-License-Identifier: MIT
// Tests of the drawing run from the main window: the stock files it writes, the canvas window
// it shows at the chosen size and place, its messages as boxes in the order the run gives
// them, a stock file that cannot be written, and the way back to the main window.
#include "ui/drawing_run.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <sstream>

#include "model/messages.h"
#include "ui/form1.h"
#include "ui_support.h"

namespace karvo::ui {
namespace {

using test::child;
using test::q;

// Binary mode matters because the stock files are compared with their "\r\n" line ends, which a
// text-mode read could translate on some platforms. A file that does not open yields an empty
// string, so the comparison fails instead of throwing.
std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The example page's files as the start folder.
class DrawingRunTest : public test::MainWindowTest {
  protected:
    // The copies go into m_start before a test calls start(), so the form finds the files in its
    // start folder. Subfolders are skipped, and copy_file throws if a file of that name is already
    // there.
    DrawingRunTest() {
        for (const auto& e : std::filesystem::directory_iterator(
                 std::filesystem::path(KARVO_SOURCE_DIR) / "examples"))
            if (e.is_regular_file())
                std::filesystem::copy_file(e.path(), m_start / e.path().filename());
    }

    // Clicks in the form m_form refers to, so start() or restart() has to come first. The click is
    // handled before the call returns, which lets a test check boxes and windows on the next line.
    void draw() { QTest::mouseClick(child<QPushButton>(*m_form, "Command1"), Qt::LeftButton); }

    std::string startPath(const char* name) const { return (m_start / name).string(); }
};

// In a slot number the tens digit picks the stock file and the units digit the slot within it: 14
// is the fourth path of stock1.txt, 21 the first of stock2.txt. The second argument of assign() is
// the browser the file is taken from.
TEST_F(DrawingRunTest, ChosenFilesAreDrawnStoredAndBackAfterARestart) {
    Form1& form = start();
    form.browser(2).patternBox()->setText(QStringLiteral("*_z.dat"));
    assign(11, 1, QStringLiteral("1_hill.dat"));
    assign(21, 2, QStringLiteral("1_hill_z.dat"));
    assign(31, 3, QStringLiteral("1_hill.txt"));
    assign(22, 2,
           QStringLiteral("2_saddle_z.dat"));  // slot B: a numeric file without a format file
    assign(14, 1, QStringLiteral("4_sinc.dat"));
    draw();

    // Slot B has numbers but no format file, and the run passes over it without a message.
    EXPECT_TRUE(m_dialogs.boxes.empty());
    EXPECT_FALSE(form.isVisible());
    CanvasWindow* canvas = form.canvasWindow();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->isVisible());
    EXPECT_EQ(canvas->windowTitle(), QStringLiteral("KVO Canvas"));
    EXPECT_FALSE(canvas->virtualCanvasWindow().isVisible());
    EXPECT_EQ(canvas->virtualCanvasWindow().windowTitle(), QStringLiteral("Virtual Canvas"));
    // Something was drawn on the page picture.
    const QImage& page = canvas->page().picture->image();
    // Looks at every second pixel in both directions and stops at the first one that is not white,
    // so a drawn page ends the search early.
    bool inked = false;
    for (int y = 0; y < page.height() && !inked; y += 2)
        for (int x = 0; x < page.width() && !inked; x += 2)
            inked = page.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(inked);

    const std::string d = m_start.string();
    // Each stock file has nine lines: "/", the folder, the pattern and six paths, with an empty
    // line for an empty path. Here the paths are 1_hill.dat, two empty lines, 4_sinc.dat in fourth
    // place and two more empty lines.
    EXPECT_EQ(readBytes(m_stockFolder / "stock1.txt"),
              "/\r\n" + d + "\r\n*.dat\r\n" + startPath("1_hill.dat") + "\r\n\r\n\r\n" +
                  startPath("4_sinc.dat") + "\r\n\r\n\r\n");
    // Slot B's path would be the second one, but that line is empty: the numeric file without a
    // format file is not stored. The six line ends after the first path close it and five empty
    // lines.
    EXPECT_EQ(
        readBytes(m_stockFolder / "stock2.txt"),
        "/\r\n" + d + "\r\n*_z.dat\r\n" + startPath("1_hill_z.dat") + "\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(readBytes(m_stockFolder / "stock3.txt"),
              "/\r\n" + d + "\r\n*.txt\r\n" + startPath("1_hill.txt") + "\r\n\r\n\r\n\r\n\r\n\r\n");

    Form1& again = restart();
    EXPECT_EQ(again.slotBox(11)->text(), q(startPath("1_hill.dat")));
    EXPECT_EQ(again.slotBox(21)->text(), q(startPath("1_hill_z.dat")));
    EXPECT_EQ(again.slotBox(31)->text(), q(startPath("1_hill.txt")));
    EXPECT_EQ(again.slotBox(14)->text(), q(startPath("4_sinc.dat")));
    // Follows from the empty second path in stock2.txt; the selection was dropped at the run, not
    // at the restart.
    EXPECT_TRUE(again.slotBox(22)->text().isEmpty());
    EXPECT_EQ(again.browser(2).filter(), QStringLiteral("*_z.dat"));
    EXPECT_EQ(again.browser(3).filter(), QStringLiteral("*.txt"));
}

TEST_F(DrawingRunTest, TheNumericPatternShownAtTheRunIsTheFilterAfterARestart) {
    start();  // the numeric box shows "*.dat2" while its list filters "*.dat"
    // No slot is assigned, yet the run still stores the patterns. What is stored is the text in
    // the box, not the filter the list was using.
    draw();
    Form1& again = restart();
    EXPECT_EQ(again.browser(2).patternText(), QStringLiteral("*.dat2"));
    EXPECT_EQ(again.browser(2).filter(), QStringLiteral("*.dat2"));
    // Shows that the restored pattern really filters the list and is not just displayed.
    EXPECT_EQ(again.browser(2).fileNames(), QStringList{QStringLiteral("c.dat2")});
}

TEST_F(DrawingRunTest, TheCanvasWindowHasTheClientSizeOfTheChosenSizeAtItsPlace) {
    // Width and height are in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips, so a height
    // of 10500 becomes 700 pixels.
    struct Case {
        int clicks;  // on the size button
        double width, height;
    };
    for (const Case c : {Case{0, 11907, 10500}, Case{1, 11500, 10000}, Case{6, 10000, 7500}}) {
        SCOPED_TRACE(c.clicks);
        // Without a settings file each case starts from the defaults, which the case with no
        // clicks relies on for 11907 by 10500, and all cases for the place 1000, 500.
        std::filesystem::remove(m_settingsFile);
        Form1& form = restart();
        for (int i = 0; i < c.clicks; ++i)
            QTest::mouseClick(child<QPushButton>(form, "Command7"), Qt::LeftButton);
        draw();
        ASSERT_NE(form.canvasWindow(), nullptr);
        const TwipScale scale = TwipScale::ofPrimaryScreen();
        EXPECT_EQ(form.canvasWindow()->size(), scale.size(c.width, c.height));
        EXPECT_EQ(form.canvasWindow()->pos(), scale.point(1000, 500));
        // This window takes its size in pixels from its image, not from the chosen size in twips.
        EXPECT_EQ(form.canvasWindow()->virtualCanvasWindow().size(),
                  form.canvasWindow()->page().virtualCanvas->image().size());
        // The window manager may not resize them: their smallest and largest size are the size.
        for (const QWidget* w :
             {static_cast<QWidget*>(form.canvasWindow()),
              static_cast<QWidget*>(&form.canvasWindow()->virtualCanvasWindow())}) {
            // The object name is added to a failure because both windows pass through the same two
            // checks.
            EXPECT_EQ(w->minimumSize(), w->size()) << w->objectName().toStdString();
            EXPECT_EQ(w->maximumSize(), w->size()) << w->objectName().toStdString();
        }
    }
}

TEST_F(DrawingRunTest, BackShowsTheMainWindowAndTheNextCanvasOpensWhereItWasLeft) {
    Form1& form = start();
    draw();
    CanvasWindow* canvas = form.canvasWindow();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->backButton()->objectName(), QStringLiteral("Command3"));
    // The place is set in pixels but kept by the form in twips. At 96 dpi 40 and 60 pixels become
    // 600 and 900 twips, and the next canvas must land on the same pixels again.
    canvas->move(40, 60);
    QTest::mouseClick(canvas->backButton(), Qt::LeftButton);
    // The canvas window goes away by a deferred delete, which needs this call to take place in a
    // test. The pointer canvas must not be used after it.
    test::runDeferredDeletes();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.canvasWindow(), nullptr);
    const TwipScale scale = TwipScale::ofPrimaryScreen();
    EXPECT_EQ(form.canvasLeft(), static_cast<float>(scale.twipsX(40)));
    EXPECT_EQ(form.canvasTop(), static_cast<float>(scale.twipsY(60)));

    // A second run from the same form, without a restart: the place now comes from canvasLeft()
    // and canvasTop(), not from the default.
    draw();
    ASSERT_NE(form.canvasWindow(), nullptr);
    EXPECT_EQ(form.canvasWindow()->pos(), QPoint(40, 60));
    // Closing it through its frame goes back too.
    form.canvasWindow()->close();
    test::runDeferredDeletes();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.canvasWindow(), nullptr);
}

TEST_F(DrawingRunTest, TheCanvasWindowsExitButtonEndsTheProgram) {
    Form1& form = start();
    draw();
    // The spy has to exist before the click, since it counts only signals sent after it is
    // connected. The button sits on the canvas window, but the request is sent by the main form.
    QSignalSpy exit(&form, &Form1::exitRequested);
    QTest::mouseClick(child<QPushButton>(*form.canvasWindow(), "Command2"), Qt::LeftButton);
    EXPECT_EQ(exit.count(), 1);
}

TEST_F(DrawingRunTest, MessagesAreBoxesInTheOrderOfTheRunThePageCheckLast) {
    test::FormatLines bad;
    bad.line2 = "30, 20, 1, 0, 5";          // LDR 5
    bad.line1 = "60, 40, 250, 0, 5, 0, 0";  // so tall the page overflows
    write(m_start / "bad_a.dat", bad.text());
    test::FormatLines font;
    font.line1 = "60, 40, 30, 0, 5, 0, 2";  // FNT 2
    write(m_start / "font_e.dat", font.text());
    Form1& form = start();
    assign(11, 1, QStringLiteral("bad_a.dat"));
    assign(15, 1, QStringLiteral("font_e.dat"));
    draw();

    // Slot A's file causes both the first box and the overflow, yet the overflow box follows slot
    // E's. The two bad values are replaced and drawing goes on, so the run reaches the page check.
    // The assertion guards the indexing that follows.
    ASSERT_EQ(m_dialogs.boxes.size(), 3u);
    EXPECT_EQ(m_dialogs.boxes[0].title, QStringLiteral(" 1st Format Data Error"));
    EXPECT_EQ(
        m_dialogs.boxes[0].text,
        QStringLiteral("LDR は -2, -1, 1, 2 の中から選んで下さい。LDR=1 として描画を継続します。"));
    EXPECT_EQ(m_dialogs.boxes[1].title, QString());  // slot E
    EXPECT_EQ(m_dialogs.boxes[1].text,
              QStringLiteral("FNT は 0, 1 から選んで下さい。FNT=0 として描画を継続します。"));
    // Both shown while the virtual canvas was up and the main window hidden.
    EXPECT_TRUE(m_dialogs.boxes[0].parentVisible);
    EXPECT_EQ(m_dialogs.boxes[2].title, QStringLiteral("Format Data Error"));
    EXPECT_EQ(m_dialogs.boxes[2].text, QStringLiteral("ページを越えます。印刷はできません。"));
    // The page check comes over the canvas window, once it is shown.
    EXPECT_EQ(m_dialogs.boxes[2].parent, form.canvasWindow());
    EXPECT_TRUE(m_dialogs.boxes[2].parentVisible);
    EXPECT_TRUE(form.canvasWindow()->page().result.overflow);
    // A box about a file names it in its details, and what to fix in it; the page check
    // concerns no file and tells how far the page reaches.
    const QString a = q(m_start / "bad_a.dat");
    const QString e = q(m_start / "font_e.dat");
    EXPECT_EQ(m_dialogs.boxes[0].details,
              "ファイル: " + a + "\nslot A, format file " + a +
                  ": line 6, value 5 (LDR) is 5; it must be -2, -1, 1 or 2; 1 is used");
    // Values are counted from 1: in "60, 40, 30, 0, 5, 0, 2" the seventh is the 2 that is refused.
    EXPECT_EQ(m_dialogs.boxes[1].details,
              "ファイル: " + e + "\nslot E, format file " + e +
                  ": line 4, value 7 (FNT) is 2; it must be 0 (Mincho) or 1 (Gothic); 0 is used");
    // Only the start and the end are compared, leaving out the measured length between them.
    EXPECT_TRUE(m_dialogs.boxes[2].details.startsWith(
        QStringLiteral("the page's graphs and comments reach ")))
        << m_dialogs.boxes[2].details.toStdString();
    EXPECT_TRUE(m_dialogs.boxes[2].details.endsWith(
        QStringLiteral(" mm from the top of the page; a printed page holds 279 mm (make the boxes "
                       "or offsets smaller, or move a slot to another page)")));
}

TEST_F(DrawingRunTest, AStockFileThatCannotBeWrittenIsToldOnceAfterThePage) {
    // A regular file in place of a parent folder makes creating the stock folder fail whatever
    // rights the user running the tests has.
    write(m_dir.path() / "blocked", "a file where the stock folder should be");
    m_stockFolder = m_dir.path() / "blocked" / "karvo";
    Form1& form = start();
    assign(11, 1, QStringLiteral("1_hill.dat"));
    assign(21, 2, QStringLiteral("1_hill_z.dat"));
    draw();
    ASSERT_NE(form.canvasWindow(), nullptr);
    EXPECT_TRUE(form.canvasWindow()->isVisible());
    // Three stock files cannot be written, but they share one box.
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].title, QStringLiteral("ストックファイルエラー"));
    // The text after the blank line is left out of the comparison.
    EXPECT_TRUE(m_dialogs.boxes[0].text.startsWith(
        QStringLiteral("ファイルの選択を保存できませんでした（stock1.txt〜stock3.txt）。\n"
                       "描画はそのまま行いました。次に起動したときには、この選択は復元されません。"
                       "\n\n")));
    EXPECT_TRUE(m_dialogs.boxes[0].parentVisible);
    // The boxes of the main window still hold the selection.
    EXPECT_EQ(form.slotBox(11)->text(), q(startPath("1_hill.dat")));
}

TEST(BoxMessages, AMessageAboutAFileNamesItInTheDetails) {
    test::RecordingDialogs dialogs;
    BoxMessages messages(dialogs, nullptr);
    // The details are the file line and the detail, joined by a line break only when both are
    // present. With neither they stay empty.
    struct Case {
        std::string file;
        std::string detail;
        QString details;
    };
    const Case cases[] = {
        {"/data/slot e/5_temperature_z.dat", "", "ファイル: /data/slot e/5_temperature_z.dat"},
        {"", "", ""},  // contents in memory: no file to name
        {"/d/e_z.dat", "slot E, numeric file /d/e_z.dat: the file ends after 3 of 4 heights",
         "ファイル: /d/e_z.dat\nslot E, numeric file /d/e_z.dat: the file ends after 3 of 4 "
         "heights"},
        {"", "slot E, numeric file: the file ends after 3 of 4 heights",
         "slot E, numeric file: the file ends after 3 of 4 heights"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The recorder is shared by the cases, so it is emptied to let the count of one box hold
        // for each.
        dialogs.boxes.clear();
        messages.showAbout(
            {"", "データが不正です。ファイルを見直して下さい。描画を中断します。", c.detail},
            c.file);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].title, QString());
        EXPECT_EQ(dialogs.boxes[0].text,
                  "データが不正です。ファイルを見直して下さい。描画を中断します。");
        EXPECT_EQ(dialogs.boxes[0].details, c.details);
    }
}

TEST(BoxMessages, ShowEachMessageAtOnceAndKeepThePageCheck) {
    test::RecordingDialogs dialogs;
    BoxMessages messages(dialogs, nullptr);
    messages.show({" 2nd Graph Data Error",
                   "データ数が不正です。ファイルを見直して下さい。描画を中断します。"});
    // This message is held back instead of shown, so the count below stays at one until
    // showPageCheck() brings it up.
    messages.show({"Format Data Error", "ページを越えます。印刷はできません。"});
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral(" 2nd Graph Data Error"));
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("データ数が不正です。ファイルを見直して下さい。描画を中断します。"));
    messages.showPageCheck(nullptr);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].text, QStringLiteral("ページを越えます。印刷はできません。"));
    messages.showPageCheck(nullptr);  // shown once
    EXPECT_EQ(dialogs.boxes.size(), 2u);
}

}  // namespace
}  // namespace karvo::ui
