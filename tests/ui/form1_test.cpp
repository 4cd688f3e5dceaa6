// SPDX-License-Identifier: MIT
// Tests of the main window: its layout and captions, which box a clicked file goes to, the
// size button and its stored letter, the "▲" and "◆" buttons, and the start-up from the
// stock files and the size setting.
#include "ui/form1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <memory>
#include <vector>

#include "painter/qt_fonts.h"
#include "render/page_scale.h"
#include "ui/twips.h"
#include "ui_support.h"

namespace karvo::ui {
namespace {

using test::child;
using test::q;

class Form1Test : public test::MainWindowTest {};

// Expected places go through the screen's own scale, so the table holds at any resolution. At 15
// twips a pixel, Command1 with 240, 120, 975, 375 stands at 16, 8 and measures 65 by 25 pixels.
QRect expectedRect(double left, double top, double width, double height) {
    return TwipScale::ofPrimaryScreen().rect(left, top, width, height);
}

TEST_F(Form1Test, EveryControlStandsWhereTheLayoutPutsItInTwips) {
    const Form1& form = start();
    struct Case {
        const char* name;
        double left, top, width, height;
    };
    // Near twins such as 3855 by 270 and 3852 by 264 are separate values and should not be evened
    // out: at 15 twips a pixel the first is exactly 257 by 18, while the second comes to 256.8 by
    // 17.6 and depends on the scale's rounding.
    const Case cases[] = {
        {"Command1", 240, 120, 975, 375},   {"Command2", 1560, 120, 972, 372},
        {"Command3", 2880, 120, 972, 372},  {"Command7", 4200, 120, 975, 375},
        {"Label1", 120, 720, 1935, 255},    {"Label2", 120, 2760, 2055, 255},
        {"Label3", 120, 4800, 2295, 255},   {"Text11", 120, 960, 3855, 270},
        {"Text12", 120, 1200, 3855, 270},   {"Text13", 120, 1440, 3855, 270},
        {"Text14", 120, 1680, 3855, 270},   {"Text15", 120, 1920, 3852, 264},
        {"Text16", 120, 2160, 3852, 264},   {"Text21", 120, 3000, 3855, 270},
        {"Text24", 120, 3720, 3855, 270},   {"Text26", 120, 4200, 3852, 264},
        {"Text31", 120, 5040, 3855, 270},   {"Text35", 120, 6000, 3852, 264},
        {"Text36", 120, 6240, 3852, 264},   {"Text1", 4080, 600, 1695, 270},
        {"File1", 4080, 960, 1695, 1350},   {"Drive1", 5880, 600, 2292, 276},
        {"Dir1", 5880, 960, 3015, 1560},    {"Command6", 8280, 600, 375, 255},
        {"Text2", 4080, 2640, 1815, 270},   {"File2", 4080, 3000, 1815, 1350},
        {"Drive2", 6000, 2640, 2172, 276},  {"Dir2", 6000, 3000, 2895, 1560},
        {"Command4", 8280, 2640, 375, 255}, {"Text3", 4080, 4680, 1815, 270},
        {"File3", 4080, 5040, 1815, 1350},  {"Drive3", 6000, 4680, 2172, 276},
        {"Dir3", 6000, 5040, 2895, 1560},   {"Command5", 8280, 4680, 375, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QWidget* w = child<QWidget>(form, c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), expectedRect(c.left, c.top, c.width, c.height));
    }
    // The table above places some of the slot boxes; this loop checks that all eighteen exist. The
    // name is the kind times ten plus the slot, so Text24 is the fourth box of the second kind.
    for (int kind = 1; kind <= 3; ++kind)
        for (int slot = 1; slot <= 6; ++slot)
            EXPECT_NE(form.findChild<QLineEdit*>(QStringLiteral("Text%1").arg(kind * 10 + slot)),
                      nullptr);
    const TwipScale scale = TwipScale::ofPrimaryScreen();
    EXPECT_EQ(form.size(), scale.size(9075, 6705));
    EXPECT_EQ(form.pos(), scale.point(1000, 1000));
    // The help window exists from the start, already placed but hidden, so its position can be
    // checked without opening it.
    EXPECT_EQ(form.helpWindow().pos(), scale.point(1000, 500));
    EXPECT_FALSE(form.helpWindow().isVisible());
    // The canvas position is kept in twips, which is why it is compared with plain numbers and not
    // with scaled points like the two windows above.
    EXPECT_EQ(form.canvasLeft(), 1000);
    EXPECT_EQ(form.canvasTop(), 500);
}

// The captions are checked letter by letter, including the full-width digits and letters of the
// title and of the size caption; their ASCII look-alikes would not compare equal.
TEST_F(Form1Test, CaptionsAndFacesAreTheProgramsOwn) {
    const Form1& form = start();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ＫＡＲＶＯ １．０４"));
    struct Case {
        const char* name;
        const char* caption;
    };
    const Case buttons[] = {
        {"Command1", "描画開始"},  {"Command2", "終了"}, {"Command3", "ヘルプ"},
        {"Command7", "サイズ Ａ"}, {"Command4", "▲"},    {"Command5", "▲"},
        {"Command6", "◆"},
    };
    for (const Case& c : buttons) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(child<QPushButton>(form, c.name)->text(), QString::fromUtf8(c.caption));
    }
    const Case labels[] = {{"Label1", "書式データファイル"},
                           {"Label2", "数値データファイル"},
                           {"Label3", "コメントデータファイル"}};
    for (const Case& c : labels) {
        SCOPED_TRACE(c.name);
        const QLabel* l = child<QLabel>(form, c.name);
        EXPECT_EQ(l->text(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(l->font().bold());
        EXPECT_EQ(l->font().pointSizeF(), 9.0);
    }
    EXPECT_EQ(child<QPushButton>(form, "Command4")->font().pointSizeF(), 8.25);
    EXPECT_EQ(child<QPushButton>(form, "Command5")->font().pointSizeF(), 8.25);
    // The expected family passes through resolvedFamily() as well, so the check compares what the
    // named face leads to on this machine and not the bare name. Label1 asks for the proportional
    // face and Label2 for the fixed-pitch one.
    EXPECT_EQ(child<QLabel>(form, "Label1")->font().family(),
              surface::resolvedFamily("ＭＳ Ｐゴシック"));
    EXPECT_EQ(child<QLabel>(form, "Label2")->font().family(),
              surface::resolvedFamily("ＭＳ ゴシック"));
}

// On a first start the box and the filter may differ: browser 2 shows "*.dat2" but lists by
// "*.dat", and browser 3 shows "*.txt" but also lists the dat files. Each browser's box text and
// filter are therefore checked separately.
TEST_F(Form1Test, AFirstStartShowsTheStartFolderAndTheFirstPatterns) {
    Form1& form = start();
    struct Case {
        const char* pattern;
        const char* filter;
        QStringList names;
    };
    const Case cases[3] = {
        {"*.dat", "*.dat", {"a.dat", "B.DAT", "n_z.dat"}},
        {"*.dat2", "*.dat", {"a.dat", "B.DAT", "n_z.dat"}},
        {"*.txt", "*.dat;*.txt", {"a.dat", "B.DAT", "n_z.dat", "note.txt"}},
    };
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const Case& c = cases[n - 1];
        const FileBrowser& b = form.browser(n);
        EXPECT_EQ(b.directory(), q(m_start));
        EXPECT_EQ(b.patternText(), QString::fromUtf8(c.pattern));
        EXPECT_EQ(b.filter(), QString::fromUtf8(c.filter));
        EXPECT_EQ(b.fileNames(), c.names);
    }
    for (int kind = 1; kind <= 3; ++kind)
        for (int slot = 1; slot <= 6; ++slot)
            EXPECT_TRUE(form.slotBox(kind * 10 + slot)->text().isEmpty());
    // Zero stands for no waiting box; real boxes are numbered 11 to 36.
    EXPECT_EQ(form.selectedBox(), 0);
    EXPECT_EQ(child<QPushButton>(form, "Command7")->text(), QStringLiteral("サイズ Ａ"));
}

// A click on a slot box arms it, and a click in a file list then fills it if the list is of the
// same kind. The tens digit of the box number is that kind: box 23 takes files from list 2 and no
// other.
TEST_F(Form1Test, AClickedFileGoesIntoTheSelectedBoxOfItsKindOnly) {
    Form1& form = start();
    struct Step {
        int box;   // slot box clicked first, 0 for none
        int list;  // file list clicked then
        const char* file;
        int filled;  // the box that now holds the file, 0 for none
        int selectedAfter;
    };
    // The steps run on one window and build on each other. Box 12 is armed in the second step,
    // survives the click in list 3 and is filled in the third step without being clicked again, so
    // the order of the rows matters.
    const Step steps[] = {
        {23, 2, "B.DAT", 23, 0},
        {12, 3, "a.dat", 0, 12},  // the comment list does not fill a format box
        {0, 1, "a.dat", 12, 0},   // the format list then does
        {0, 1, "n_z.dat", 0, 0},  // no box waits: nothing
        {36, 3, "note.txt", 36, 0},
        {31, 1, "a.dat", 0, 31},
        {15, 1, "n_z.dat", 15, 0},  // the earlier selection is replaced; 31 stays empty
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.box << " then File" << s.list << " " << s.file);
        if (s.box != 0) {
            QTest::mouseClick(form.slotBox(s.box), Qt::LeftButton);
            EXPECT_EQ(form.selectedBox(), s.box);
        }
        test::clickEntry(form.browser(s.list).fileList(), QString::fromUtf8(s.file));
        if (s.filled != 0) {
            EXPECT_EQ(form.slotBox(s.filled)->text(), q(m_start / s.file));
        }
        // Filling the box ends the selection, while a click in a list of another kind leaves it
        // armed for the next try.
        EXPECT_EQ(form.selectedBox(), s.selectedAfter);
    }
    EXPECT_TRUE(form.slotBox(31)->text().isEmpty());
    // Page slots count from zero and the box numbers' last digit from one: box 12 becomes the
    // format of slots[1], box 23 the numeric file of slots[2] and box 36 the comment of slots[5].
    const render::PageSlots slots = form.pageSlots();
    EXPECT_EQ(slots[1].format.path(), (m_start / "a.dat").string());
    EXPECT_EQ(slots[2].numeric.path(), (m_start / "B.DAT").string());
    EXPECT_EQ(slots[4].format.path(), (m_start / "n_z.dat").string());
    EXPECT_EQ(slots[5].comment.path(), (m_start / "note.txt").string());
}

// The path is put together from the folder the list shows at the time of the click, so the file
// comes from "sub" and not from the start folder.
TEST_F(Form1Test, AFileOfAnotherFolderTakesThatFolder) {
    Form1& form = start();
    test::doubleClickDirectory(form.browser(1).dirList(), q(m_start / "sub"));
    assign(11, 1, QStringLiteral("s.dat"));
    EXPECT_EQ(form.slotBox(11)->text(), q(m_start / "sub" / "s.dat"));
}

// One click does two things: it empties the box and arms it. A user who then picks no file has
// thereby taken that file off the page.
TEST_F(Form1Test, AClickOnAFilledBoxEmptiesItEvenWithoutAFile) {
    Form1& form = start();
    assign(11, 1, QStringLiteral("a.dat"));
    ASSERT_FALSE(form.slotBox(11)->text().isEmpty());
    QTest::mouseClick(form.slotBox(11), Qt::LeftButton);
    EXPECT_TRUE(form.slotBox(11)->text().isEmpty());
    EXPECT_EQ(form.selectedBox(), 11);
    EXPECT_TRUE(form.pageSlots()[0].format.empty());  // slot A is not drawn now
}

// The window starts at Ａ, so the first click leads to Ｂ and the seventh wraps round to Ａ. The
// arrays begin with Ｂ for that reason.
TEST_F(Form1Test, TheSizeButtonCyclesTheSevenSizesAndStoresEachAtOnce) {
    Form1& form = start();
    auto* size = child<QPushButton>(form, "Command7");
    const char* captions[] = {"サイズ Ｂ", "サイズ Ｃ", "サイズ Ｄ", "サイズ Ｅ",
                              "サイズ Ｆ", "サイズ Ｇ", "サイズ Ａ"};
    // What is stored is the small ASCII letter, not the full-width capital of the caption.
    const char* letters[] = {"b", "c", "d", "e", "f", "g", "a"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i + 1);
        QTest::mouseClick(size, Qt::LeftButton);
        EXPECT_EQ(size->text(), QString::fromUtf8(captions[i]));
        // A fresh SizeSetting reads the file after every click, which shows that the size is
        // written at once and not when the program ends.
        EXPECT_EQ(store::SizeSetting(q(m_settingsFile)).read(), QString::fromUtf8(letters[i]));
    }
}

// A size that cannot be stored is told as stock files that cannot be written are; the button
// moves on all the same.
TEST_F(Form1Test, ASizeThatCannotBeStoredIsToldInAMessageBox) {
    std::filesystem::create_directory(m_settingsFile);  // no file can take its place
    Form1& form = start();
    auto* size = child<QPushButton>(form, "Command7");
    QTest::mouseClick(size, Qt::LeftButton);
    EXPECT_EQ(size->text(), QStringLiteral("サイズ Ｂ"));
    ASSERT_EQ(m_dialogs.boxes.size(), 1U);
    EXPECT_EQ(m_dialogs.boxes[0].title, QStringLiteral("設定エラー"));
    EXPECT_EQ(m_dialogs.boxes[0].text,
              QStringLiteral("キャンバスサイズの設定を保存できませんでした（tqrkvo.conf）。\n"
                             "サイズはそのまま変えました。次に起動したときには、このサイズは復元"
                             "されません。\n\n") +
                  q(m_settingsFile) + QStringLiteral(": it is a folder"));
    // The box belongs to the main window, so it is tied to the window whose button was pressed.
    EXPECT_EQ(m_dialogs.boxes[0].parent, &form);
    // The size in memory goes on from Ｂ to Ｃ although Ｂ could not be stored: a failed store does
    // not roll the button back, and one failure does not silence the next.
    QTest::mouseClick(size, Qt::LeftButton);
    EXPECT_EQ(size->text(), QStringLiteral("サイズ Ｃ"));
    EXPECT_EQ(m_dialogs.boxes.size(), 2U) << "each failed store is told";
}

TEST_F(Form1Test, TheSizeIsTheButtonsOwnNotReadBackFromItsCaption) {
    // The button's caption is written from the size it shows, never read back: whatever text
    // it carries (another language's, say), a click goes on from its size to the next.
    Form1& form = start();
    auto* size = child<QPushButton>(form, "Command7");
    size->setText(QStringLiteral("サイズ A"));  // an ASCII letter: no caption of the seven
    QTest::mouseClick(size, Qt::LeftButton);
    EXPECT_EQ(size->text(), QStringLiteral("サイズ Ｂ"));
    EXPECT_EQ(store::SizeSetting(q(m_settingsFile)).read(), QStringLiteral("b"));
}

// Just the small letters a to g are recognised. A capital "C", a letter outside the range, an
// empty setting and a missing file all give Ａ, without stopping the start-up.
TEST_F(Form1Test, StartUpShowsTheStoredSize) {
    struct Case {
        const char* stored;  // nullptr: nothing stored
        const char* caption;
    };
    const Case cases[] = {
        {nullptr, "サイズ Ａ"}, {"a", "サイズ Ａ"}, {"b", "サイズ Ｂ"}, {"e", "サイズ Ｅ"},
        {"g", "サイズ Ｇ"},     {"z", "サイズ Ａ"}, {"C", "サイズ Ａ"}, {"", "サイズ Ａ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // Each case starts without the setting of the one before, so the stored text is the sole
        // thing that decides the caption.
        std::filesystem::remove(m_settingsFile);
        if (c.stored) {
            // An empty result means the text was stored. That holds for "z" and "C" too, so
            // unknown letters get into the file and have to be dealt with when the setting is
            // read.
            ASSERT_EQ(store::SizeSetting(q(m_settingsFile)).store(QString::fromUtf8(c.stored)),
                      std::nullopt);
        }
        // The setting is read at start-up, so the window has to be made anew for each case.
        const Form1& form = restart();
        EXPECT_EQ(child<QPushButton>(form, "Command7")->text(), QString::fromUtf8(c.caption));
    }
}

TEST_F(Form1Test, TheTriangleButtonsCopyFromTheBrowserAbove) {
    Form1& form = start();
    // The three browsers now stand in three different folders: "sub", the temporary folder itself
    // and the start folder. Whichever one is copied can be told from the result.
    ASSERT_TRUE(form.browser(1).chooseDirectory(q(m_start / "sub")));
    ASSERT_TRUE(form.browser(2).chooseDirectory(q(m_dir.path())));

    // The comment browser takes the numeric browser's folder, not the format browser's.
    QTest::mouseClick(child<QPushButton>(form, "Command5"), Qt::LeftButton);
    EXPECT_EQ(form.browser(3).directory(), q(m_dir.path()));
    EXPECT_EQ(form.browser(3).fileListPath(), q(m_dir.path()));

    // The copy happens once, at the click. Browser 2 now moves to "sub", but browser 3 keeps the
    // folder it took from browser 2 earlier.
    QTest::mouseClick(child<QPushButton>(form, "Command4"), Qt::LeftButton);
    EXPECT_EQ(form.browser(2).directory(), q(m_start / "sub"));
    EXPECT_EQ(form.browser(2).fileNames(), QStringList{QStringLiteral("s.dat")});
    // The folder is taken over but the filter is not: it stays the numeric browser's own.
    EXPECT_EQ(form.browser(2).filter(), QStringLiteral("*.dat"));
    EXPECT_EQ(form.browser(3).directory(), q(m_dir.path()));
}

// The six lists are the file and the directory list of each of the three browsers. A new file and
// a new folder are both needed, as each shows up in just one sort of list.
TEST_F(Form1Test, TheDiamondButtonReadsAllSixListsAgain) {
    Form1& form = start();
    write(m_start / "later.dat", "x");
    std::filesystem::create_directory(m_start / "later");
    // Without this check the test could pass on lists that follow the disk by themselves, and the
    // button would prove nothing.
    for (int n = 1; n <= 3; ++n)
        ASSERT_EQ(form.browser(n).fileNames().count(QStringLiteral("later.dat")), 0);
    QTest::mouseClick(child<QPushButton>(form, "Command6"), Qt::LeftButton);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(form.browser(n).fileNames().count(QStringLiteral("later.dat")), 1);
        EXPECT_NE(test::entry(form.browser(n).dirList(), QStringLiteral("later")), nullptr);
    }
}

// Both ways out lead to the same signal, once each, so the count goes from 1 to 2. The window asks
// for the end and leaves ending the program to whoever listens, which lets the test go on after
// the first request.
TEST_F(Form1Test, EndsTheProgramByItsButtonAndByItsFrame) {
    Form1& form = start();
    QSignalSpy exit(&form, &Form1::exitRequested);
    QTest::mouseClick(child<QPushButton>(form, "Command2"), Qt::LeftButton);
    EXPECT_EQ(exit.count(), 1);
    form.close();
    EXPECT_EQ(exit.count(), 2);
}

TEST_F(Form1Test, F1OpensTheHelpWindowCtrlQEndsTheTooltipsSaySo) {
    Form1& form = start();
    form.activateWindow();
    // Keyboard shortcuts depend on the window being active, and activation is not immediate, so
    // the keys are sent after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QSignalSpy exit(&form, &Form1::exitRequested);
    QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(exit.count(), 1);
    EXPECT_EQ(child<QPushButton>(form, "Command2")->toolTip(),
              "プログラムを終了します（Ctrl+Q）。");
    EXPECT_EQ(child<QPushButton>(form, "Command3")->toolTip(), "使い方を表示します（F1）。");
    EXPECT_EQ(child<QPushButton>(form, "Command1")->toolTip(),
              "選んだファイルでページを描画して、キャンバスに表示します。");
    EXPECT_EQ(child<QPushButton>(form, "Command7")->toolTip(),
              "キャンバスの大きさを切り替えます。次の描画から使われます。");
    EXPECT_EQ(form.browser(2).fileList()->toolTip(),
              "クリックするか Return キーを押すと、選んである枠にこのファイルが入ります。");
    QTest::keyClick(&form, Qt::Key_F1);
    // The help window takes the main window's place: one is hidden as the other appears.
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.helpWindow().isVisible());
}

// A drag of `data` that the source offers as `offered`, proposing `proposed`, entering the
// middle of `target` and dropped there: the action the target took (IgnoreAction: refused).
Qt::DropAction dropAs(QWidget* target, const QMimeData& data, Qt::DropActions offered,
                      Qt::DropAction proposed) {
    // Qt proposes the action the keys held ask for, as a file manager does.
    const Qt::KeyboardModifiers keys = proposed == Qt::MoveAction   ? Qt::ShiftModifier
                                       : proposed == Qt::LinkAction ? Qt::AltModifier
                                                                    : Qt::NoModifier;
    // The enter event takes whole pixels and the drop event takes fractions, so the point is kept
    // as QPointF and rounded for the first.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, keys);
    // The event has no argument for the proposed action; Qt works it out from the offered actions
    // and the keys. This check makes sure that a row of a test table really produces the proposal
    // it describes.
    EXPECT_EQ(enter.proposedAction(), proposed) << "the drag proposes what the case says";
    QApplication::sendEvent(target, &enter);
    // A target that refuses the drag on entering would get no drop from Qt either, so none is
    // sent.
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDropEvent dropped(at, offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &dropped);
    // The answer is the action the target settled on, which may differ from the proposed one: a
    // proposed move can come back as a copy.
    return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
}

// A copy drop of `data` at the middle of `target`; whether the target took it.
bool drop(QWidget* target, const QMimeData& data) {
    // Copy is the one action offered, so a target that takes the drop has nothing else to answer
    // with.
    return dropAs(target, data, Qt::CopyAction, Qt::CopyAction) == Qt::CopyAction;
}

// The caller owns the returned data. The tests put it in a unique_ptr straight away, as a target
// reads it but does not delete it.
QMimeData* files(const QList<QUrl>& urls) {
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

TEST_F(Form1Test, AFileDroppedOnASlotBoxFillsItWhateverIsArmed) {
    Form1& form = start();
    const QString path = q(m_start / "n_z.dat");
    struct Case {
        const char* what;
        std::unique_ptr<QMimeData> data;
        bool taken;
    };
    // A Case owns its data and cannot be copied, so the cases are moved in one at a time; a braced
    // list for the vector would need copies.
    std::vector<Case> cases;
    cases.push_back(
        {"a local file", std::unique_ptr<QMimeData>(files({QUrl::fromLocalFile(path)})), true});
    cases.push_back({"a web address",
                     std::unique_ptr<QMimeData>(files({QUrl("https://example.org/a.dat")})),
                     false});
    // The text is the path of a real file, yet it is refused: the box goes by the local file
    // addresses in the data, not by text that looks like a path.
    auto text = std::make_unique<QMimeData>();
    text->setText(path);
    cases.push_back({"dragged text", std::move(text), false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The known text tells a refused drop, which must leave the box alone, from one that
        // empties it.
        form.slotBox(23)->setText("before");
        QTest::mouseClick(form.slotBox(11), Qt::LeftButton);  // another box is armed
        // The drop goes to the box under the pointer, 23, although 11 is waiting. Being armed
        // decides just where list clicks and drops on the window itself go.
        EXPECT_EQ(drop(form.slotBox(23), *c.data), c.taken);
        EXPECT_EQ(form.slotBox(23)->text(), c.taken ? path : QString("before"));
        EXPECT_EQ(form.selectedBox(), 11) << "the armed box stays armed";
    }
    // A drop on the armed box itself ends the selection.
    const std::unique_ptr<QMimeData> data(files({QUrl::fromLocalFile(path)}));
    EXPECT_TRUE(drop(form.slotBox(11), *data));
    EXPECT_EQ(form.slotBox(11)->text(), path);
    EXPECT_EQ(form.selectedBox(), 0);
    EXPECT_EQ(form.slotBox(11)->toolTip(), path) << "the tooltip shows the whole path";
}

TEST_F(Form1Test, AFileDroppedOnTheWindowFillsTheArmedBoxWhichIsMarked) {
    Form1& form = start();
    const QString path = q(m_start / "note.txt");
    const std::unique_ptr<QMimeData> data(files({QUrl::fromLocalFile(path)}));
    // Without an armed box the window has nowhere to put the file, so it must refuse the drag and
    // not accept it without effect.
    EXPECT_FALSE(drop(&form, *data)) << "no box is armed";
    // The ordinary colour depends on the style, so it is read before anything is armed and used
    // for the later comparisons.
    const QColor plain = form.slotBox(34)->palette().color(QPalette::Base);

    QTest::mouseClick(form.slotBox(34), Qt::LeftButton);
    EXPECT_EQ(form.slotBox(34)->palette().color(QPalette::Base), QColor(0xff, 0xf4, 0xb8));
    // The hint is placeholder text, which Qt shows just while the box is empty. An armed box is
    // empty, because the click that arms it also clears it.
    EXPECT_EQ(form.slotBox(34)->placeholderText(),
              "ファイル一覧から選ぶか、ここへドロップして下さい");
    EXPECT_EQ(form.slotBox(33)->palette().color(QPalette::Base), plain);
    // Arming another box moves the mark.
    QTest::mouseClick(form.slotBox(35), Qt::LeftButton);
    EXPECT_EQ(form.slotBox(34)->palette().color(QPalette::Base), plain);
    EXPECT_TRUE(form.slotBox(34)->placeholderText().isEmpty());

    // The same data that was refused at the start is now taken, and it goes to box 35, the last
    // one armed. Filling the box ends the selection and takes the colour away with it.
    EXPECT_TRUE(drop(&form, *data));
    EXPECT_EQ(form.slotBox(35)->text(), path);
    EXPECT_EQ(form.selectedBox(), 0);
    EXPECT_EQ(form.slotBox(35)->palette().color(QPalette::Base), plain);
    // The pattern boxes leave a dropped file to the window.
    EXPECT_FALSE(form.browser(1).patternBox()->acceptDrops());
}

TEST_F(Form1Test, ADroppedFileIsTakenAsACopyOrLinkNeverAsAMove) {
    Form1& form = start();
    const QString path = q(m_start / "n_z.dat");
    const std::unique_ptr<QMimeData> data(files({QUrl::fromLocalFile(path)}));
    // A file manager that is told "moved" takes the file away; the box only names it.
    struct Case {
        const char* what;
        Qt::DropActions offered;
        Qt::DropAction proposed;
        Qt::DropAction taken;
    };
    // A copy or link that is proposed is taken as it is. When a move is proposed, the target falls
    // back to copy if that is offered and else to link. With a move alone on offer nothing
    // harmless is left, so the drop is refused.
    const Case cases[] = {
        {"a copy", Qt::CopyAction, Qt::CopyAction, Qt::CopyAction},
        {"a move proposed, copy offered (Shift held)", Qt::CopyAction | Qt::MoveAction,
         Qt::MoveAction, Qt::CopyAction},
        {"a move proposed, link offered", Qt::LinkAction | Qt::MoveAction, Qt::MoveAction,
         Qt::LinkAction},
        {"a link proposed", Qt::CopyAction | Qt::LinkAction, Qt::LinkAction, Qt::LinkAction},
        {"a move only", Qt::MoveAction, Qt::MoveAction, Qt::IgnoreAction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            SCOPED_TRACE("on a slot box");
            form.slotBox(23)->setText("before");
            EXPECT_EQ(dropAs(form.slotBox(23), *data, c.offered, c.proposed), c.taken);
            EXPECT_EQ(form.slotBox(23)->text(),
                      c.taken == Qt::IgnoreAction ? QString("before") : path);
        }
        {
            SCOPED_TRACE("on the window, for the armed box");
            // The click arms the box and also empties it, so a refused drop leaves an empty text
            // here, where the slot box above keeps "before". The click is repeated for every case
            // because a drop that was taken ends the selection.
            QTest::mouseClick(form.slotBox(24), Qt::LeftButton);
            EXPECT_EQ(dropAs(&form, *data, c.offered, c.proposed), c.taken);
            EXPECT_EQ(form.slotBox(24)->text(), c.taken == Qt::IgnoreAction ? QString() : path);
        }
    }
}

// Start-up from stock files written by hand, as an earlier run or an older program left them.
class Form1RestoreTest : public test::MainWindowTest {
  protected:
    // File n belongs to browser n and to the slot boxes of that kind. It is read at start-up, so
    // it has to be written before start() or restart().
    void stock(int n, const std::string& bytes) {
        write(m_stockFolder / ("stock" + std::to_string(n) + ".txt"), bytes);
    }
    std::string dir(const std::filesystem::path& p) const { return p.string(); }
};

// A stock file holds the drive, the folder and the pattern in its first three lines, followed by
// six lines for the slot boxes.
TEST_F(Form1RestoreTest, BrowsersPatternsAndSlotBoxesComeBack) {
    const std::string sub = dir(m_start / "sub");
    stock(1, "/\r\n" + sub + "\r\n*.dat\r\n/f/a.dat\r\n\r\n/f/c.dat\r\n\r\n\r\n/f/ｆ 図.dat\r\n");
    stock(2, "/\r\n" + dir(m_start) + "\r\n*.dat2\r\n/n/a.dat2\r\n\r\n\r\n\r\n\r\n\r\n");
    stock(3, "/\r\n" + dir(m_start) + "\r\n*.txt\r\n/c/a.txt\r\n\r\n/c/c.txt\r\n\r\n\r\n\r\n");
    Form1& form = start();
    EXPECT_EQ(form.browser(1).directory(), q(m_start / "sub"));
    EXPECT_EQ(form.browser(1).fileNames(), QStringList{QStringLiteral("s.dat")});
    // The numeric list now filters by what its box shows.
    EXPECT_EQ(form.browser(2).patternText(), QStringLiteral("*.dat2"));
    EXPECT_EQ(form.browser(2).filter(), QStringLiteral("*.dat2"));
    EXPECT_EQ(form.browser(2).fileNames(), QStringList{QStringLiteral("c.dat2")});
    EXPECT_EQ(form.browser(3).filter(), QStringLiteral("*.txt"));
    EXPECT_EQ(form.browser(3).fileNames(), QStringList{QStringLiteral("note.txt")});
    // Rows are kinds and columns are slots, both counted from zero here, so box 23 is
    // expected[1][2].
    const char* expected[3][6] = {
        {"/f/a.dat", "", "/f/c.dat", "", "", "/f/ｆ 図.dat"},
        {"/n/a.dat2", "", "", "", "", ""},
        {"/c/a.txt", "", "/c/c.txt", "", "", ""},
    };
    for (int kind = 1; kind <= 3; ++kind)
        for (int slot = 1; slot <= 6; ++slot) {
            SCOPED_TRACE(kind * 10 + slot);
            EXPECT_EQ(form.slotBox(kind * 10 + slot)->text(),
                      QString::fromUtf8(expected[kind - 1][slot - 1]));
        }
}

TEST_F(Form1RestoreTest, EachLineThatCannotBeAppliedLeavesItsControlAsItWas) {
    struct Case {
        const char* name;
        std::string bytes;  // stock3.txt
        std::string directory;
        const char* pattern;
        const char* filter;
        std::vector<const char*> boxes;  // Text31 .. Text36
    };
    const std::string start = dir(m_start), sub = dir(m_start / "sub");
    const Case cases[] = {
        {"a folder that no longer exists",
         "/\r\n" + dir(m_dir.path() / "gone") + "\r\n*.txt\r\n/a\r\n",
         start,
         "*.txt",
         "*.txt",
         {"/a", "", "", "", "", ""}},
        {"a drive line from Windows",
         "c: [SYSTEM]\r\n" + sub + "\r\n*.dat\r\n/a\r\n",
         sub,
         "*.dat",
         "*.dat",
         {"/a", "", "", "", "", ""}},
        {"an empty pattern line",
         "/\r\n" + sub + "\r\n\r\n/a\r\n/b\r\n",
         sub,
         "*.txt",
         "*.txt",
         {"/a", "/b", "", "", "", ""}},
        {"a refused pattern",
         "/\r\n" + sub + "\r\nsub/*.txt\r\n",
         sub,
         "*.txt",
         "*.txt",
         {"", "", "", "", "", ""}},
        {"a file that ends after line 6",
         "/\r\n" + start + "\r\n*.txt\r\n/a\r\n/b\r\n/c\r\n",
         start,
         "*.txt",
         "*.txt",
         {"/a", "/b", "/c", "", "", ""}},
        {"only a drive line", "/\r\n", start, "*.txt", "*.dat;*.txt", {"", "", "", "", "", ""}},
        {"an empty file", "", start, "*.txt", "*.dat;*.txt", {"", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file and makes the window anew, since the stock files have
        // their effect at start-up.
        stock(3, c.bytes);
        Form1& form = restart();
        EXPECT_EQ(form.browser(3).directory(), q(c.directory));
        EXPECT_EQ(form.browser(3).patternText(), QString::fromUtf8(c.pattern));
        EXPECT_EQ(form.browser(3).filter(), QString::fromUtf8(c.filter));
        for (int slot = 1; slot <= 6; ++slot)
            EXPECT_EQ(form.slotBox(30 + slot)->text(),
                      QString::fromUtf8(c.boxes[static_cast<std::size_t>(slot - 1)]));
        // The other browsers had no stock files.
        EXPECT_EQ(form.browser(1).directory(), q(m_start));
        // Lines that cannot be used are passed over without a message to the user.
        EXPECT_TRUE(m_dialogs.boxes.empty());
    }
}

TEST_F(Form1RestoreTest, ADriveLineChoosesThatDriveBeforeItsFolder) {
    const auto drive2 = m_dir.path() / "drive2";
    std::filesystem::create_directories(drive2 / "deep");
    // The drives must be in place before start(), because the stored drive is looked up while the
    // window starts.
    m_roots = {QStringLiteral("/"), q(drive2)};
    // Line 2 is gone: the browser stays at the drive's own current folder, its root.
    stock(1, dir(drive2) + "\r\n" + dir(drive2 / "missing") + "\r\n*.dat\r\n");
    Form1& form = start();
    EXPECT_EQ(form.browser(1).drive(), q(drive2));
    EXPECT_EQ(form.browser(1).directory(), q(drive2));
    // The drive line of one stock file moves its own browser and leaves the others on "/".
    EXPECT_EQ(form.browser(2).drive(), QStringLiteral("/"));
}

}  // namespace
}  // namespace karvo::ui
