// SPDX-License-Identifier: MIT
// Tests of the canvas window: its layout, the page picture moved by the scroll bars, the rubber
// band drawn with the mouse in invert mode with auto-scroll, and the print, metafile, bitmap,
// back and exit buttons.
#include "ui/canvas_window.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>
#include <string>

#include "metafile/wmf_reader.h"
#include "output/page_files.h"
#include "render/page_scale.h"
#include "store/save_setting.h"
#include "support/example_page.h"
#include "support/temp_files.h"
#include "ui/canvas_sizes.h"
#include "ui/drawing_run.h"
#include "ui_support.h"

namespace karvo::ui {
namespace {

using test::child;

// Fills only the first slot and leaves the others as constructed. The paths start from the source
// folder fixed at build time, so the tests do not depend on the folder they are started in.
render::PageSlots exampleSlotA() {
    const std::string dir = std::string(KARVO_SOURCE_DIR) + "/examples/";
    render::PageSlots slots;
    slots[0] = render::slotFiles(dir + "1_hill.dat", dir + "1_hill_z.dat", dir + "1_hill.txt");
    return slots;
}

// A canvas window of size G (10000 × 7500 twips) with slot A of the example page drawn.
class CanvasWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        // The pixel numbers in these tests come from twips divided by 15. On another resolution
        // this fatal check ends the set-up, and gtest then skips the test body, so one clear
        // message replaces a row of wrong positions.
        ASSERT_EQ(m_scale.twipsPerPixel().x, 15.0f) << "the tests expect a 96 dpi screen";
        m_window = std::make_unique<CanvasWindow>(output::makeScreenPage(m_scale.twipsPerPixel()),
                                                  &m_dialogs);
        m_window->resize(m_scale.size(10000, 7500));
        // The view is given in twips beside the pixel size of the window, since the bars work out
        // the hidden part of the page from it: 16840 - 7500 twips down and 11907 - 10000 across.
        m_window->setView(10000, 7500);
        m_window->drawPage(exampleSlotA(), m_scale.twipsPerPixel(), nullptr);
        m_window->show();
    }

    CanvasWindow& window() { return *m_window; }
    // A reference to the page's own image, which changes with each band and each drawing run. A
    // test that compares before and after must take a copy() first.
    const QImage& picture() { return m_window->page().picture->image(); }
    QWidget* picture1() { return m_window->picture(); }
    QScrollBar* bar(const char* name) { return child<QScrollBar>(*m_window, name); }
    QPushButton* button(const char* name) { return child<QPushButton>(*m_window, name); }

    // A mouse event on Picture1 at `at`, picture pixels.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        // Follows Qt's convention for mouse events: a move names no button and carries the pressed
        // ones in `held`, and a release leaves its own button out of `held`. sendEvent returns
        // after the handlers have run, so the result can be checked at once.
        QMouseEvent event(type, QPointF(at), picture1()->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(picture1(), &event);
    }
    // A left-button drag from `from` to `to` (picture pixels), released there.
    void drag(QPoint from, QPoint to) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // A stop half way makes the window draw one outline, remove it and draw another, so a drag
        // also covers the removal.
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // A selection with the mouse handlers, in page millimetres.
    void select(float x1, float y1, float x2, float y2) {
        // Calls the handlers directly in millimetres, without the conversion from pixels. The
        // stored corners are therefore exact, and a test can compare SelX2 with 10.0f.
        window().Picture1_MouseDown(kLeftButton, x1, y1);
        window().Picture1_MouseMove(kLeftButton, x2, y2);
        window().Picture1_MouseUp(kLeftButton, x2, y2);
    }

    TwipScale m_scale = TwipScale::ofPrimaryScreen();
    test::RecordingDialogs m_dialogs;
    // Declared after m_dialogs and so destroyed before it: the window was given a pointer to the
    // dialogs and must not outlive them.
    std::unique_ptr<CanvasWindow> m_window;
};

TEST_F(CanvasWindowTest, ControlsStandAtTheirTwipPositions) {
    struct Case {
        const char* name;
        QString caption;
        QRect pixels;  // twips ÷ 15, rounded
    };
    const Case cases[] = {
        {"Command1", "印刷", {16, 0, 65, 25}},    {"Command5", "MetaFile", {88, 0, 65, 25}},
        {"Command4", "BitMap", {160, 0, 65, 25}}, {"Command3", "戻る", {232, 0, 65, 25}},
        {"Command2", "終了", {304, 0, 65, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPushButton* b = button(c.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), c.caption);
        EXPECT_EQ(b->geometry(), c.pixels);
        EXPECT_TRUE(b->isVisible());
    }
    EXPECT_EQ(window().objectName(), "Form2");
    EXPECT_EQ(window().windowTitle(), "KVO Canvas");
    EXPECT_EQ(picture1()->objectName(), "Picture1");
    // The picture has the size of the whole page, not of the client: 11907 / 15 = 793.8 and 16840
    // / 15 = 1122.7, rounded to 794 × 1123.
    EXPECT_EQ(picture1()->geometry(), QRect(0, 0, 794, 1123));
}

TEST_F(CanvasWindowTest, ScrollBarsHaveTheirPlacesRangesAndSteps) {
    struct Case {
        const char* name;
        QRect pixels;
        int singleStep, pageStep;
        Qt::Orientation orientation;
    };
    // The same rectangles as in the geometry tests, in pixels: HScroll1 starts at 5760 / 15 = 384
    // and is (9375 - 5760) / 15 = 241 wide. The single steps 5 and 2 equal the full steps of
    // auto-scroll, so a key and a held pointer move the page by the same amount.
    const Case cases[] = {
        {"HScroll1", {384, 0, 241, 17}, 5, 30, Qt::Horizontal},
        {"VScroll1", {0, 184, 17, 273}, 2, 20, Qt::Vertical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QScrollBar* b = bar(c.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->geometry(), c.pixels);
        EXPECT_EQ(b->minimum(), 0);
        EXPECT_EQ(b->maximum(), 100);
        EXPECT_EQ(b->singleStep(), c.singleStep);
        EXPECT_EQ(b->pageStep(), c.pageStep);
        EXPECT_EQ(b->orientation(), c.orientation);
        EXPECT_EQ(b->value(), 0);
        EXPECT_TRUE(b->isVisible());
    }
    window().setHorizontalBarHidden(true);
    EXPECT_FALSE(bar("HScroll1")->isVisible());
}

TEST_F(CanvasWindowTest, BarsMoveThePictureByTheHiddenPartOfThePage) {
    struct Case {
        float ViewW, ViewH;
        int vertical, horizontal;
        QPoint topLeft;  // pixels
    };
    // Twips are rounded to the nearest pixel: -4670 / 15 = -311.3 gives -311, and -6340 / 15 =
    // -422.7 gives -423.
    const Case cases[] = {
        {10000, 7500, 50, 0, {0, -311}},       // -4670 twips
        {10000, 7500, 50, 100, {-127, -311}},  // -1907 twips across
        {10000, 7500, 0, 0, {0, 0}},
        {11907, 10500, 100, 100, {0, -423}},  // size A: -6340 twips down, never sideways
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ViewW << " x " << c.ViewH << " at " << c.vertical
                                        << ", " << c.horizontal);
        window().setView(c.ViewW, c.ViewH);
        // A QScrollBar signals only when its value changes. In the second case the vertical bar is
        // at 50 already, so the picture has to keep its height while only the horizontal bar
        // reports a move.
        bar("VScroll1")->setValue(c.vertical);
        bar("HScroll1")->setValue(c.horizontal);
        EXPECT_EQ(picture1()->pos(), c.topLeft);
    }
}

TEST_F(CanvasWindowTest, DraggedBandIsInvertedOnThePictureAndTheBitmapLeavesItOut) {
    const QImage before = picture().copy();
    drag({38, 76}, {227, 302});
    EXPECT_TRUE(window().band().hasBand());
    // The outline is inverted, once per pixel; inside and outside stay as they were.
    for (const QPoint p : {QPoint(38, 76), QPoint(227, 302), QPoint(100, 76), QPoint(38, 200),
                           QPoint(227, 200), QPoint(100, 302)}) {
        SCOPED_TRACE(testing::Message() << p.x() << ", " << p.y());
        // The exclusive or flips the three colour bytes and leaves the top byte alone. Point (100,
        // 76) lies on the top edge of the halfway outline too, so it was inverted three times; had
        // the old outline not been removed, it would look untouched.
        EXPECT_EQ(picture().pixel(p), before.pixel(p) ^ 0x00FFFFFFu);
    }
    // Points in the middle and one pixel beyond the left, right and top edges, so an outline drawn
    // too thick or off by one shows up here.
    for (const QPoint p : {QPoint(100, 200), QPoint(37, 76), QPoint(228, 302), QPoint(100, 75)}) {
        SCOPED_TRACE(testing::Message() << p.x() << ", " << p.y());
        EXPECT_EQ(picture().pixel(p), before.pixel(p));
    }
    // The selection runs from the press to the release, in millimetres.
    EXPECT_NEAR(window().band().SelX1(), 10.05, 0.01);
    EXPECT_NEAR(window().band().SelY2(), 79.90, 0.01);

    QClipboard* clipboard = QApplication::clipboard();
    QTest::mouseClick(button("Command4"), Qt::LeftButton);
    // The bitmap button takes the band off the picture before it copies, and the band stays off.
    // That is unlike the metafile button, which leaves it on the page.
    EXPECT_EQ(picture(), before);
    EXPECT_FALSE(window().band().hasBand());
    // The clipboard may hand the picture back in another pixel format, and QImage compares formats
    // as well as pixels, so it is converted first.
    EXPECT_EQ(clipboard->image().convertToFormat(QImage::Format_RGB32), before);
    EXPECT_EQ(clipboard->image().size(), QSize(794, 1123));
    EXPECT_EQ(button("Command4")->text(), "BitMap");
}

TEST_F(CanvasWindowTest, OnlyTheLeftButtonDrawsABand) {
    const QImage before = picture().copy();
    mouse(QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseMove, {200, 200}, Qt::NoButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {200, 200}, Qt::RightButton, Qt::NoButton);
    // The move with the right button held must not touch a single pixel, although the press and
    // the release go through the same handlers as a left drag.
    EXPECT_EQ(picture(), before);
    EXPECT_FALSE(window().band().hasBand());
    // The selection is stored all the same.
    EXPECT_NEAR(window().band().SelX2(), 200 / 3.7795274, 0.01);
}

TEST_F(CanvasWindowTest, BandDraggedOntoTheVerticalBarScrollsAndKeepsItsCorner) {
    // Starts in the middle so that the bar has room to step. At 50 the picture stands at -311
    // pixels, and the later numbers build on that.
    bar("VScroll1")->setValue(50);
    ASSERT_EQ(picture1()->y(), -311);
    const QPoint overBar(8, 440);  // window pixels: the lower part of VScroll1
    // Subtracting the picture's position turns a window pixel into a picture pixel: window y 200
    // is picture y 200 + 311 = 511. The position is read anew for each event because the move
    // scrolls the picture.
    mouse(QEvent::MouseButtonPress, QPoint(300, 200) - picture1()->pos(), Qt::LeftButton,
          Qt::LeftButton);
    mouse(QEvent::MouseMove, overBar - picture1()->pos(), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(bar("VScroll1")->value(), 52);
    EXPECT_EQ(picture1()->y(), -324);  // -(16840 - 7500) × 0.52 = -4856.8 twips
    const float dragY = window().band().DragY();
    EXPECT_NEAR(dragY, (440 + 311) / 3.7795274, 0.01);
    // Released where it stood: the page under the pointer has moved, the corner has not.
    mouse(QEvent::MouseButtonRelease, overBar - picture1()->pos(), Qt::LeftButton, Qt::NoButton);
    // The release arrives at picture pixel 440 + 324 = 764, which is 202.1 mm, while the drawn
    // corner lies at 751 pixels or 198.7 mm. Storing the release point would select a strip that
    // the outline never showed.
    EXPECT_EQ(window().band().SelY2(), dragY);
    EXPECT_EQ(window().band().SelX2(), window().band().DragX());
}

TEST_F(CanvasWindowTest, MetafileOfTheSelectionGoesToTheClipboardAndKeepsTheBand) {
    select(60, 80, 10, 20);
    const QImage withBand = picture().copy();
    QTest::mouseClick(button("Command5"), Qt::LeftButton);
    // The selection's size in hundredths of a millimetre, worked out from whole twips: 2835 × 2540
    // / 1440 = 5000.6 gives 5001, and 3402 gives 6001. That is why it is not exactly 5000 × 6000.
    EXPECT_EQ(window().metaPict(), (output::MetaPict{8, 5001, 6001}));
    EXPECT_EQ(button("Command5")->text(), "MetaFile");
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    for (const char* type : {"image/x-wmf", "image/wmf", "image/svg+xml"})
        EXPECT_TRUE(data->hasFormat(type)) << type;
    EXPECT_TRUE(data->data("image/svg+xml")
                    .contains("<rect x=\"567\" y=\"1134\" width=\"2835\" height=\"3402\"/>"));
    // The bytes are taken now because the second click replaces the clipboard's content, and
    // `data` belongs to the clipboard.
    const QByteArray first = data->data("image/x-wmf");
    // No bitmap beside the metafile: a receiver that takes a bitmap first (LibreOffice Writer)
    // would take it instead of the vector picture.
    EXPECT_FALSE(data->hasFormat("image/png"));
    EXPECT_FALSE(data->hasImage());
    EXPECT_EQ(picture(), withBand);
    EXPECT_TRUE(window().band().hasBand());

    // The same selection again gives the same picture.
    QTest::mouseClick(button("Command5"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data("image/x-wmf"), first);
}

TEST_F(CanvasWindowTest, PrintGoesToThePrinterAndClearsTheSelection) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath("page.pdf");
    // The window asks this function for its printer. Here it gives a PDF printer that writes into
    // the temporary folder, so the whole print path runs without a device.
    window().setPrinters([&] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setResolution(300);
        return printer;
    });
    const QImage before = picture().copy();
    select(60, 80, 10, 20);
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    // The caption changes only after a print that went through; the tests with no printer or a
    // printer that cannot start expect the first caption to stay.
    EXPECT_EQ(button("Command1")->text(), "再印刷");
    EXPECT_TRUE(m_dialogs.boxes.empty());
    // No override cursor may be left after the work. Qt keeps these on a stack, so one that is not
    // restored would stay over the whole program.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Count 1"));
    // The band is gone from the picture, and a metafile now covers the whole page.
    EXPECT_EQ(picture(), before);
    QTest::mouseClick(button("Command5"), Qt::LeftButton);
    // The whole page in hundredths of a millimetre: 11907 × 2540 / 1440 = 21002.6 and 16840 × 2540
    // / 1440 = 29703.9. Had the print kept the selection, this would still be 5001 × 6001.
    EXPECT_EQ(window().metaPict(), (output::MetaPict{8, 21003, 29704}));
}

TEST_F(CanvasWindowTest, NoPrinterIsToldAndNothingElseChanges) {
    // An empty pointer means that no printer was found. The window has to notice this before it
    // clears anything, because the band and the selection must survive.
    window().setPrinters([] { return std::unique_ptr<QPrinter>(); });
    select(60, 80, 10, 20);
    const QImage withBand = picture().copy();
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    EXPECT_EQ(picture(), withBand);
    EXPECT_TRUE(window().band().hasBand());
    EXPECT_EQ(window().band().SelX2(), 10.0f);
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].title, "印刷エラー");
    EXPECT_EQ(m_dialogs.boxes[0].text, "プリンタが見つかりません。印刷できません。");
    EXPECT_EQ(m_dialogs.boxes[0].parent, &window());
    EXPECT_EQ(button("Command1")->text(), "印刷");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CanvasWindowTest, PrinterThatCannotStartIsToldAndTheButtonKeepsItsCaption) {
    window().setPrinters([] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        // The folder does not exist, so the printer object is there but printing on it cannot
        // begin. This is a different failure from having no printer, with a text that names the
        // output.
        printer->setOutputFileName("/nonexistent/dir/page.pdf");
        return printer;
    });
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].title, "印刷エラー");
    EXPECT_EQ(m_dialogs.boxes[0].text,
              "プリンタ /nonexistent/dir/page.pdf で印刷を始められません。");
    EXPECT_EQ(button("Command1")->text(), "印刷");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CanvasWindowTest, PrintButtonIsHiddenWhenThePageRunsOver) {
    test::FormatLines tall;
    tall.line1 = "30, 20, 265, 0, 5, 0, 0";  // the frame reaches 15 + 265 = 280 mm
    tall.line2 = "0, 0, 1, 0, 1";
    render::PageSlots slots;
    slots[0].format = model::Source::bytes(tall.text());
    // Draws again on the window that SetUp has already drawn and shown, so the print button has to
    // disappear as a result of this run.
    window().drawPage(slots, m_scale.twipsPerPixel(), nullptr);
    EXPECT_TRUE(window().page().result.overflow);
    EXPECT_FALSE(button("Command1")->isVisible());
    // The exports stay.
    EXPECT_TRUE(button("Command5")->isVisible());
    EXPECT_TRUE(button("Command4")->isVisible());
}

TEST_F(CanvasWindowTest, BackErasesTheBandAndAsksForTheMainWindow) {
    const QImage before = picture().copy();
    QSignalSpy back(&window(), &CanvasWindow::backRequested);
    QSignalSpy exit(&window(), &CanvasWindow::exitRequested);
    select(20, 20, 80, 90);
    QTest::mouseClick(button("Command3"), Qt::LeftButton);
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(picture(), before);
    // Closing by the frame does not end the program: the window sends the same signal as the back
    // button. The spy adds up, so the count goes from 1 to 2.
    window().close();  // through the window frame: the same way back
    EXPECT_EQ(back.count(), 2);
    QTest::mouseClick(button("Command2"), Qt::LeftButton);
    EXPECT_EQ(exit.count(), 1);
}

TEST_F(CanvasWindowTest, KeysScrollThePage) {
    window().activateWindow();
    // Keys go to the active window, and activation is up to the window system. Without this wait
    // the key clicks could come too early and the test would fail now and then.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    // The back button has the focus, as after a drawing run: the arrow keys still scroll.
    button("Command3")->setFocus();
    struct Case {
        const char* what;
        int key;
        ScrollValues after;  // from 50, 50
    };
    // Page keys move by the vertical page step of 20, and the arrows by the single steps, 2 down
    // and 5 across. Home and End act on the vertical bar and leave the horizontal one at 50.
    const Case cases[] = {
        {"PageDown", Qt::Key_PageDown, {70, 50}}, {"PageUp", Qt::Key_PageUp, {30, 50}},
        {"Home", Qt::Key_Home, {0, 50}},          {"End", Qt::Key_End, {100, 50}},
        {"Down", Qt::Key_Down, {52, 50}},         {"Up", Qt::Key_Up, {48, 50}},
        {"Right", Qt::Key_Right, {50, 55}},       {"Left", Qt::Key_Left, {50, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar("VScroll1")->setValue(50);
        bar("HScroll1")->setValue(50);
        // Sent to the focused button on purpose: a push button uses the arrow keys to pass the
        // focus to its neighbour. Here the page must scroll and the focus must stay, which the
        // last check of the loop confirms.
        QTest::keyClick(button("Command3"), static_cast<Qt::Key>(c.key));
        EXPECT_EQ(bar("VScroll1")->value(), c.after.vertical);
        EXPECT_EQ(bar("HScroll1")->value(), c.after.horizontal);
        EXPECT_EQ(picture1()->pos(),
                  QPoint(m_scale.x(pictureLeft(window().view(), c.after.horizontal)),
                         m_scale.y(pictureTop(window().view(), c.after.vertical))));
        EXPECT_TRUE(button("Command3")->hasFocus());
    }
}

TEST_F(CanvasWindowTest, WheelOverThePageScrollsItShiftSideways) {
    struct Case {
        const char* what;
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        ScrollValues after;  // from 50, 50; three lines a notch
    };
    // A notch is 120 units and counts as three single steps: 3 × 2 = 6 on the vertical bar and 3 ×
    // 5 = 15 on the horizontal one. A positive angle lowers the value, so 50 becomes 44 or 35.
    const Case cases[] = {
        {"one notch towards the user", {0, -120}, Qt::NoModifier, {56, 50}},
        {"one notch away", {0, 120}, Qt::NoModifier, {44, 50}},
        {"Shift turns it sideways", {0, -120}, Qt::ShiftModifier, {50, 65}},
        {"a horizontal wheel", {120, 0}, Qt::NoModifier, {50, 35}},
        {"half a notch does nothing yet", {0, -60}, Qt::NoModifier, {50, 50}},
    };
    // Sets the lines per notch for the whole application, so that the desktop's own setting does
    // not change the expected values.
    QApplication::setWheelScrollLines(3);
    // The order of the cases matters. The window keeps the part of a notch it has not used, so the
    // half notch stands last; before another case it would add to that one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar("VScroll1")->setValue(50);
        bar("HScroll1")->setValue(50);
        const QPointF at(300, 300);
        QWheelEvent wheel(at, picture1()->mapToGlobal(at), QPoint(), c.angle, Qt::NoButton,
                          c.modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(picture1(), &wheel);
        EXPECT_EQ(bar("VScroll1")->value(), c.after.vertical);
        EXPECT_EQ(bar("HScroll1")->value(), c.after.horizontal);
    }
    // The half notch left over makes a whole one with the next half.
    QWheelEvent half(QPointF(300, 300), picture1()->mapToGlobal(QPointF(300, 300)), QPoint(),
                     QPoint(0, -60), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The bars were set back to 50 in the last round, but the saved half notch was not lost: -60
    // and -60 make one notch, and the value goes to 56.
    QApplication::sendEvent(picture1(), &half);
    EXPECT_EQ(bar("VScroll1")->value(), 56);
}

TEST_F(CanvasWindowTest, KeysRunTheButtonsAndTheTooltipsSayWhich) {
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QSignalSpy back(&window(), &CanvasWindow::backRequested);
    QSignalSpy exit(&window(), &CanvasWindow::exitRequested);
    QTest::keyClick(&window(), Qt::Key_Escape);
    EXPECT_EQ(back.count(), 1);
    QTest::keyClick(&window(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(exit.count(), 1);

    QClipboard* clipboard = QApplication::clipboard();
    // Emptied before each copy key, so that what is found afterwards can only come from the key
    // just pressed.
    clipboard->clear();
    QTest::keyClick(&window(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(clipboard->image().isNull()) << "Ctrl+Shift+C copies the bitmap";
    clipboard->clear();
    QTest::keyClick(&window(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(clipboard->mimeData(), nullptr);
    EXPECT_TRUE(clipboard->mimeData()->hasFormat("image/x-wmf")) << "Ctrl+C copies the metafile";

    // Ctrl+P prints on the default printer, as the print button does.
    int printers = 0;
    // Counts the calls and returns no printer, so the key is shown to reach the print code once
    // while nothing is printed.
    window().setPrinters([&printers]() -> std::unique_ptr<QPrinter> {
        ++printers;
        return nullptr;
    });
    QTest::keyClick(&window(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printers, 1);

    struct Case {
        const char* name;
        QString tip;
    };
    // The buttons that take the page out of the program tell of saving too.
    const QString save =
        "\nCtrl+S：ページ（範囲を選んでいればその部分）を PNG・PDF・SVG・WMF のファイルに保存し"
        "ます（PDF・SVG は見える線だけ。隠れた線を白で塗る絵も選べます）。";
    const Case cases[] = {
        {"Command1",
         "既定のプリンタで印刷します（Ctrl+P）。\nプリンタや部数を選んで印刷するときは "
         "Ctrl+Shift+P。" +
             save},
        {"Command5", "メタファイルをクリップボードにコピーします（Ctrl+C）。" + save},
        {"Command4", "ビットマップをクリップボードにコピーします（Ctrl+Shift+C）。" + save},
        // The back button tells of the keys of the page itself.
        {"Command3",
         "メイン画面に戻ります（Esc）。\nCtrl + ドラッグでグラフを回します（左右で FXD、上下で "
         "FYD）。Ctrl+Z で一つ前の角度に、Esc でファイルの角度に戻ります。Ctrl+Shift+S で見えている"
         "角度をフォーマットファイルに書き込みます。\nCtrl+"
         "L：ファイルが書き換えられたらページを描き"
         "直すかどうかを切り替えます（記憶されます）。"},
        {"Command2", "プログラムを終了します（Ctrl+Q）。"},
    };
    // The tips are compared whole. A change to a key or to its wording has to be made here as
    // well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(button(c.name)->toolTip(), c.tip);
    }
}

TEST_F(CanvasWindowTest, WhileWorkRunsEscStopsItAndTheWindowsKeysRunNothing) {
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QClipboard* clipboard = QApplication::clipboard();
    // The window's keys are its shortcuts: while a print runs on it, Esc stops the print and
    // does not also go back; the others wait until the work is over.
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool cancels;
    };
    const Case cases[] = {
        {"Esc", Qt::Key_Escape, Qt::NoModifier, true},
        {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, false},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, false},
        {"PageDown", Qt::Key_PageDown, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the clipboard and the scroll value are recorded per case, since a key that slips
        // through would show in one of them or in the two signals.
        clipboard->clear();
        const int scrolled = bar("VScroll1")->value();
        QSignalSpy back(&window(), &CanvasWindow::backRequested);
        QSignalSpy exit(&window(), &CanvasWindow::exitRequested);
        // Stands for running work: the window's keys are held back as long as this object lives.
        // It is made anew in each round and ends with it, so a cancel by Esc does not carry over
        // to the next key.
        CancelWatch watch({&window()});
        QTest::keyClick(&window(), c.key, c.modifiers);
        EXPECT_EQ(watch.cancelled(), c.cancels);
        EXPECT_EQ(back.count(), 0);
        EXPECT_EQ(exit.count(), 0);
        // After a clear, the clipboard may give no data object at all or one without formats; both
        // count as empty.
        const QMimeData* copied = clipboard->mimeData();
        EXPECT_TRUE(copied == nullptr || copied->formats().isEmpty()) << "nothing was copied";
        EXPECT_EQ(bar("VScroll1")->value(), scrolled);
    }
    // Once the work is over the keys work again.
    QSignalSpy back(&window(), &CanvasWindow::backRequested);
    // The last watch went out of scope with the loop, so this Esc reaches the window's shortcut
    // again and goes back.
    QTest::keyClick(&window(), Qt::Key_Escape);
    EXPECT_EQ(back.count(), 1);
}

TEST_F(CanvasWindowTest, EscDuringAPrintOrAMetafileCopyStopsItAndABoxSaysSo) {
    // Six graphs of 300 x 300 heights: printed at 1200 dpi and recorded far longer than the
    // moment the Esc waiting in the queue takes.
    std::string grid = "300 300\r\n";
    // Writes 90000 heights, with a higher one at each seventh place, so the surface is uneven and
    // takes long to draw.
    for (int i = 0; i < 300 * 300; ++i) grid += (i % 7 == 0 ? "1.5 " : "0.25 ");
    render::PageSlots heavy = test::examplePage();
    // Keeps the example page's formats and swaps only the numbers, from memory and without a file.
    for (render::SlotFiles& slot : heavy) slot.numeric = model::Source::bytes(grid);
    window().drawPage(heavy, m_scale.twipsPerPixel(), nullptr);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("stopped.pdf");
    window().setPrinters([&pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setResolution(1200);
        return printer;
    });
    QClipboard* clipboard = QApplication::clipboard();
    struct Case {
        const char* what;
        const char* button;
        QString title;
        QString text;
        QString caption;
    };
    const Case cases[] = {
        {"print", "Command1", "印刷の中止", "印刷を中止しました。プリンタには何も送っていません。",
         "印刷"},
        {"metafile", "Command5", "コピーの中止",
         "メタファイルのコピーを中止しました。クリップボードは元のままです。", "MetaFile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A marker text: if it is still there at the end, the stopped work has left the clipboard
        // alone.
        clipboard->setText(QStringLiteral("before"));
        m_dialogs.boxes.clear();
        QSignalSpy back(&window(), &CanvasWindow::backRequested);
        // The Esc is in the queue when the work starts, and a key that would scroll after it.
        QCoreApplication::postEvent(
            &window(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QCoreApplication::postEvent(
            &window(), new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier));
        const int scrolled = bar("VScroll1")->value();
        button(c.button)->click();
        // Delivers whatever the work left in the queue. Without it, an Esc or PageDown that was
        // kept by mistake would go unnoticed, and the checks on `back` and on the scroll value
        // would prove nothing.
        QCoreApplication::processEvents();
        ASSERT_EQ(m_dialogs.boxes.size(), 1u);
        EXPECT_EQ(m_dialogs.boxes[0].title, c.title);
        EXPECT_EQ(m_dialogs.boxes[0].text, c.text);
        EXPECT_EQ(m_dialogs.boxes[0].parent, &window());
        EXPECT_EQ(back.count(), 0) << "the Esc that stopped the work also went back";
        EXPECT_EQ(bar("VScroll1")->value(), scrolled)
            << "a key of the work's time scrolled after it";
        EXPECT_EQ(button(c.button)->text(), c.caption);
        EXPECT_EQ(clipboard->text(), "before");
    }
    // Still set after the stopped metafile copy, which came second. Only the finished print
    // further down clears it.
    EXPECT_TRUE(window().printCancelled());
    // Not stopped, both go through.
    m_dialogs.boxes.clear();
    button("Command5")->click();
    EXPECT_TRUE(m_dialogs.boxes.empty());
    EXPECT_TRUE(clipboard->mimeData()->hasFormat(output::kOpenOfficeWmfMimeType));
    window().setPrinters([&pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        // A low resolution is enough here, as this print is meant to reach its end.
        printer->setResolution(150);
        return printer;
    });
    button("Command1")->click();
    EXPECT_TRUE(m_dialogs.boxes.empty());
    EXPECT_FALSE(window().printCancelled());
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_EQ(button("Command1")->text(), "再印刷");
}

TEST_F(CanvasWindowTest, ACancelledRunKeepsThePageDrawnSoFar) {
    const std::string dir = std::string(KARVO_SOURCE_DIR) + "/examples/";
    render::PageSlots slots = exampleSlotA();
    slots[1] = render::slotFiles(dir + "2_saddle.dat", dir + "2_saddle_z.dat", "");
    // A new window with an undrawn page: the fixture's window already shows slot A, so dark pixels
    // there would not prove that the stopped run had drawn them.
    auto fresh =
        std::make_unique<CanvasWindow>(output::makeScreenPage(m_scale.twipsPerPixel()), &m_dialogs);
    std::vector<int> started;
    {
        CancelWatch watch({&fresh->virtualCanvasWindow()});
        fresh->drawPage(
            slots, m_scale.twipsPerPixel(), nullptr,
            [&](int index, const render::SlotFiles&) {
                started.push_back(index);
                // Esc while slot A was drawn: the run stops before slot B.
                if (index == 1) watch.cancel();
                // The callback runs as a slot's turn begins. For slot B the cancel is set and then
                // polled, so the run ends before any of B is drawn, while slot A is already
                // complete.
                watch.poll();
            },
            &watch);
    }
    EXPECT_TRUE(fresh->drawingCancelled());
    EXPECT_EQ(started, (std::vector<int>{0, 1}));
    // Slot A is on the page, slot B's half (from 120 mm, 454 px) is white.
    const QImage& page = fresh->page().picture->image();
    int darkLeft = 0, darkRight = 0;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) ++(x < 440 ? darkLeft : darkRight);
    EXPECT_GT(darkLeft, 1000);
    EXPECT_EQ(darkRight, 0);
    // Without a cancel the same window draws the whole page.
    fresh->drawPage(slots, m_scale.twipsPerPixel(), nullptr);
    // The result of the earlier run does not stick: a new drawing run sets the flag afresh.
    EXPECT_FALSE(fresh->drawingCancelled());
}

TEST_F(CanvasWindowTest, TheVirtualCanvasSaysWhichSlotItDraws) {
    VirtualCanvasWindow& form5 = window().virtualCanvasWindow();
    EXPECT_TRUE(form5.slotText().isEmpty());
    // Index 2 is shown as the letter C, and of the path only the file name appears.
    form5.showSlot(2, "/data/3_ripple.dat");
    EXPECT_EQ(form5.slotText(), "スロット C（3_ripple.dat）を描画中です。Esc キーで中止できます。");
}

TEST_F(CanvasWindowTest, CtrlShiftPOpensThePrintDialogForThatOnePrint) {
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("chosen.pdf");
    int dialogs = 0;
    bool accept = false;
    // Sets no output file, so a print can only write to `pdf` when the dialog function has filled
    // that in.
    window().setPrinters([] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        return printer;
    });
    window().setPrintDialog([&](QPrinter& printer) {
        ++dialogs;
        // What the user chose in the dialog: here a file.
        printer.setOutputFileName(pdf);
        printer.setResolution(150);
        return accept;
    });
    QTest::keyClick(&window(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialogs, 1);
    // The dialog had already changed the printer's file and resolution when it returned false. The
    // return value alone decides, so no file may appear.
    EXPECT_FALSE(QFile::exists(pdf)) << "a cancelled dialog prints nothing";
    EXPECT_EQ(button("Command1")->text(), "印刷");
    accept = true;
    QTest::keyClick(&window(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialogs, 2);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_EQ(button("Command1")->text(), "再印刷");
    // Ctrl+P and the button print without the dialog.
    QTest::keyClick(&window(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 2);
}

TEST_F(CanvasWindowTest, VirtualCanvasHoldsTheMeshOnly) {
    VirtualCanvasWindow& form5 = window().virtualCanvasWindow();
    EXPECT_EQ(form5.objectName(), "Form5");
    EXPECT_EQ(form5.windowTitle(), "Virtual Canvas");
    EXPECT_EQ(form5.size(), QSize(794, 1123));
    const auto blackPixels = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == qRgb(0, 0, 0);
        return n;
    };
    // Counts pure black on the second image of the same page. The lower limit of 1000 makes sure
    // that a mesh was drawn at all before the two counts are compared.
    const int mesh = blackPixels(window().page().virtualCanvas->image());
    EXPECT_GT(mesh, 1000);
    // The page picture has the frame, numbers, labels and comments as well.
    EXPECT_GT(blackPixels(picture()), mesh);
}

// The canvas window of CanvasWindowTest on a screen of two device pixels per pixel.
class CanvasWindowAtRatioTwoTest : public CanvasWindowTest {
  protected:
    void SetUp() override {
        // The fixture's window at ratio 1 is built as well and stays open, so the tests can hold
        // the fine window against it.
        CanvasWindowTest::SetUp();
        m_fine = std::make_unique<CanvasWindow>(output::makeScreenPage(m_scale.twipsPerPixel(), 2),
                                                &m_dialogs);
        m_fine->resize(m_scale.size(10000, 7500));
        m_fine->setView(10000, 7500);
        m_fine->drawPage(exampleSlotA(), m_scale.twipsPerPixel(), nullptr);
        m_fine->show();
    }
    CanvasWindow& fine() { return *m_fine; }
    const QImage& finePicture() { return m_fine->page().picture->image(); }
    // A left-button drag on the fine window's picture, from `from` to `to` (its pixels).
    void dragOnFine(QPoint from, QPoint to) {
        // Positions are pixels of the widget, not of the device: the same numbers as in the tests
        // at ratio 1, although the image behind them has twice as many pixels each way.
        QWidget* target = m_fine->picture();
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                              Qt::MouseButtons held) {
            QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    std::unique_ptr<CanvasWindow> m_fine;
};

TEST_F(CanvasWindowAtRatioTwoTest, ThePictureHasTheDevicesPixelsInTheSameLayout) {
    // Twice the rounded window size, 2 × 794 and 2 × 1123. Dividing the page by 7.5 twips instead
    // would give a height of 2245 and not match the widget exactly.
    EXPECT_EQ(finePicture().size(), QSize(1588, 2246));
    EXPECT_EQ(finePicture().dotsPerMeterX(), 7559);  // 192 dpi
    // The window's layout is in pixels, as at a ratio of 1.
    EXPECT_EQ(fine().picture()->geometry(), QRect(0, 0, 794, 1123));
    EXPECT_EQ(fine().virtualCanvasWindow().size(), QSize(794, 1123));
    EXPECT_EQ(fine().page().virtualCanvas->image().size(), QSize(1588, 2246));
    for (const char* name : {"Command1", "Command5", "Command4", "Command3", "Command2"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(child<QPushButton>(fine(), name)->geometry(), button(name)->geometry());
    }
    child<QScrollBar>(fine(), "VScroll1")->setValue(50);
    EXPECT_EQ(fine().picture()->y(), -311);

    // Sized by the drawing run: the windows' clients in pixels, as at a ratio of 1.
    ViewSize view;
    // Fills in `view` and sizes both windows. Size A is 11907 × 10500 twips, and the second window
    // gets the whole page's size as its upper limit too.
    sizeCanvasWindows(fine(), kCanvasSizes[0], view, 1000, 500, m_scale);
    EXPECT_EQ(fine().size(), m_scale.size(11907, 10500));
    EXPECT_EQ(fine().virtualCanvasWindow().size(), QSize(794, 1123));
    EXPECT_EQ(fine().virtualCanvasWindow().maximumSize(), QSize(794, 1123));
}

TEST_F(CanvasWindowAtRatioTwoTest, TheBandStandsOnTheDevicesPixelsAndTheBitmapHasThem) {
    const QImage before = finePicture().copy();
    // The drag of DraggedBandIsInvertedOnThePictureAndTheBitmapLeavesItOut, in window pixels.
    dragOnFine({38, 76}, {227, 302});
    ASSERT_TRUE(fine().band().hasBand());
    EXPECT_NEAR(fine().band().SelX1(), 10.05, 0.01);
    EXPECT_NEAR(fine().band().SelY2(), 79.90, 0.01);
    // The outline, two device pixels wide, from device pixel (76, 152) to (454, 604).
    for (const QPoint p : {QPoint(76, 152), QPoint(77, 153), QPoint(454, 604), QPoint(453, 603),
                           QPoint(200, 152), QPoint(200, 153), QPoint(77, 400), QPoint(453, 400)}) {
        SCOPED_TRACE(testing::Message() << p.x() << ", " << p.y());
        EXPECT_EQ(finePicture().pixel(p), before.pixel(p) ^ 0x00FFFFFFu);
    }
    // The far edges are thickened inwards: with the corner at 2 × 227 = 454, columns 453 and 454
    // are inverted, and 452 and 455 are not.
    for (const QPoint p : {QPoint(75, 152), QPoint(78, 154), QPoint(455, 604), QPoint(200, 151),
                           QPoint(200, 154), QPoint(452, 400)}) {
        SCOPED_TRACE(testing::Message() << p.x() << ", " << p.y());
        EXPECT_EQ(finePicture().pixel(p), before.pixel(p));
    }

    fine().Command4_Click();
    EXPECT_EQ(finePicture(), before);
    const QImage bitmap = QApplication::clipboard()->image();
    EXPECT_EQ(bitmap.size(), QSize(1588, 2246));
    // 192 dpi is 7559 dots per metre. The value has to travel with the bitmap, or a program that
    // pastes it would show the page at twice its size.
    EXPECT_EQ(bitmap.dotsPerMeterX(), 7559);
    EXPECT_EQ(bitmap.dotsPerMeterY(), 7559);
    EXPECT_EQ(bitmap.convertToFormat(QImage::Format_RGB32), before);
}

TEST_F(CanvasWindowAtRatioTwoTest, TheMetafileIsThatOfRatioOne) {
    const auto exported = [](CanvasWindow& w) {
        w.Picture1_MouseDown(kLeftButton, 60, 80);
        w.Picture1_MouseMove(kLeftButton, 10, 20);
        w.Picture1_MouseUp(kLeftButton, 10, 20);
        w.Command5_Click();
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // Returns a copy of the bytes, because the next export replaces the clipboard's content.
        // No data gives an empty array.
        return data != nullptr ? data->data("image/x-wmf") : QByteArray();
    };
    const QByteArray wmfAtOne = exported(window());
    const QByteArray wmf = exported(fine());
    // Two exports that both failed would be equal, so the first must be shown to hold something
    // before the comparison means anything.
    ASSERT_FALSE(wmfAtOne.isEmpty());
    EXPECT_EQ(wmf, wmfAtOne);
    EXPECT_EQ(fine().metaPict(), window().metaPict());
}

// Answers the save dialog with `answer` (none: the user cancels) and keeps the questions.
class AnsweringSaveDialog : public SaveDialog {
  public:
    // Keeps the question before it answers, so a cancelled dialog is recorded too. The same answer
    // is given until a test changes it.
    std::optional<SaveAnswer> ask(QWidget*, const SaveQuestion& question) override {
        asked.push_back(question);
        return answer;
    }
    std::optional<SaveAnswer> answer;
    std::vector<SaveQuestion> asked;
};

// The canvas window of CanvasWindowTest, saving into a folder of its own with a settings file
// of its own.
class CanvasSaveTest : public CanvasWindowTest {
  protected:
    void SetUp() override {
        CanvasWindowTest::SetUp();
        m_setting = std::make_unique<store::SaveSetting>(test::q(m_dir.path() / "tqrkvo.conf"));
        window().setSaving(&m_dialog, m_setting.get());
    }
    // Saves through the dialog as `name` in the folder with the dialog's type `type`; the
    // file's bytes.
    QByteArray save(const std::string& name, std::size_t type) {
        // `type` is the place in the dialog's list. In these tests 0 is the PNG as shown, 1 the
        // PNG at 300 dpi, 3 and 4 are PDF with the seen lines and painted, 5 and 6 the same for
        // SVG, and 7 is WMF.
        m_dialog.answer = SaveAnswer{test::q(m_dir.path() / name), type};
        window().saveToFile();
        QFile file(test::q(m_dir.path() / name));
        // A file that was not written gives empty bytes, which the callers' checks on the content
        // then reject. A name without an extension also ends here, since the saved file has one
        // added.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }
    static QImage png(const QByteArray& bytes) {
        QImage image;
        image.loadFromData(bytes, "png");
        return image;
    }

    test::TempDir m_dir;
    AnsweringSaveDialog m_dialog;
    std::unique_ptr<store::SaveSetting> m_setting;
};

TEST_F(CanvasSaveTest, EachTypeHoldsTheSelectionAndTheBandStays) {
    const QImage before = picture().copy();
    select(60, 80, 10, 20);  // the window from (567, 1134), 2835 × 3402 twips
    const QImage withBand = picture().copy();

    // The page picture as shown: pixels 38..226 × 76..301, without the band.
    const QImage shown = png(save("shown.png", 0));
    // The right and bottom ends are left out: 567 / 15 = 37.8 gives 38 and 3402 / 15 = 226.8 gives
    // 227, so the width is 227 - 38 = 189. The outline on the screen does include pixel 227.
    ASSERT_EQ(shown.size(), QSize(189, 226));
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), before.copy(38, 76, 189, 226));
    EXPECT_EQ(shown.dotsPerMeterX(), 3780);  // 96 dpi

    // Drawn again at 300 dpi (4.8 twips per pixel): 118.1 .. 708.8 × 236.3 .. 945.
    const QImage sharp = png(save("sharp.png", 1));
    // Both ends are rounded before they are subtracted: 709 - 118 = 591 across and 945 - 236 = 709
    // down.
    EXPECT_EQ(sharp.size(), QSize(591, 709));
    EXPECT_EQ(sharp.dotsPerMeterX(), 11811);

    const QByteArray svg = save("page.svg", 5);
    EXPECT_TRUE(svg.startsWith("<?xml") || svg.startsWith("<svg")) << svg.left(40).toStdString();
    EXPECT_TRUE(svg.contains("<rect x=\"567\" y=\"1134\" width=\"2835\" height=\"3402\"/>"));

    const QByteArray wmf = save("page.wmf", 7);
    const surface::WmfFile file =
        surface::readWmf(std::vector<std::uint8_t>(wmf.begin(), wmf.end()));
    // Checked fatally because the lines below read through the optional. The header's box is in
    // page twips, so it keeps the selection's place and not only its size.
    ASSERT_TRUE(file.placeable.has_value());
    EXPECT_EQ(file.placeable->left, 567);
    EXPECT_EQ(file.placeable->top, 1134);
    EXPECT_EQ(file.placeable->right, 567 + 2835);
    EXPECT_EQ(file.placeable->bottom, 1134 + 3402);

    // The printed page is the whole page, as the print button prints it.
    const QByteArray pdf = save("page.pdf", 3);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(pdf.contains("/Count 1"));

    EXPECT_TRUE(m_dialogs.boxes.empty());
    // The PNG was saved without the band, yet the picture still shows it: saving must not change
    // what the user has selected, unlike the bitmap and print buttons.
    EXPECT_EQ(picture(), withBand);
    EXPECT_TRUE(window().band().hasBand());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CanvasSaveTest, WithoutASelectionTheWholePage) {
    const QImage shown = png(save("shown.png", 0));
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), picture());
    EXPECT_EQ(png(save("sharp.png", 1)).size(), QSize(2481, 3508));  // 11907 × 16840 / 4.8
    EXPECT_TRUE(
        save("page.svg", 5).contains("<rect x=\"0\" y=\"0\" width=\"11907\" height=\"16840\"/>"));
}

// PDF and SVG are written with only the lines that are seen unless the painted type is
// chosen; that one is the page as karvo-render writes it by default (every line, the hidden
// ones under white polygons).
TEST_F(CanvasSaveTest, PdfAndSvgHoldOnlyTheSeenLinesUnlessThePaintedTypeIsChosen) {
    const QByteArray visible = save("visible.svg", 5);
    const QByteArray painted = save("painted.svg", 6);
    // Read from disk by a new object right after the painted save. A later save overwrites the
    // stored type, so this line has to stand before the next one.
    EXPECT_EQ(store::SaveSetting(test::q(m_dir.path() / "tqrkvo.conf")).type(), "svg-painted");
    // An SVG name under a PNG filter: the first SVG type, the seen lines.
    const QByteArray named = save("named.svg", 0);
    EXPECT_EQ(named, visible);

    // Only the kind and the screen scale are set; the other options keep their defaults, because
    // the painted type is meant to match exactly those.
    output::PageFileOptions byDefault;
    byDefault.kind = output::PageFileKind::Svg;
    byDefault.screen = render::twipsPerPixelForDpi(96, 96);
    const std::string reference = (m_dir.path() / "reference.svg").string();
    ASSERT_EQ(output::writePageFile(reference, exampleSlotA(), byDefault), std::nullopt);
    QFile file(QString::fromStdString(reference));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(painted, file.readAll());

    // The seen runs are paths of relative steps, one move per run; no polyline is left.
    EXPECT_TRUE(painted.contains("<polyline"));
    EXPECT_FALSE(visible.contains("<polyline"));
    // Finds the first path, then a relative line step after it and a relative move after that,
    // which shows that one path holds more than one run.
    const qsizetype path = visible.indexOf("<path d=\"M");
    ASSERT_GE(path, 0);
    const qsizetype steps = visible.indexOf('l', path);
    ASSERT_GE(steps, 0);
    EXPECT_GE(visible.indexOf('m', steps), 0);
    EXPECT_TRUE(visible.contains("<rect x=\"0\" y=\"0\" width=\"11907\" height=\"16840\"/>"));
    EXPECT_LT(visible.size() * 2, painted.size());

    const QByteArray visiblePdf = save("visible.pdf", 3);
    const QByteArray paintedPdf = save("painted.pdf", 4);
    EXPECT_TRUE(visiblePdf.startsWith("%PDF"));
    EXPECT_TRUE(paintedPdf.startsWith("%PDF"));
    // Slot A's page is mostly frame, numbers and texts: the seen lines save a quarter here.
    EXPECT_LT(visiblePdf.size() * 5, paintedPdf.size() * 4);
    EXPECT_TRUE(m_dialogs.boxes.empty());
}

TEST_F(CanvasSaveTest, TheDialogOpensWhereTheLastPageWasSavedAsItsType) {
    // An empty answer means cancel. The question is recorded all the same, and that is all this
    // part looks at.
    m_dialog.answer.reset();
    window().saveToFile();
    ASSERT_EQ(m_dialog.asked.size(), 1u);
    // The first time: the folder the program was started in, the page picture, the name of
    // the first format file.
    EXPECT_EQ(m_dialog.asked[0].folder, QDir::currentPath());
    EXPECT_EQ(m_dialog.asked[0].type, 0u);
    EXPECT_EQ(m_dialog.asked[0].fileName, "1_hill");

    std::filesystem::create_directories(m_dir.path() / "図");
    // The returned bytes are not used: the helper looks for `page`, while the file on disk is
    // `page.svg`.
    save("図/page", 5);  // no extension: the filter's is added
    EXPECT_TRUE(std::filesystem::is_regular_file(m_dir.path() / "図" / "page.svg"));
    m_dialog.answer.reset();
    window().saveToFile();
    ASSERT_EQ(m_dialog.asked.size(), 3u);
    EXPECT_EQ(m_dialog.asked[2].folder, test::q(m_dir.path() / "図"));
    EXPECT_EQ(m_dialog.asked[2].type, 5u);
    // The setting is on disk, for the next start of the program.
    const store::SaveSetting stored(test::q(m_dir.path() / "tqrkvo.conf"));
    // The folder comes back unchanged although its name is not ASCII, and the type is stored as a
    // word, not as its place in the list.
    EXPECT_EQ(stored.folder(), test::q(m_dir.path() / "図"));
    EXPECT_EQ(stored.type(), "svg");
}

TEST_F(CanvasSaveTest, CancelWritesAndRemembersNothing) {
    m_dialog.answer.reset();
    window().saveToFile();
    EXPECT_EQ(m_dialog.asked.size(), 1u);
    // Neither a page nor a settings file was written: the folder holds both, so finding it empty
    // covers the two at once.
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.path()));
    EXPECT_EQ(store::SaveSetting(test::q(m_dir.path() / "tqrkvo.conf")).folder(), QString());
    EXPECT_TRUE(m_dialogs.boxes.empty());
}

TEST_F(CanvasSaveTest, AFailedSaveIsToldWithTheFileAndTheReason) {
    // A plain file stands where the path needs a folder. This fails for the superuser too, so the
    // test needs no change of permissions.
    m_dir.write("file", "not a folder");
    const std::string path = (m_dir.path() / "file" / "page.png").string();
    m_dialog.answer = SaveAnswer{test::q(path), 0};
    window().saveToFile();
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].title, "保存エラー");
    EXPECT_EQ(m_dialogs.boxes[0].text,
              "ファイルに保存できませんでした。同じ名前のファイルがあった場合、そのファイルは元の"
              "ままです。");
    // The folder named is a file: told in the program's own words.
    EXPECT_EQ(m_dialogs.boxes[0].details,
              test::q(path) + "\nパスの途中にフォルダではないものがあります。");
    EXPECT_EQ(m_dialogs.boxes[0].parent, &window());
    // Nothing is remembered from a save that did not happen.
    EXPECT_EQ(store::SaveSetting(test::q(m_dir.path() / "tqrkvo.conf")).folder(), QString());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CanvasSaveTest, ASaveIntoAReadOnlyFolderIsToldInTheProgramsOwnWords) {
    const std::filesystem::path folder = m_dir.path() / "読み取り専用";
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                    std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                    std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    // The superuser writes into any folder: this thread, which saves, checks the folder's
    // permissions as another user does.
    const bool root = ::geteuid() == 0;
    // setfsuid changes the user for file access only, and only for this thread. The effective user
    // stays root, which is what lets the guard below set it back.
    if (root) ::setfsuid(65534);
    // Runs on each way out of the test, also when an ASSERT returns early. It comes before the
    // fixture is destroyed, so the temporary folder is removed with the old rights.
    const auto back = qScopeGuard([root] {
        if (root) ::setfsuid(0);
    });
    for (const std::size_t type : {std::size_t{0}, std::size_t{5}}) {  // PNG as shown, SVG
        SCOPED_TRACE(type);
        m_dialogs.boxes.clear();
        m_dialog.answer = SaveAnswer{test::q(folder / "page"), type};
        window().saveToFile();
        ASSERT_EQ(m_dialogs.boxes.size(), 1u);
        EXPECT_EQ(m_dialogs.boxes[0].title, "保存エラー");
        // The first line of the details is the file and the rest is the reason. The extension
        // depends on the type, so only the name up to the dot is compared.
        const QString file = m_dialogs.boxes[0].details.section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(file.startsWith(test::q(folder / "page."))) << file.toStdString();
        EXPECT_EQ(m_dialogs.boxes[0].details.section(QLatin1Char('\n'), 1),
                  "保存先のフォルダに新しいファイルを作れません。\n書き込む許可がありません。");
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(CanvasSaveTest, AFolderThatCannotBeRememberedIsToldAndThePageIsSaved) {
    m_dir.write("file", "not a folder");
    // The settings path runs through a plain file, so the setting cannot be stored, while the
    // folder for the page itself can be written.
    store::SaveSetting unwritable(test::q(m_dir.path() / "file" / "tqrkvo.conf"));
    window().setSaving(&m_dialog, &unwritable);
    // The page has to be written even though the setting fails. The box that follows is about the
    // setting alone and says that the file was saved.
    EXPECT_TRUE(save("page.svg", 5).contains("<svg"));
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].title, "設定エラー");
    // Only the beginning is compared, up to the colon after the path; the wording of the reason
    // behind it is not fixed here.
    EXPECT_TRUE(m_dialogs.boxes[0].text.startsWith(
        "保存先のフォルダとファイルの種類を記憶できませんでした（tqrkvo.conf）。\n"
        "ファイルは保存しました。次に保存するときには、このフォルダと種類は使われません。\n\n" +
        test::q(m_dir.path() / "file" / "tqrkvo.conf") + ": "))
        << m_dialogs.boxes[0].text.toStdString();
}

TEST_F(CanvasSaveTest, CtrlSAsksWhereToSave) {
    m_dialog.answer.reset();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    // The dialog is set to cancel, so the key leads to one recorded question and writes no file.
    QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(m_dialog.asked.size(), 1u);
}

}  // namespace
}  // namespace karvo::ui

namespace karvo::ui {
namespace {

TEST(CanvasFit, TheCanvasIsNeverLargerThanTheScreenLeavesAndStaysOnIt) {
    // 15 twips per pixel; size A is 794 x 700 pixels, at (67, 33) pixels.
    const TwipScale scale(render::TwipsPerPixel{15, 15});
    const ViewSize sizeA{11907, 10500};
    const QMargins frame(4, 30, 4, 4);
    struct Case {
        const char* what;
        QRect available;
        CanvasPlace place;
    };
    // The frame takes 4 + 4 pixels across and 30 + 4 down, and the place is that of the frame's
    // corner. With 570 pixels of height the client gets 536 and the window moves up from 33 to 30.
    // On the second screen the wanted x of 67 lies outside, so it becomes 1920, while 33 is kept.
    const Case cases[] = {
        {"a screen it fits on", {0, 0, 1920, 1200}, {11907, 10500, {67, 33}}},
        // QT_SCALE_FACTOR=2 on 1920 x 1200 with a panel: 960 x 570 pixels for windows.
        {"a HiDPI screen: the height is what the area leaves",
         {0, 30, 960, 570},
         {11907, 15 * (570 - 34), {67, 30}}},
        {"too narrow as well: the width too",
         {0, 0, 700, 500},
         {15 * (700 - 8), 15 * (500 - 34), {0, 0}}},
        {"a second screen to the right", {1920, 0, 1280, 1024}, {11907, 10500, {1920, 33}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fitCanvas(sizeA, 1000, 500, c.available, frame, scale), c.place);
    }
}

TEST_F(CanvasWindowTest, ACanvasMadeSmallerByTheScreenScrollsToTheWholePage) {
    ViewSize view;
    auto fitted =
        std::make_unique<CanvasWindow>(output::makeScreenPage(m_scale.twipsPerPixel()), &m_dialogs);
    // Size A on an area of 700 x 500 pixels with no frame.
    sizeCanvasWindows(*fitted, kCanvasSizes[0], view, 1000, 500, m_scale, QRect(0, 0, 700, 500),
                      QMargins());
    EXPECT_EQ(fitted->size(), QSize(700, 500));
    EXPECT_EQ(fitted->maximumSize(), QSize(700, 500));
    EXPECT_EQ(view.ViewW, 11907) << "the chosen size stays the caption's";
    EXPECT_EQ(view.ViewH, 10500);
    // The page is wider than the client now: the horizontal bar shows, and both bars reach the
    // page's far edges.
    auto* vertical = child<QScrollBar>(*fitted, "VScroll1");
    auto* horizontal = child<QScrollBar>(*fitted, "HScroll1");
    // isHidden is asked because this window is never shown, and isVisible would then be false for
    // any of its children.
    EXPECT_FALSE(horizontal->isHidden());
    vertical->setValue(vertical->maximum());
    horizontal->setValue(horizontal->maximum());
    // At 100 the page's far edges meet the client's: the picture stands at 500 - 1123 = -623 and
    // 700 - 794 = -94. Bars that still worked with size A would stop at -423 and 0 and leave part
    // of the page out of reach.
    EXPECT_EQ(fitted->picture()->y() + fitted->picture()->height(), 500);
    EXPECT_EQ(fitted->picture()->x() + fitted->picture()->width(), 700);
}

}  // namespace
}  // namespace karvo::ui
