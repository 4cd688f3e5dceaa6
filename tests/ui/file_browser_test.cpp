// SPDX-License-Identifier: MIT
// Tests of one file browser: the full path of a clicked file, the file list's filter, the
// pattern box that becomes the filter keystroke by keystroke and falls back when refused, and
// the drive, directory and file lists that follow one another.
#include "ui/file_browser.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "ui_support.h"

namespace karvo::ui {
namespace {

using test::q;

// The separator is added just when the directory doesn't already end in one: "/" and "/media/usb/"
// take the name directly, while "/data" gets a "/" first. Blanks and Japanese letters in either
// part come through unchanged.
TEST(FullPath, JoinsWithOneSeparatorAndNoneAfterTheRoot) {
    struct Case {
        const char* directory;
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"/data", "b.dat", "/data/b.dat"},
        {"/", "b.dat", "/b.dat"},
        {"/media/usb/", "b.dat", "/media/usb/b.dat"},
        {"/home/user/グラフ データ", "山 の図.dat", "/home/user/グラフ データ/山 の図.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        EXPECT_EQ(fullPath(QString::fromUtf8(c.directory), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.path));
    }
}

// The pattern has to cover the whole name, so "*.dat" refuses "a.dat2" and "adat". A semicolon
// separates alternatives, and one match is enough. A pattern without any usable alternative, "" or
// ";", passes every name instead of none.
TEST(FilePattern, MatchesWildcardsWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.dat", "a.dat", true},
        {"*.dat", "A.DAT", true},
        {"*.DAT", "a.dat", true},
        {"*.dat", "a.dat2", false},
        {"*.dat", "adat", false},
        {"*.dat2", "c.dat2", true},
        {"*.dat;*.txt", "note.txt", true},
        {"*.dat;*.txt", "a.dat", true},
        {"*.dat;*.txt", "x.doc", false},
        {"*.dat ; *.txt", "note.txt", true},  // blanks around an alternative
        {"?.dat", "a.dat", true},
        {"?.dat", "ab.dat", false},
        {"*_z.dat", "1_hill_z.dat", true},
        {"*_z.dat", "1_hill.dat", false},
        {"*.*", "README", true},  // every name, as on the original platform
        {"*", "README", true},
        {"", "anything", true},
        {";", "anything", true},
        {"山*.dat", "山 の図.dat", true},
        {"ｄａｔ*", "ＤＡＴＡ", true},  // case of full-width letters too
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXcYb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern << " / " << c.name);
        const auto pattern = FilePattern::parse(QString::fromUtf8(c.pattern));
        // The assertion ends the test here if parsing refused the pattern, because the next line
        // reads the optional's value.
        ASSERT_TRUE(pattern.has_value());
        EXPECT_EQ(pattern->matches(QString::fromUtf8(c.name)), c.matches);
    }
}

TEST(FilePattern, RefusesPatternsThatNameOtherFolders) {
    for (const QString& text : {QStringLiteral("sub/*.dat"), QStringLiteral("/"),
                                QStringLiteral("*.dat;../*"), QStringLiteral("a") + QChar(0)}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(FilePattern::parse(text).has_value());
    }
}

// A root holds a path when it equals the path or is followed by a separator in it. So
// "/media/usb2" falls to "/" although it begins with the letters of "/media/usb", and
// "/home/user/data" goes to "/home" because that is longer than "/".
TEST(DriveOf, IsTheLongestRootThatHoldsThePath) {
    const QStringList roots{QStringLiteral("/"), QStringLiteral("/home"),
                            QStringLiteral("/media/usb")};
    struct Case {
        const char* path;
        const char* drive;
    };
    const Case cases[] = {
        {"/", "/"},
        {"/etc", "/"},
        {"/home", "/home"},
        {"/home/user/data", "/home"},
        {"/homework", "/"},  // a name that only starts like a root
        {"/media/usb/x", "/media/usb"},
        {"/media/usb2", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(driveOf(QString::fromUtf8(c.path), roots), QString::fromUtf8(c.drive));
    }
}

TEST(MountedRoots, StartWithTheRoot) {
    const QStringList roots = mountedRoots();
    ASSERT_FALSE(roots.isEmpty());
    EXPECT_EQ(roots.first(), QStringLiteral("/"));
    // The root must not turn up a second time further down, or the drive list would offer it
    // twice.
    EXPECT_EQ(roots.count(QStringLiteral("/")), 1);
}

// One browser in a window of its own, over a temporary folder with a second "drive".
class FileBrowserTest : public ::testing::Test {
  protected:
    // The five names cover the filter's distinctions: two that "*.dat" passes in different case,
    // one longer extension, one text file and one hidden file. The folders "sub", "deep" and
    // ".secret" hold one file each, so a listing tells which folder it came from.
    FileBrowserTest() : m_start(m_dir.path() / "start"), m_drive2(m_dir.path() / "drive2") {
        for (const char* name : {"a.dat", "B.DAT", "c.dat2", "note.txt", ".hidden.dat"})
            test::writeFile(m_start / name, "x");
        test::writeFile(m_start / "sub" / "s.dat", "x");
        test::writeFile(m_start / ".secret" / "h.dat", "x");
        test::writeFile(m_drive2 / "deep" / "d.dat", "x");
        // The second drive is an ordinary folder below "/", so both roots hold its paths and the
        // longer one has to win.
        m_roots = {QStringLiteral("/"), q(m_drive2)};
    }

    // The box text and the first filter differ by default, so a test can tell which of the two the
    // file list obeys. Each call makes a new browser and overwrites the pointer without deleting
    // the earlier browser; a test that calls this in a loop deletes m_browser itself.
    FileBrowser& make(const char* patternText = "*.dat2", const char* filter = "*.dat",
                      const char* fallback = "*.dat") {
        m_browser =
            new FileBrowser(m_window, {2, patternText, filter, fallback, q(m_start)}, m_folders);
        // The two lists are laid side by side without overlap and the window is shown, so that
        // simulated clicks on an entry land in the list they are meant for.
        m_browser->fileList()->setGeometry(0, 0, 200, 300);
        m_browser->dirList()->setGeometry(200, 0, 200, 300);
        m_window.resize(400, 300);
        m_window.show();
        return *m_browser;
    }

    // Members are built in the order of declaration and both paths below derive from this folder,
    // so it must stay in front of them. It is also destroyed last, after the window.
    test::TempDir m_dir;
    std::filesystem::path m_start;
    std::filesystem::path m_drive2;
    QStringList m_roots;
    // The roots are asked for through a function that reads m_roots when called, so a test can
    // still add a drive before make(). Browsers built in one test share this object.
    DriveFolders m_folders{[this] { return m_roots; }};
    QWidget m_window;
    FileBrowser* m_browser = nullptr;
};

// The number 2 in the settings becomes the ending of the four object names, by which tests find
// the controls. The box shows "*.dat2" but the list starts with the separate filter "*.dat", so
// c.dat2 is absent.
TEST_F(FileBrowserTest, StartsInTheStartFolderWithItsOwnFirstFilter) {
    FileBrowser& b = make();
    EXPECT_EQ(b.patternBox()->objectName(), QStringLiteral("Text2"));
    EXPECT_EQ(b.fileList()->objectName(), QStringLiteral("File2"));
    EXPECT_EQ(b.driveList()->objectName(), QStringLiteral("Drive2"));
    EXPECT_EQ(b.dirList()->objectName(), QStringLiteral("Dir2"));
    EXPECT_EQ(b.directory(), q(m_start));
    EXPECT_EQ(b.fileListPath(), q(m_start));
    EXPECT_EQ(b.drive(), QStringLiteral("/"));
    EXPECT_EQ(b.patternText(), QStringLiteral("*.dat2"));
    EXPECT_EQ(b.filter(), QStringLiteral("*.dat"));
    // Hidden files stay out; the order ignores case.
    EXPECT_EQ(b.fileNames(), (QStringList{QStringLiteral("a.dat"), QStringLiteral("B.DAT")}));
}

TEST_F(FileBrowserTest, EveryKeystrokeInThePatternBoxFiltersTheList) {
    FileBrowser& b = make();
    b.patternBox()->clear();
    // Four of the five files in the folder: .hidden.dat stays out even when the pattern passes
    // every name.
    EXPECT_EQ(b.fileNames().size(), 4);  // an empty pattern passes every name
    struct Step {
        const char* key;
        QStringList names;
    };
    // The keys add up in the box, so the patterns tried are "*", "*.", "*.t", "*.tx" and "*.txt".
    // The unfinished ones are valid patterns that happen to match nothing, and so they cause no
    // fallback.
    const Step steps[] = {
        {"*", {"a.dat", "B.DAT", "c.dat2", "note.txt"}},
        {".", {}},  // names that end in a dot
        {"t", {}},
        {"x", {}},
        {"t", {"note.txt"}},
    };
    for (const Step& s : steps) {
        QTest::keyClicks(b.patternBox(), QString::fromUtf8(s.key));
        SCOPED_TRACE(b.patternText().toStdString());
        EXPECT_EQ(b.filter(), b.patternText());
        EXPECT_EQ(b.fileNames(), s.names);
    }
    EXPECT_EQ(b.patternText(), QStringLiteral("*.txt"));
}

// The fallback is a setting of the browser, so the same refused text must lead to "*.dat" in one
// browser and "*.txt" in the other.
TEST_F(FileBrowserTest, ARefusedPatternFallsBackToTheBrowsersDefault) {
    struct Case {
        const char* fallback;
        QStringList names;
    };
    const Case cases[] = {{"*.dat", {"a.dat", "B.DAT"}}, {"*.txt", {"note.txt"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fallback);
        // Box and filter both start as "*.dat2", which is neither fallback, so a browser that just
        // kept its old pattern would fail the checks below.
        FileBrowser& b = make("*.dat2", "*.dat2", c.fallback);
        b.patternBox()->setText(QStringLiteral("sub/*.dat"));
        EXPECT_EQ(b.patternText(), QString::fromUtf8(c.fallback));
        EXPECT_EQ(b.filter(), QString::fromUtf8(c.fallback));
        EXPECT_EQ(b.fileNames(), c.names);
        // Deleting the browser takes its controls out of the window before the next round makes
        // new ones with the same object names.
        delete m_browser;
    }
}

// An empty stored line means the default, unlike an emptied box, which passes every name. In the
// first case the text does not change, and QLineEdit sends no textChanged for equal text, so the
// filter has to be set without relying on that signal.
TEST_F(FileBrowserTest, AStoredPatternLineBecomesBoxAndFilter) {
    struct Case {
        const char* line;
        const char* shown;
    };
    const Case cases[] = {
        {"*.dat2", "*.dat2"},  // the box already shows it: the filter still follows
        {"", "*.dat"},         // an empty line: the default
        {"x/y", "*.dat"},      // refused: the default
        {"*.TXT", "*.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FileBrowser& b = make("*.dat2", "*.dat");
        b.restorePattern(QString::fromUtf8(c.line));
        EXPECT_EQ(b.patternText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(b.filter(), QString::fromUtf8(c.shown));
        delete m_browser;
    }
}

TEST_F(FileBrowserTest, ADirectoryChosenInTheDirectoryListMovesTheFileList) {
    FileBrowser& b = make();
    // The list shows the path down from the root, then the folders inside (not hidden ones).
    ASSERT_NE(test::entry(b.dirList(), QStringLiteral("/")), nullptr);
    ASSERT_NE(test::entry(b.dirList(), QStringLiteral("start")), nullptr);
    ASSERT_NE(test::entry(b.dirList(), QStringLiteral("sub")), nullptr);
    EXPECT_EQ(test::entry(b.dirList(), QStringLiteral(".secret")), nullptr);

    // One double click has to move three things together: the browser's directory, the path the
    // file list reports and the names in it.
    test::doubleClickDirectory(b.dirList(), q(m_start / "sub"));
    EXPECT_EQ(b.directory(), q(m_start / "sub"));
    EXPECT_EQ(b.fileListPath(), q(m_start / "sub"));
    EXPECT_EQ(b.fileNames(), QStringList{QStringLiteral("s.dat")});

    // Back up through the path shown above the current folder.
    test::doubleClickDirectory(b.dirList(), q(m_start));
    EXPECT_EQ(b.directory(), q(m_start));
    EXPECT_EQ(b.fileNames(), (QStringList{QStringLiteral("a.dat"), QStringLiteral("B.DAT")}));
}

// A missing folder, a path that is a file and an empty path are each refused with false, and
// directory and names stay as they were.
TEST_F(FileBrowserTest, AFolderThatCannotBeShownChangesNothing) {
    FileBrowser& b = make();
    EXPECT_FALSE(b.chooseDirectory(q(m_dir.path() / "gone")));
    EXPECT_FALSE(b.chooseDirectory(q(m_start / "a.dat")));
    EXPECT_FALSE(b.chooseDirectory(QString()));
    EXPECT_EQ(b.directory(), q(m_start));
    EXPECT_EQ(b.fileNames(), (QStringList{QStringLiteral("a.dat"), QStringLiteral("B.DAT")}));
}

// A drive keeps its own current folder. "/" begins with the start folder, and the second drive
// begins with its root because nothing has been chosen on it yet. Changing drives goes back to
// these remembered folders.
TEST_F(FileBrowserTest, ADriveGoesBackToTheDirectoryLastChosenOnIt) {
    FileBrowser& b = make();
    ASSERT_EQ(b.driveList()->count(), 2);
    EXPECT_EQ(b.driveList()->currentText(), QStringLiteral("/"));

    // As the user chooses it in the drive list.
    Q_EMIT b.driveList()->activated(1);
    EXPECT_EQ(b.drive(), q(m_drive2));
    EXPECT_EQ(b.directory(), q(m_drive2));
    ASSERT_TRUE(b.chooseDirectory(q(m_drive2 / "deep")));
    EXPECT_EQ(b.fileNames(), QStringList{QStringLiteral("d.dat")});

    // Going away and returning shows that the memory works both ways: "/" still has the start
    // folder, and the second drive comes back at "deep", not at its root.
    ASSERT_TRUE(b.chooseDrive(QStringLiteral("/")));
    EXPECT_EQ(b.directory(), q(m_start));
    EXPECT_EQ(b.driveList()->currentText(), QStringLiteral("/"));
    ASSERT_TRUE(b.chooseDrive(q(m_drive2)));
    EXPECT_EQ(b.directory(), q(m_drive2 / "deep"));
    EXPECT_EQ(b.fileListPath(), q(m_drive2 / "deep"));
}

TEST_F(FileBrowserTest, ADriveThatCannotBeReadChangesNothingAndSaysNothing) {
    // The root is added before make(), so the drive list contains it, but the folder itself is not
    // created.
    m_roots.push_back(q(m_dir.path() / "unplugged"));
    FileBrowser& b = make();
    ASSERT_EQ(b.driveList()->count(), 3);
    Q_EMIT b.driveList()->activated(2);
    EXPECT_EQ(b.drive(), QStringLiteral("/"));
    // The combo box must return to the drive that is really in use; otherwise it would name the
    // unreadable one while the lists still show "/".
    EXPECT_EQ(b.driveList()->currentText(), QStringLiteral("/"));
    EXPECT_EQ(b.directory(), q(m_start));
    // A drive the list does not know, such as a Windows drive line.
    EXPECT_FALSE(b.chooseDrive(QStringLiteral("c: [SYSTEM]")));
    EXPECT_EQ(b.directory(), q(m_start));
}

TEST_F(FileBrowserTest, AClickOnAFileGivesItsFullPathFromTheFileListsOwnFolder) {
    FileBrowser& b = make();
    QSignalSpy clicked(&b, &FileBrowser::fileClicked);
    test::clickEntry(b.fileList(), QStringLiteral("B.DAT"));
    // The count is a lower bound, since the test needs one report of the click and looks at the
    // first.
    ASSERT_GE(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().toString(), q(m_start / "B.DAT"));
}

// The lists are snapshots, so a file made later stays unseen until a refresh. Directories and
// files are read again by separate calls, and the test needs both.
TEST_F(FileBrowserTest, TheListsShowNewFilesOnlyWhenReadAgain) {
    FileBrowser& b = make();
    test::writeFile(m_start / "later.dat", "x");
    std::filesystem::create_directory(m_start / "newdir");
    EXPECT_EQ(b.fileNames().count(QStringLiteral("later.dat")), 0);
    b.refreshDirectories();
    b.refreshFiles();
    EXPECT_EQ(b.fileNames().count(QStringLiteral("later.dat")), 1);
    EXPECT_NE(test::entry(b.dirList(), QStringLiteral("newdir")), nullptr);
}

TEST_F(FileBrowserTest, TakesTheDriveAndThenTheDirectoryOfAnotherBrowser) {
    FileBrowser& b = make();
    // Both browsers use the same m_folders but have different numbers, 1 and 2, which keeps their
    // object names apart.
    auto* other = new FileBrowser(m_window, {1, "*.dat", "*.dat", "*.dat", q(m_start)}, m_folders);
    // The path lies on the second drive while this browser starts on "/". Choosing the directory
    // is enough here, with no call to chooseDrive() before it.
    ASSERT_TRUE(other->chooseDirectory(q(m_drive2 / "deep")));
    // Just the place is copied. The pattern box and the filter stay the browser's own, as the last
    // two checks show.
    b.takeFrom(*other);
    EXPECT_EQ(b.drive(), q(m_drive2));
    EXPECT_EQ(b.directory(), q(m_drive2 / "deep"));
    // With its own filter.
    EXPECT_EQ(b.filter(), QStringLiteral("*.dat"));
    EXPECT_EQ(b.patternText(), QStringLiteral("*.dat2"));
}

}  // namespace
}  // namespace karvo::ui
