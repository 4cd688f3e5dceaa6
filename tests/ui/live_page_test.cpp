// SPDX-License-Identifier: MIT
// Tests of the live page: the page drawn again when its files change (written in place or
// renamed over), the graphs turned with Ctrl + drag, the steps back, Esc, the exports of what is
// shown, and the angles written back into the format file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <string>

#include "model/format_angles.h"
#include "output/page_jobs.h"
#include "store/follow_setting.h"
#include "support/temp_files.h"
#include "ui/canvas_window.h"
#include "ui/file_follower.h"
#include "ui/page_turning.h"
#include "ui_support.h"

namespace karvo::ui {
namespace {

namespace fs = std::filesystem;
using render::ViewAngles;

TEST(PageTurning, ADragTurnsInHalfDegreesWithinTheFilesRanges) {
    struct Case {
        const char* name;
        ViewAngles file;
        float dx, dy;  // millimetres
        ViewAngles shown;
    };
    const Case cases[] = {
        {"right and down", {30, 20}, 5, 2.5f, {40, 25}},
        {"left and up", {30, 20}, -5, -2.5f, {20, 15}},
        {"to the half degree", {30, 20}, 0.3f, -0.1f, {30.5f, 20}},
        {"held at 0", {10, 10}, -50, -50, {0, 0}},
        {"held below 90", {80, 80}, 50, 50, {89.5f, 89.5f}},
        {"off the steps", {12.3f, 7.7f}, 1, 0, {14.5f, 7.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageTurning t;
        t.begin(2, c.file, 100, 100);
        EXPECT_TRUE(t.dragging());
        EXPECT_TRUE(t.move(100 + c.dx, 100 + c.dy));
        t.end();
        EXPECT_EQ(t.shown()[2], c.shown);
        EXPECT_EQ(t.lastSlot(), 2);
        EXPECT_TRUE(t.turned());
    }
    // A pointer that has not gone a step yet leaves the file's angles, off the steps or not.
    PageTurning t;
    t.begin(0, {12.3f, 7.6f}, 0, 0);
    EXPECT_FALSE(t.move(0.05f, 0.05f));
    t.end();
    EXPECT_FALSE(t.turned());
    EXPECT_EQ(t.undo(), -1);
}

TEST(PageTurning, StepsBackOneDragAtATimeAndResetForgetsThem) {
    PageTurning t;
    t.begin(0, {30, 20}, 0, 0);
    t.move(1, 0);
    t.move(2, 0);  // one drag, one step
    t.end();
    t.begin(1, {10, 10}, 0, 0);
    t.move(0, 5);
    t.end();
    t.begin(0, {30, 20}, 0, 0);  // from its shown angles (34, 20)
    t.move(0, -5);
    t.end();
    EXPECT_EQ(t.shown()[0], (ViewAngles{34, 10}));
    EXPECT_EQ(t.undo(), 0);
    EXPECT_EQ(t.shown()[0], (ViewAngles{34, 20}));
    EXPECT_EQ(t.undo(), 1);
    EXPECT_EQ(t.shown()[1], std::nullopt);
    EXPECT_EQ(t.lastSlot(), 1);
    EXPECT_EQ(t.undo(), 0);
    EXPECT_FALSE(t.turned());
    EXPECT_EQ(t.undo(), -1);

    t.begin(3, {30, 20}, 0, 0);
    t.move(3, 3);
    t.end();
    t.reset();
    EXPECT_FALSE(t.turned());
    EXPECT_EQ(t.lastSlot(), -1);
    EXPECT_EQ(t.undo(), -1);
}

// The example's slot A copied into a folder of its own, shown in a canvas window that follows
// its files through a setting file of its own.
class LivePageTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(m_scale.twipsPerPixel().x, 15.0f) << "the tests expect a 96 dpi screen";
        const fs::path examples = fs::path(KARVO_SOURCE_DIR) / "examples";
        for (const char* name : {"1_hill.dat", "1_hill_z.dat", "1_hill.txt", "2_saddle_z.dat"})
            fs::copy_file(examples / name, m_dir.path() / name);
        m_slots[0] =
            render::slotFiles(path("1_hill.dat"), path("1_hill_z.dat"), path("1_hill.txt"));
        m_setting = std::make_unique<store::FollowSetting>(test::q(m_dir.path() / "tqrkvo.conf"));
        m_window = std::make_unique<CanvasWindow>(output::makeScreenPage(m_scale.twipsPerPixel()),
                                                  &m_dialogs);
        m_window->resize(m_scale.size(10000, 7500));
        m_window->setView(10000, 7500);
        m_window->drawPage(m_slots, m_scale.twipsPerPixel(), nullptr);
        m_window->setFollowSetting(m_setting.get());
        m_window->show();
        // The window's keys reach it while it is active.
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    std::string path(const char* name) const { return (m_dir.path() / name).string(); }
    const QImage& picture() { return m_window->page().picture->image(); }

    // The page picture of `slots` as the drawing run draws it, without windows.
    QImage pageOf(const render::PageSlots& slots) {
        output::ScreenPage page = output::makeScreenPage(m_scale.twipsPerPixel());
        output::drawScreenPage(page, slots, m_scale.twipsPerPixel(), nullptr);
        return page.picture->image().copy();
    }

    // Waits until the page is drawn again from its files.
    bool waitForRedraw(QSignalSpy& redraws, int count = 1) {
        return QTest::qWaitFor([&] { return redraws.count() >= count; }, 3000);
    }

    // A mouse event on the page picture at `at` (picture pixels).
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers keys) {
        QWidget* p = m_window->picture();
        QMouseEvent event(type, QPointF(at), p->mapToGlobal(QPointF(at)), button, held, keys);
        QApplication::sendEvent(p, &event);
    }
    // A left-button drag with Ctrl through `points`, released at the last.
    void ctrlDrag(std::initializer_list<QPoint> points) {
        const QPoint first = *points.begin();
        mouse(QEvent::MouseButtonPress, first, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
        QPoint last = first;
        for (const QPoint p : points) {
            mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
            last = p;
        }
        mouse(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    }

    test::TempDir m_dir;
    TwipScale m_scale = TwipScale::ofPrimaryScreen();
    test::RecordingDialogs m_dialogs;
    render::PageSlots m_slots;
    std::unique_ptr<store::FollowSetting> m_setting;
    std::unique_ptr<CanvasWindow> m_window;
};

TEST_F(LivePageTest, AFileWrittenInPlaceOrRenamedOverIsDrawnKeepingScrollAndBand) {
    ASSERT_TRUE(m_window->followsFiles());
    QSignalSpy redraws(&m_window->fileFollower(), &FileFollower::changed);
    auto* bar = m_window->findChild<QScrollBar*>(QStringLiteral("VScroll1"));
    bar->setValue(bar->maximum() / 3);
    const int scrolled = bar->value();
    m_window->Picture1_MouseDown(kLeftButton, 30, 40);
    m_window->Picture1_MouseMove(kLeftButton, 90, 100);
    m_window->Picture1_MouseUp(kLeftButton, 90, 100);
    ASSERT_TRUE(m_window->band().hasBand());
    const QImage first = picture().copy();

    struct Case {
        const char* name;
        const char* numeric;
        bool renamed;
    };
    const Case cases[] = {
        {"renamed over", "2_saddle_z.dat", true},
        {"written in place", "1_hill_z.dat", false},
        {"renamed over once more", "2_saddle_z.dat", true},
    };
    const std::string saddle = test::bytesOf(path("2_saddle_z.dat"));
    const std::string hill = test::bytesOf(fs::path(KARVO_SOURCE_DIR) / "examples/1_hill_z.dat");
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& bytes = std::string(c.numeric) == "2_saddle_z.dat" ? saddle : hill;
        if (c.renamed) {
            // As an editor saves: a new file beside it, renamed over it.
            m_dir.write("new.tmp", bytes);
            ASSERT_EQ(std::rename(path("new.tmp").c_str(), path("1_hill_z.dat").c_str()), 0);
        } else {
            // As a script writes: in place, in two parts a moment apart.
            m_dir.write("1_hill_z.dat", bytes.substr(0, bytes.size() / 2));
            QTest::qWait(30);
            m_dir.write("1_hill_z.dat", bytes);
        }
        ASSERT_TRUE(waitForRedraw(redraws, ++count));
        // The page with the band put back over it, where it was.
        m_window->Command4_Click();  // the band off
        EXPECT_EQ(picture(), pageOf(m_slots));
        EXPECT_EQ(bar->value(), scrolled);
        m_window->Picture1_MouseDown(kLeftButton, 30, 40);
        m_window->Picture1_MouseMove(kLeftButton, 90, 100);
        m_window->Picture1_MouseUp(kLeftButton, 90, 100);
    }
    EXPECT_NE(pageOf(m_slots), first);
    EXPECT_TRUE(m_dialogs.boxes.empty());
}

TEST_F(LivePageTest, AFileNamedThroughALinkIsFollowedWhereTheLinkLeads) {
    // The slot names the numeric file through a link in another folder; a script removes the
    // file the link leads to (the page is drawn without it, and says so) and writes it anew
    // later, there.
    fs::create_directory(m_dir.path() / "links");
    fs::create_directory(m_dir.path() / "data");
    const fs::path target = m_dir.path() / "data/z.dat";
    fs::copy_file(path("1_hill_z.dat"), target);
    fs::create_symlink(target, m_dir.path() / "links/z.dat");
    m_slots[0].numeric = model::Source::file((m_dir.path() / "links/z.dat").string());
    m_window->drawPage(m_slots, m_scale.twipsPerPixel(), nullptr);
    m_window->setFollowSetting(m_setting.get());
    QSignalSpy redraws(&m_window->fileFollower(), &FileFollower::changed);
    fs::remove(target);
    ASSERT_TRUE(waitForRedraw(redraws));
    EXPECT_EQ(m_dialogs.boxes.size(), 1u);
    m_dir.write("data/z.dat", test::bytesOf(path("2_saddle_z.dat")));
    ASSERT_TRUE(waitForRedraw(redraws, 2));
    EXPECT_EQ(picture(), pageOf(m_slots));
}

TEST_F(LivePageTest, OtherFilesOfTheFolderDrawNothingAndFollowingCanBeTurnedOff) {
    QSignalSpy redraws(&m_window->fileFollower(), &FileFollower::changed);
    m_dir.write("other.txt", "not on the page");
    QTest::qWait(FileFollower::kStillMs * 3);
    EXPECT_EQ(redraws.count(), 0);

    QTest::keyClick(m_window.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(m_window->followsFiles());
    EXPECT_FALSE(store::FollowSetting(test::q(m_dir.path() / "tqrkvo.conf")).follows());
    EXPECT_TRUE(m_window->windowTitle().startsWith("KVO Canvas（"));
    const QImage before = picture().copy();
    m_dir.write("1_hill_z.dat", test::bytesOf(path("2_saddle_z.dat")));
    QTest::qWait(FileFollower::kStillMs * 3);
    EXPECT_EQ(picture(), before);

    // Turned on again, the page is drawn from the files as they are now.
    QTest::keyClick(m_window.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(m_window->followsFiles());
    EXPECT_EQ(m_window->windowTitle(), "KVO Canvas");
    EXPECT_EQ(picture(), pageOf(m_slots));
}

TEST_F(LivePageTest, TheNewFilesMessagesAreShownAsTheDrawingRunShowsThem) {
    QSignalSpy redraws(&m_window->fileFollower(), &FileFollower::changed);
    std::string format = test::bytesOf(path("1_hill.dat"));
    const auto line6 = format.find("30, 20, 1, 3, 1");
    ASSERT_NE(line6, std::string::npos);
    format.replace(line6, 2, "95");  // FXD out of its range
    m_dir.write("1_hill.dat", format);
    ASSERT_TRUE(waitForRedraw(redraws));
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].title, " 1st Format Data Error");
    const QString file = test::q(path("1_hill.dat"));
    EXPECT_EQ(m_dialogs.boxes[0].details,
              "ファイル: " + file + "\nslot A, format file " + file +
                  ": line 6, value 1 (FXD) is 95; it must be at least 0 and below 90 degrees; 30 "
                  "is used");
    EXPECT_EQ(m_dialogs.boxes[0].parent, m_window.get());
    EXPECT_EQ(picture(), pageOf(m_slots));
}

TEST_F(LivePageTest, CtrlDragTurnsTheGraphUndoAndEscBringTheFilesPageBack) {
    const QImage first = picture().copy();
    // Slot A lies from 10 mm down the left half of the page: (150, 200) is on it.
    ctrlDrag({{150, 200}, {170, 205}, {190, 215}});
    ASSERT_TRUE(m_window->turning().turned());
    EXPECT_FALSE(m_window->band().hasBand()) << "a turning drag draws no band";
    const auto shown = m_window->turning().shown()[0];
    ASSERT_TRUE(shown.has_value());
    // 40 pixels right and 15 down at 96 dpi: 10.6 mm and 4 mm, 21 and 8 degrees.
    EXPECT_EQ(*shown, (ViewAngles{51, 28}));
    EXPECT_EQ(m_window->windowTitle(), "KVO Canvas - A: FXD 51  FYD 28");
    render::PageSlots turned = m_slots;
    turned[0].angles = shown;
    const QImage second = pageOf(turned);
    EXPECT_EQ(picture(), second);
    EXPECT_NE(picture(), first);

    ctrlDrag({{150, 200}, {130, 200}});
    EXPECT_NE(picture(), second);
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(picture(), second);
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(picture(), first);
    EXPECT_EQ(m_window->windowTitle(), "KVO Canvas");

    QSignalSpy back(m_window.get(), &CanvasWindow::backRequested);
    ctrlDrag({{150, 200}, {100, 150}});
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    EXPECT_EQ(picture(), first);
    EXPECT_FALSE(m_window->turning().turned());
    EXPECT_EQ(back.count(), 0) << "Esc ends the turning first";
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    EXPECT_EQ(back.count(), 1);

    // Esc in the middle of a drag ends the turning; the rest of the drag draws nothing.
    mouse(QEvent::MouseButtonPress, {150, 200}, Qt::LeftButton, Qt::LeftButton,
          Qt::ControlModifier);
    mouse(QEvent::MouseMove, {190, 230}, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    mouse(QEvent::MouseMove, {220, 260}, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    mouse(QEvent::MouseButtonRelease, {220, 260}, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_FALSE(m_window->turning().turned());
    EXPECT_FALSE(m_window->band().hasBand());
    EXPECT_EQ(picture(), first);
    EXPECT_EQ(back.count(), 1);

    // Without Ctrl, or off the graphs, a drag is the band's as before.
    ctrlDrag({{150, 1100}, {300, 1110}});
    EXPECT_FALSE(m_window->turning().turned());
    EXPECT_TRUE(m_window->band().hasBand());
}

TEST_F(LivePageTest, MovesDrawOnlyTheNewestAnglesWhenTheWindowIsFree) {
    mouse(QEvent::MouseButtonPress, {150, 200}, Qt::LeftButton, Qt::LeftButton,
          Qt::ControlModifier);
    // Many moves before the window is free: none of them is drawn on its own.
    for (int x = 151; x < 250; ++x)
        mouse(QEvent::MouseMove, {x, 200}, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(m_window->redraws(), 0) << "nothing drawn before the window is free";
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->redraws(), 1);
    render::PageSlots turned = m_slots;
    turned[0].angles = m_window->turning().shown()[0];
    EXPECT_EQ(picture(), pageOf(turned));
    // The release at the angles drawn draws nothing more.
    mouse(QEvent::MouseButtonRelease, {249, 200}, Qt::LeftButton, Qt::NoButton,
          Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->redraws(), 1);
}

TEST_F(LivePageTest, APageTurnedPastItsEndIsToldOnceTheGraphRests) {
    // FXD 0: the frame reaches 15 + 100·sin FYD + 200 mm, past 279 mm above 39.8 degrees.
    test::FormatLines lines;
    lines.line1 = "30, 100, 200, 0, 5, 0, 0";
    lines.line2 = "0, 0, 1, 0, 1";
    render::PageSlots tall;
    tall[0] = render::slotFiles(m_dir.write("tall.dat", lines.text()), "", "");
    m_window->drawPage(tall, m_scale.twipsPerPixel(), nullptr);
    auto* print = m_window->findChild<QPushButton*>(QStringLiteral("Command1"));
    ASSERT_FALSE(print->isHidden());
    ctrlDrag({{150, 200}, {150, 230}});  // 8 mm down: 16 degrees
    EXPECT_TRUE(m_dialogs.boxes.empty());
    ctrlDrag({{150, 200}, {150, 300}});  // and 26.5 mm more
    EXPECT_TRUE(print->isHidden());
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].title, "Format Data Error");
    EXPECT_EQ(m_dialogs.boxes[0].text, "ページを越えます。印刷はできません。");
    // Turned further, the page that ran over already is not told again; back, it prints.
    ctrlDrag({{150, 200}, {150, 210}});
    EXPECT_EQ(m_dialogs.boxes.size(), 1u);
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    EXPECT_FALSE(print->isHidden());
}

TEST_F(LivePageTest, ExportsTakeTheShownAngles) {
    ctrlDrag({{150, 200}, {190, 230}});
    render::PageSlots turned = m_slots;
    turned[0].angles = m_window->turning().shown()[0];
    m_window->Command5_Click();
    const output::Metafile metafile = output::recordMetafile(turned, {}, m_scale.twipsPerPixel(),
                                                             *m_window->page().virtualCanvas);
    const QByteArray wmf = QApplication::clipboard()->mimeData()->data("image/x-wmf");
    EXPECT_EQ(wmf, QByteArray(reinterpret_cast<const char*>(metafile.wmf.data()),
                              static_cast<qsizetype>(metafile.wmf.size())));
}

TEST_F(LivePageTest, CtrlShiftSWritesTheShownAnglesIntoTheFormatFileAfterAsking) {
    const std::string before = test::bytesOf(path("1_hill.dat"));
    ctrlDrag({{150, 200}, {170, 205}, {190, 215}});
    m_dialogs.answer = false;
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].title, "Format Data");
    EXPECT_EQ(m_dialogs.boxes[0].text,
              "スロット A のフォーマットファイル（1_hill.dat）の FXD を 51、FYD を 28 に書き換えま"
              "す。\nほかの値と行はそのままです。よろしいですか？");
    EXPECT_EQ(test::bytesOf(path("1_hill.dat")), before);

    m_dialogs.answer = true;
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_dialogs.boxes.size(), 2u);
    std::string expected = before;
    expected.replace(expected.find("30, 20, 1, 3, 1"), 6, "51, 28");
    EXPECT_EQ(test::bytesOf(path("1_hill.dat")), expected);

    // A file that is gone is told, and nothing is written in its place.
    m_window->toggleFollowing();
    ctrlDrag({{150, 200}, {160, 200}});
    fs::rename(path("1_hill.dat"), path("away.dat"));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(m_dialogs.boxes.size(), 4u);
    EXPECT_EQ(m_dialogs.boxes[3].title, "保存エラー");
    EXPECT_EQ(m_dialogs.boxes[3].text,
              "フォーマットファイルに角度を書き込めませんでした。ファイルは元のままです。");
    EXPECT_EQ(m_dialogs.boxes[3].details,
              test::q(path("1_hill.dat")) + "\nファイルまたはフォルダがありません。");
    EXPECT_FALSE(fs::exists(path("1_hill.dat")));
    EXPECT_EQ(test::bytesOf(path("away.dat")), expected);
}

}  // namespace
}  // namespace karvo::ui
