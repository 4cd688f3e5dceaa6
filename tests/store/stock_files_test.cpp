// SPDX-License-Identifier: MIT
// Tests of the stock files: the nine-line layout with CR LF ends, the slot rule for slots
// without a format file, reading short, empty, missing and Windows-written files, and the
// write beside and rename that keeps the last good files when a run cannot write.
#include "store/stock_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_files.h"

namespace karvo::store {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Set when the build uses AddressSanitizer or ThreadSanitizer. These reserve far more address
// space than the 512 MiB that the huge file test allows its child, so that test is skipped there.
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif

// Binary mode keeps CR LF as it stands on disk, so the layout can be compared byte for byte. A
// file that cannot be opened gives an empty string, the same as an empty file, so a check that a
// file is missing has to ask the file system.
std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// One slot of a run, in the order addSlot takes its paths: the format path goes to stock1, the
// numeric one to stock2, the comment one to stock3.
struct SlotLine {
    const char* format;
    const char* numeric;
    const char* comment;
};

// Writes a run of six slots and returns the writer's result.
std::optional<QString> writeRun(const StockFiles& files, const std::array<BrowserHead, 3>& heads,
                                const SlotLine (&slots)[6]) {
    // Adding a slot reports nothing here. Whatever went wrong in the run comes out of finish(), as
    // a text, and nullopt means all was written.
    auto writer = files.write(heads);
    for (const SlotLine& s : slots) writer->addSlot(q(s.format), q(s.numeric), q(s.comment));
    return writer->finish();
}

// The head at index n - 1 fills the first three lines of stock n. The three differ in directory
// and pattern, so heads written to the wrong file would show.
const std::array<BrowserHead, 3> kHeads{{
    {q("/"), q("/home/user/グラフ データ"), q("*.dat")},
    {q("/"), q("/home/user/グラフ データ/z"), q("*.dat2")},
    {q("/media/usb"), q("/media/usb/comments"), q("*.txt;*.doc")},
}};

TEST(StockFiles, WritesNineLinesPerBrowserWithCrLfAfterEveryLine) {
    test::TempDir dir;
    const StockFiles files(QString::fromStdString(dir.path().string()));
    const SlotLine slots[6] = {
        {"/d/a.dat", "/d/a_z.dat", "/d/a.txt"},
        {"", "/d/b_z.dat", "/d/b.txt"},  // no format file: not drawn, not kept
        {"/d/c.dat", "", ""},
        {"/d/d.dat", "/d/d_z.dat", ""},
        {"", "", ""},
        {"/d/f.dat", "", "/d/f.txt"},
    };
    ASSERT_EQ(writeRun(files, kHeads, slots), std::nullopt);

    EXPECT_EQ(readBytes(dir.path() / "stock1.txt"),
              "/\r\n/home/user/グラフ データ\r\n*.dat\r\n"
              "/d/a.dat\r\n\r\n/d/c.dat\r\n/d/d.dat\r\n\r\n/d/f.dat\r\n");
    EXPECT_EQ(readBytes(dir.path() / "stock2.txt"),
              "/\r\n/home/user/グラフ データ/z\r\n*.dat2\r\n"
              "/d/a_z.dat\r\n\r\n\r\n/d/d_z.dat\r\n\r\n\r\n");
    EXPECT_EQ(readBytes(dir.path() / "stock3.txt"),
              "/media/usb\r\n/media/usb/comments\r\n*.txt;*.doc\r\n"
              "/d/a.txt\r\n\r\n\r\n\r\n\r\n/d/f.txt\r\n");
}

TEST(StockFiles, PathsWithSpacesAndJapaneseComeBackUnchanged) {
    test::TempDir dir;
    const StockFiles files(QString::fromStdString(dir.path().string()));
    const SlotLine slots[6] = {
        {"/home/user/グラフ データ/山 の図.dat", "/home/user/グラフ データ/z/山 の図_z.dat",
         "/home/user/説明 文/図 1.txt"},
        {"/tmp/ two  spaces .dat", "", ""},
        {"", "", ""},
        {"", "", ""},
        {"", "", ""},
        {"", "", ""},
    };
    ASSERT_EQ(writeRun(files, kHeads, slots), std::nullopt);

    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const auto stock = files.read(n);
        ASSERT_TRUE(stock.has_value());
        const BrowserHead& head = kHeads[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(stock->drive, head.drive);
        EXPECT_EQ(stock->directory, head.directory);
        EXPECT_EQ(stock->pattern, head.pattern);
        // Empty slots count too: the five that follow the first in stock2 and stock3 come back as
        // empty paths, not as a shorter list. The check stops the test before the index below
        // could run past the end.
        ASSERT_EQ(stock->slotPaths.size(), 6u);
        // One column of the first slot for each file: for n = 2 the index is 1, which picks the
        // numeric path.
        const char* expectedA[3] = {slots[0].format, slots[0].numeric, slots[0].comment};
        EXPECT_EQ(stock->slotPaths[0], q(expectedA[n - 1]));
    }
    // The space after the slash, the double space and the one before the extension all have to
    // survive, so reading must neither trim nor join blanks.
    EXPECT_EQ(files.read(1)->slotPaths[1], q("/tmp/ two  spaces .dat"));
}

TEST(StockFiles, ReadGivesOnlyTheLinesTheFileHas) {
    struct Case {
        const char* name;
        std::string bytes;
        bool drive, directory, pattern;
        std::size_t slotCount;
    };
    // A line that is there but empty counts as a value, so "\r\n" alone gives a drive. The end of
    // the last line opens no further line: six ended lines are three heads and three slots. Of
    // eleven lines the first nine are used, which leaves out "7" and "8".
    const Case cases[] = {
        {"drive only", "/\r\n", true, false, false, 0},
        {"up to the pattern", "/\r\n/d\r\n*.dat\r\n", true, true, true, 0},
        {"ends after line 6", "/\r\n/d\r\n*.dat\r\n/a\r\n/b\r\n/c\r\n", true, true, true, 3},
        {"last line without its end", "/\r\n/d\r\n*.dat\r\n/a\r\n/b", true, true, true, 2},
        {"lines past the ninth", "/\r\n/d\r\n\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n", true,
         true, true, 6},
        {"one empty line", "\r\n", true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.write("stock2.txt", c.bytes);
        const auto stock = StockFiles(QString::fromStdString(dir.path().string())).read(2);
        ASSERT_TRUE(stock.has_value());
        EXPECT_EQ(stock->drive.has_value(), c.drive);
        EXPECT_EQ(stock->directory.has_value(), c.directory);
        EXPECT_EQ(stock->pattern.has_value(), c.pattern);
        EXPECT_EQ(stock->slotPaths.size(), c.slotCount);
    }
}

// Only nine lines are read, each of at most kStockLineBytes bytes: a longer line and every
// line after it are not read, and the lines kept decide the encoding.
TEST(StockFiles, ReadsOnlyNineBoundedLines) {
    // One byte over the limit is enough to stop the reading. The full line below has exactly the
    // limit without its CR LF, so the line end does not count towards it.
    const std::string longLine(kStockLineBytes + 1, 'x');
    const std::string fullLine(kStockLineBytes, 'y');
    // A UTF-8 "日本" (6 bytes) then a line too long, cut inside a character: the lines kept
    // are UTF-8, whatever follows.
    const std::string utf8Dir = "/\xE6\x97\xA5\xE6\x9C\xAC";
    std::string cutInCharacter = longLine;
    // Three bytes replace three, so the line stays one byte too long and is still left out.
    cutInCharacter.replace(100, 3, "\xE6\x97\xA5");
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<QString> directory;
        std::size_t slotCount;
    };
    // An expected directory of nullopt means the line was not read, while the empty string stands
    // for the full line, as the check below resolves it. In the slot case "/a" is kept and "/c" is
    // lost although it is short, because nothing after a line that is too long is read.
    const Case cases[] = {
        {"a line at the limit is read", "/\r\n" + fullLine + "\r\n*.dat\r\n", q(""), 0},
        {"a long directory line ends the reading", "/\r\n" + longLine + "\r\n*.dat\r\n/a\r\n",
         std::nullopt, 0},
        {"a long slot line keeps the lines before",
         "/\r\n/d\r\n*.dat\r\n/a\r\n" + longLine + "\r\n/c\r\n", q("/d"), 1},
        {"the lines kept decide the encoding", "/\r\n" + utf8Dir + "\r\n*.dat\r\n" + cutInCharacter,
         QString::fromUtf8("/日本"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.write("stock1.txt", c.bytes);
        const auto stock = StockFiles(QString::fromStdString(dir.path().string())).read(1);
        ASSERT_TRUE(stock.has_value());
        EXPECT_EQ(stock->drive, q("/"));
        // The test for a value comes first, as isEmpty() may not be called through an empty
        // optional.
        if (c.directory && c.directory->isEmpty())
            EXPECT_EQ(stock->directory, QString::fromStdString(fullLine));
        else
            EXPECT_EQ(stock->directory, c.directory);
        EXPECT_EQ(stock->slotPaths.size(), c.slotCount);
    }
}

// A stock file of 3 GB (a hole after its first bytes: no line ends) is read at once within a
// small address space: the reading stops at the first line's limit.
TEST(StockFiles, AHugeFileIsReadWithinLittleMemory) {
    if (kSanitizedBuild) GTEST_SKIP() << "the sanitizer's runtime needs a large address space";
    test::TempDir dir;
    const std::string path = dir.write("stock1.txt", "/");
    // Growing the file fills it with zero bytes, so the first line is "/" and then zeros without
    // any line end. Holding the 3,000,000,000 bytes in memory cannot succeed under the child's
    // limit of 536,870,912.
    std::filesystem::resize_file(path, 3'000'000'000u);
    // The limit is set in a child process because it holds for a whole process: in this one it
    // would stay in force for the tests that run later.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{512u << 20, 512u << 20};
        ::setrlimit(RLIMIT_AS, &limit);
        // The file is not empty, so a stock comes back, only without a drive or slots. The child
        // hands its verdict over as exit code and leaves by _exit, so that neither the destructor
        // of the temporary folder nor exit handlers run in it as well as in the parent.
        const auto stock = StockFiles(QString::fromStdString(dir.path().string())).read(1);
        // The first line is too long: nothing of it is kept.
        ::_exit(stock && !stock->drive && stock->slotPaths.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that dies by a signal, as after an uncaught exception from a failed allocation, has
    // no exit code to look at and fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(StockFiles, AMissingOrEmptyFileGivesNothing) {
    test::TempDir dir;
    dir.write("stock1.txt", "");
    std::filesystem::create_directory(dir.path() / "stock3.txt");  // a folder in its place
    // stock2 is not created at all, so the three reads cover an empty file, a missing one and a
    // folder, and each must give nullopt rather than a stock with nothing in it.
    const StockFiles files(QString::fromStdString(dir.path().string()));
    EXPECT_FALSE(files.read(1).has_value());
    EXPECT_FALSE(files.read(2).has_value());
    EXPECT_FALSE(files.read(3).has_value());
}

TEST(StockFiles, ReadsFilesWrittenOnWindowsAndWithLfEnds) {
    test::TempDir dir;
    // "c:" drive line with a volume label, a CP932 folder "/データ", an empty pattern line.
    dir.write("stock1.txt",
              "c: [SYSTEM]\r\n/\x83\x66\x81\x5b\x83\x5e\r\n\r\n/\x8eR \x82\xcc\x90}/a b.dat\r\n");
    dir.write("stock3.txt", "/\n/tmp\n*.txt\n/a.txt\n");
    const StockFiles files(QString::fromStdString(dir.path().string()));
    // The bytes of the folder are not valid UTF-8, so the expected names come out only if the
    // reading turns to CP932 for this file.
    const auto windows = files.read(1);
    ASSERT_TRUE(windows.has_value());
    EXPECT_EQ(windows->drive, q("c: [SYSTEM]"));
    EXPECT_EQ(windows->directory, q("/データ"));
    // The third line is there but empty. An optional without a value would not equal QString(), so
    // this also checks that the pattern counts as present.
    EXPECT_EQ(windows->pattern, QString());
    ASSERT_EQ(windows->slotPaths.size(), 1u);
    EXPECT_EQ(windows->slotPaths[0], q("/山 の図/a b.dat"));
    const auto lf = files.read(3);
    ASSERT_TRUE(lf.has_value());
    EXPECT_EQ(lf->directory, q("/tmp"));
    EXPECT_EQ(lf->slotPaths, std::vector<QString>{q("/a.txt")});
}

TEST(StockFiles, TheLastGoodFilesStayUntilTheRunHasWrittenAll) {
    test::TempDir dir;
    dir.write("stock1.txt", "old\r\n");
    const StockFiles files(QString::fromStdString(dir.path().string()));
    {
        // The block ends the writer's life without finish(). All six slots are added first, so the
        // old bytes show that even a complete run replaces nothing before finish().
        auto writer = files.write(kHeads);
        for (int i = 0; i < 6; ++i) writer->addSlot(q("/new.dat"), QString(), QString());
        EXPECT_EQ(readBytes(dir.path() / "stock1.txt"), "old\r\n");
        // Not finished: the run's files are thrown away.
    }
    EXPECT_EQ(readBytes(dir.path() / "stock1.txt"), "old\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "stock2.txt"));

    auto writer = files.write(kHeads);
    for (int i = 0; i < 6; ++i) writer->addSlot(q("/new.dat"), QString(), QString());
    ASSERT_EQ(writer->finish(), std::nullopt);
    EXPECT_EQ(files.read(1)->slotPaths[5], q("/new.dat"));
    // Nothing is left beside the files.
    int entries = 0;
    // Three entries are the three stock files. A temporary file left by the dropped run or by the
    // finished one would raise the count.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 3);
}

TEST(StockFiles, AFolderThatCannotBeMadeIsReportedOnceNothingThrown) {
    test::TempDir dir;
    dir.write("taken", "a file where the folder should be");
    const StockFiles files(QString::fromStdString((dir.path() / "taken" / "karvo").string()));
    // The folder cannot be made below a plain file, yet write() still gives a writer and the slots
    // can be added as usual. A caller learns of the failure from finish() alone.
    auto writer = files.write(kHeads);
    for (int i = 0; i < 6; ++i) writer->addSlot(q("/a.dat"), q("/a_z.dat"), QString());
    const std::optional<QString> error = writer->finish();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(q("taken"))) << error->toStdString();
    EXPECT_EQ(readBytes(dir.path() / "taken"), "a file where the folder should be");
}

TEST(StockFiles, CreatesItsFolder) {
    test::TempDir dir;
    // Neither "share" nor "karvo" exists, so more than one level has to be made.
    const auto folder = dir.path() / "share" / "karvo";
    const StockFiles files(QString::fromStdString(folder.string()));
    auto writer = files.write(kHeads);
    for (int i = 0; i < 6; ++i) writer->addSlot(QString(), QString(), QString());
    ASSERT_EQ(writer->finish(), std::nullopt);
    // Six empty slots still give six empty lines after the three of the head, so the file keeps
    // its nine lines.
    EXPECT_EQ(readBytes(folder / "stock2.txt"),
              "/\r\n/home/user/グラフ データ/z\r\n*.dat2\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST(StockFiles, AValueWithALineBreakIsKeptOutSoTheLinesStayInPlace) {
    test::TempDir dir;
    const StockFiles files(QString::fromStdString(dir.path().string()));
    auto writer = files.write(kHeads);
    // Written as it is, the line feed would split this path over two lines and move each later
    // slot down by one. The path is left out and its line stays empty, but the slot still counts
    // as having a format file, so its numeric path is kept in stock2.
    writer->addSlot(q("/odd\nname.dat"), q("/z.dat"), QString());
    for (int i = 1; i < 6; ++i) writer->addSlot(q("/x.dat"), QString(), QString());
    ASSERT_EQ(writer->finish(), std::nullopt);
    const auto stock = files.read(1);
    ASSERT_EQ(stock->slotPaths.size(), 6u);
    EXPECT_EQ(stock->slotPaths[0], QString());
    EXPECT_EQ(stock->slotPaths[1], q("/x.dat"));
    EXPECT_EQ(files.read(2)->slotPaths[0], q("/z.dat"));
}

}  // namespace
}  // namespace karvo::store
