// SPDX-License-Identifier: MIT
// Files written beside their place and renamed over it: what a link, a FIFO, a folder or a
// full disk at the path means, the permissions of what is written, and what an unfinished
// write leaves (nothing) when it fails, is dropped or is ended by a signal.
#include "files/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/temp_files.h"

namespace karvo::model {
namespace {

namespace fs = std::filesystem;

using test::bytesOf;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
}

mode_t modeOf(const fs::path& p) {
    struct stat st = {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

using test::Umask;

bool writeWhole(const std::string& path, LinkRule rule, FileAccess access, const std::string& bytes,
                std::string* error = nullptr) {
    FileReplacement f(path, rule, access);
    const bool done = f.write(bytes) && f.commit();
    if (error != nullptr) *error = f.error();
    return done;
}

// The new file has no name while it is written (nothing for a killed process to leave), or a
// hidden one beside the target when a writer needs a name.
TEST(FileReplacement, ANewFileTakesThePlaceOfTheOldOneWhole) {
    struct Case {
        const char* name;
        NewFile kind;
        std::size_t namesWhileWritten;
    };
    const Case cases[] = {
        {"unnamed", NewFile::Unnamed, 1},
        {"named", NewFile::Named, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.write("page.svg", "old");
        FileReplacement f(path, LinkRule::FollowNamed, FileAccess::UserFile, c.kind);
        ASSERT_TRUE(f.ok()) << f.error();
        EXPECT_EQ(f.newFilePath().empty(), c.kind == NewFile::Unnamed);
        // More than one buffer's worth, in pieces of every size.
        std::string expected;
        for (int i = 0; i < 5000; ++i) {
            const std::string piece(static_cast<std::size_t>(i % 97),
                                    static_cast<char>('a' + i % 26));
            expected += piece;
            ASSERT_TRUE(f.write(piece));
        }
        const std::string large(200000, 'z');
        expected += large;
        ASSERT_TRUE(f.write(large));
        EXPECT_EQ(bytesOf(path), "old") << "the old file stays until the commit";
        EXPECT_EQ(namesIn(dir.path()).size(), c.namesWhileWritten);
        ASSERT_TRUE(f.commit()) << f.error();
        EXPECT_EQ(bytesOf(path), expected);
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"page.svg"});
    }
}

// The program's own file in a folder held open: written in that folder even when a link
// takes the folder's name meanwhile, and never in a folder whose own name is a link.
TEST(FileReplacement, AnOpenFolderIsWrittenInWhateverTakesItsName) {
    test::TempDir dir;
    const fs::path own = dir.path() / "own";
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directory(own);
    fs::create_directory(elsewhere);
    {
        const OpenFolder folder(own.string());
        ASSERT_TRUE(folder.ok()) << folder.error();
        fs::rename(own, dir.path() / "moved");
        fs::create_directory_symlink(elsewhere, own);
        FileReplacement f(folder, "stock1.txt");
        ASSERT_TRUE(f.ok()) << f.error();
        EXPECT_EQ(f.path(), own.string() + "/stock1.txt");
        ASSERT_TRUE(f.write("line\r\n"));
        ASSERT_TRUE(f.commit()) << f.error();
    }
    EXPECT_EQ(bytesOf(dir.path() / "moved" / "stock1.txt"), "line\r\n");
    EXPECT_TRUE(namesIn(elsewhere).empty());
    const OpenFolder link(own.string());
    EXPECT_FALSE(link.ok());
    EXPECT_EQ(link.error(), "it is a link");
    FileReplacement f(link, "stock1.txt");
    EXPECT_EQ(f.error(), "it is a link");
    EXPECT_TRUE(namesIn(elsewhere).empty());
}

// A head known only at the end is written over its room: after the buffer has gone to the file
// and while it is still buffered, at the start and further in.
TEST(FileReplacement, WritesOverWhatItWroteBeforeWithinItsEnd) {
    struct Case {
        const char* name;
        std::size_t before;  // bytes written before the overwrite
        std::size_t at;
        std::string over;
        bool done;
        std::string error;
    };
    const Case cases[] = {
        {"the head of a large file", 300000, 0, "HEAD", true, ""},
        {"the head of a file whose pages went to the disk while written", std::size_t{9} << 20, 0,
         "HEAD", true, ""},
        {"the head while still buffered", 100, 0, "HEAD", true, ""},
        {"across the buffer's edge", 300000, 65530, "0123456789AB", true, ""},
        {"up to the end exactly", 100, 96, "TAIL", true, ""},
        {"past the end", 100, 98, "TAIL", false, "written over beyond its end"},
        {"beyond the end", 100, 1000, "x", false, "written over beyond its end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.path() / "page.wmf";
        FileReplacement f(path, LinkRule::FollowNamed, FileAccess::UserFile);
        std::string expected;
        for (std::size_t k = 0; k < c.before; ++k) expected += static_cast<char>('a' + k % 26);
        ASSERT_TRUE(f.write(expected.substr(0, c.before / 2)));
        ASSERT_TRUE(f.write(expected.substr(c.before / 2)));
        EXPECT_EQ(f.overwrite(c.at, c.over.data(), c.over.size()), c.done);
        EXPECT_EQ(f.error(), c.error);
        if (!c.done) continue;
        ASSERT_TRUE(f.write("end"));
        ASSERT_TRUE(f.commit()) << f.error();
        expected.replace(c.at, c.over.size(), c.over);
        EXPECT_TRUE(bytesOf(path) == expected + "end");
    }
    // What goes straight to a device cannot be written over.
    FileReplacement device("/dev/null", LinkRule::FollowNamed, FileAccess::UserFile);
    ASSERT_TRUE(device.direct());
    ASSERT_TRUE(device.write("head"));
    EXPECT_FALSE(device.overwrite(0, "HEAD", 4));
    EXPECT_EQ(device.error(), "the output cannot be written over");
}

// A writer that opens files by their names only writes the new file through /proc/self/fd;
// what it wrote is then the file's content, written over and appended to as if written here.
TEST(FileReplacement, TakesWhatAnotherWriterWroteIntoTheNewFile) {
    for (const NewFile kind : {NewFile::Unnamed, NewFile::Named}) {
        SCOPED_TRACE(kind == NewFile::Unnamed ? "unnamed" : "named");
        test::TempDir dir;
        const std::string path = dir.path() / "page.pdf";
        std::ofstream(path) << "old page";
        FileReplacement f(path, LinkRule::FollowNamed, FileAccess::UserFile, kind);
        const int fd = f.newFileDescriptor();
        ASSERT_GE(fd, 0);
        std::string written(200000, 'x');
        for (std::size_t k = 0; k < written.size(); ++k)
            written[k] = static_cast<char>('a' + k % 26);
        {
            std::ofstream other("/proc/self/fd/" + std::to_string(fd), std::ios::binary);
            other << written;
        }
        EXPECT_EQ(bytesOf(path), "old page");
        ASSERT_TRUE(f.adoptWritten()) << f.error();
        EXPECT_TRUE(f.overwrite(199990, "OVER", 4)) << f.error();
        EXPECT_FALSE(f.overwrite(199998, "PAST", 4)) << "beyond the bytes taken";
        EXPECT_EQ(f.error(), "written over beyond its end");
    }
    test::TempDir dir;
    const std::string path = dir.path() / "page.pdf";
    FileReplacement f(path, LinkRule::FollowNamed, FileAccess::UserFile);
    const int fd = f.newFileDescriptor();
    ASSERT_GE(fd, 0);
    std::ofstream("/proc/self/fd/" + std::to_string(fd), std::ios::binary) << "%PDF-1.4 page";
    ASSERT_TRUE(f.adoptWritten());
    ASSERT_TRUE(f.overwrite(0, "%PDF-1.5", 8));
    ASSERT_TRUE(f.write(" end"));
    EXPECT_EQ(f.newFileDescriptor(), -1) << "once something was written here";
    ASSERT_TRUE(f.commit()) << f.error();
    EXPECT_EQ(bytesOf(path), "%PDF-1.5 page end");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"page.pdf"});
    // An output written straight into has no new file to hand out or take.
    FileReplacement device("/dev/null", LinkRule::FollowNamed, FileAccess::UserFile);
    ASSERT_TRUE(device.direct());
    EXPECT_EQ(device.newFileDescriptor(), -1);
    EXPECT_FALSE(device.adoptWritten());
}

TEST(FileReplacement, AWriteNotCommittedLeavesTheOldFileAndNothingBeside) {
    const std::string old = "old \0 bytes\r\n";
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "dropped");
        test::TempDir dir;
        const std::string path = dir.write("stock1.txt", old);
        {
            FileReplacement f(path, LinkRule::ReplaceOwn, FileAccess::Private);
            ASSERT_TRUE(f.write(std::string(100000, 'n')));
            ASSERT_TRUE(f.flush());
            if (cancel) f.cancel();
        }
        EXPECT_EQ(bytesOf(path), old);
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"stock1.txt"});
    }
}

// A link at the path: the program's own files replace the link itself and leave its target
// (a file of the test) as it was; a page the user named gives the target the new content and
// keeps the link.
TEST(FileReplacement, LinksAreFollowedOnlyForNamedFiles) {
    struct Case {
        const char* name;
        LinkRule rule;
        const char* link;  // where the link points, relative to the folder
        bool linkStays;
    };
    const Case cases[] = {
        {"own file, link to a file", LinkRule::ReplaceOwn, "target.txt", false},
        {"own file, link to a link", LinkRule::ReplaceOwn, "hop", false},
        {"own file, link to nothing", LinkRule::ReplaceOwn, "missing.txt", false},
        {"named file, link to a file", LinkRule::FollowNamed, "target.txt", true},
        {"named file, link to a link", LinkRule::FollowNamed, "hop", true},
        {"named file, link into a folder", LinkRule::FollowNamed, "sub/../target.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string target = dir.write("target.txt", "the test's own file\n");
        fs::create_directory(dir.path() / "sub");
        fs::create_symlink("target.txt", dir.path() / "hop");
        const fs::path path = dir.path() / "out.txt";
        fs::create_symlink(c.link, path);

        std::string error;
        ASSERT_TRUE(writeWhole(path, c.rule, FileAccess::UserFile, "new\n", &error)) << error;
        EXPECT_EQ(fs::is_symlink(path), c.linkStays);
        EXPECT_EQ(bytesOf(path), "new\n");
        if (c.linkStays) {
            EXPECT_EQ(fs::read_symlink(path), c.link);
        } else {
            EXPECT_EQ(bytesOf(target), "the test's own file\n");
            EXPECT_TRUE(fs::is_symlink(dir.path() / "hop"));
            EXPECT_FALSE(fs::exists(dir.path() / "missing.txt"));
        }
        EXPECT_EQ(namesIn(dir.path()),
                  (std::set<std::string>{"hop", "out.txt", "sub", "target.txt"}));
    }
}

TEST(FileReplacement, ALinkToNothingNamedByTheUserCreatesItsTarget) {
    test::TempDir dir;
    fs::create_symlink("new.svg", dir.path() / "out.svg");
    ASSERT_TRUE(
        writeWhole(dir.path() / "out.svg", LinkRule::FollowNamed, FileAccess::UserFile, "page"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "out.svg"));
    EXPECT_EQ(bytesOf(dir.path() / "new.svg"), "page");
}

TEST(FileReplacement, NonRegularFilesAreWrittenIntoOnlyWhenNamed) {
    test::TempDir dir;
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        // Nobody reads: an error at once, never a wait.
        FileReplacement f(fifo, LinkRule::FollowNamed, FileAccess::UserFile);
        EXPECT_EQ(f.error(), "no program reads from it");
        EXPECT_FALSE(f.write("x"));
    }
    {
        // The program's own file: the FIFO is replaced, not opened.
        ASSERT_TRUE(writeWhole(fifo, LinkRule::ReplaceOwn, FileAccess::Private, "own"));
        EXPECT_TRUE(fs::is_regular_file(fifo));
        EXPECT_EQ(bytesOf(fifo), "own");
    }
    {
        // A device named by the user is written into, and its failure told.
        FileReplacement f("/dev/full", LinkRule::FollowNamed, FileAccess::UserFile);
        ASSERT_TRUE(f.ok()) << f.error();
        EXPECT_TRUE(f.direct());
        f.write(std::string(100, 'x'));
        EXPECT_FALSE(f.commit());
        EXPECT_EQ(f.error(), "No space left on device");
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"fifo"});
}

TEST(FileReplacement, AFifoWithAReaderGetsTheBytes) {
    test::TempDir dir;
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path got = dir.path() / "got";
    const pid_t reader = ::fork();
    if (reader == 0) {
        {
            std::ifstream in(fifo, std::ios::binary);
            std::ofstream out(got, std::ios::binary);
            out << in.rdbuf();
        }
        ::_exit(0);
    }
    // The reader opens the FIFO when it runs; until then the writer is told nobody reads.
    std::string error = "no program reads from it";
    for (int i = 0; i < 500 && error == "no program reads from it"; ++i) {
        if (writeWhole(fifo, LinkRule::FollowNamed, FileAccess::UserFile, "through", &error)) break;
        ::usleep(10000);
    }
    EXPECT_EQ(error, "");
    int status = 0;
    ::waitpid(reader, &status, 0);
    EXPECT_EQ(bytesOf(got), "through");
}

TEST(FileReplacement, AFolderOrAMissingFolderIsAnError) {
    test::TempDir dir;
    fs::create_directory(dir.path() / "folder");
    struct Case {
        fs::path path;
        LinkRule rule;
        const char* error;
    };
    const Case cases[] = {
        {dir.path() / "folder", LinkRule::FollowNamed, "it is a folder"},
        {dir.path() / "folder", LinkRule::ReplaceOwn, "it is a folder"},
        {dir.path() / "no" / "page.png", LinkRule::FollowNamed, "its folder does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FileReplacement f(c.path, c.rule, FileAccess::UserFile);
        EXPECT_EQ(f.error(), c.error);
        EXPECT_FALSE(f.commit());
    }
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
}

// Under umask 000: pages follow the umask (0666), a replaced page keeps its own permissions,
// the program's own files are 0600 and its folders 0700.
TEST(FileReplacement, PermissionsUnderAnOpenUmask) {
    const Umask open(0);
    test::TempDir dir;
    ASSERT_TRUE(
        writeWhole(dir.path() / "new.png", LinkRule::FollowNamed, FileAccess::UserFile, "p"));
    EXPECT_EQ(modeOf(dir.path() / "new.png"), 0666U);

    const std::string kept = dir.write("kept.png", "old");
    ::chmod(kept.c_str(), 0640);
    ASSERT_TRUE(writeWhole(kept, LinkRule::FollowNamed, FileAccess::UserFile, "p"));
    EXPECT_EQ(modeOf(kept), 0640U);

    const std::string own = dir.write("stock1.txt", "old");
    ::chmod(own.c_str(), 0666);
    ASSERT_TRUE(writeWhole(own, LinkRule::ReplaceOwn, FileAccess::Private, "s"));
    EXPECT_EQ(modeOf(own), 0600U);
    ASSERT_TRUE(writeWhole(dir.path() / "new.txt", LinkRule::ReplaceOwn, FileAccess::Private, "s"));
    EXPECT_EQ(modeOf(dir.path() / "new.txt"), 0600U);

    const fs::path folder = dir.path() / "share" / "karvo";
    EXPECT_EQ(makePrivateFolder(folder), "");
    EXPECT_EQ(modeOf(dir.path() / "share"), 0700U);
    EXPECT_EQ(modeOf(folder), 0700U);
    EXPECT_EQ(makePrivateFolder(folder), "") << "a folder that exists is no failure";
    EXPECT_EQ(makePrivateFolder(kept), kept + ": Not a directory");
}

// A small file system of its own that the test fills (only where the test may mount one).
class FullDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::mount("tmpfs", m_dir.path().c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): "
                         << std::strerror(errno);
        m_mounted = true;
    }
    void TearDown() override {
        if (m_mounted) ::umount(m_dir.path().c_str());
    }
    test::TempDir m_dir;
    bool m_mounted = false;
};

TEST_F(FullDisk, AFileThatDoesNotFitLeavesTheOldOneAndNothingBeside) {
    const std::string path = m_dir.write("page.wmf", "old page");
    struct Case {
        const char* name;
        bool fillFirst;     // the disk is full before the write starts
        std::size_t bytes;  // written in pieces of 1000
    };
    const Case cases[] = {
        {"larger than the disk", false, 500000},
        {"a few bytes on a full disk", true, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fillFirst) {
            std::ofstream fill(m_dir.path() / "filler", std::ios::binary);
            const std::string block(4096, 'f');
            for (int i = 0; i < 64 && fill; ++i) fill.write(block.data(), 4096);
        }
        FileReplacement f(path, LinkRule::FollowNamed, FileAccess::UserFile);
        ASSERT_TRUE(f.ok()) << f.error();
        for (std::size_t done = 0; done < c.bytes; done += 1000) f.write(std::string(1000, 'x'));
        EXPECT_FALSE(f.commit());
        EXPECT_EQ(f.error(), "No space left on device");
        fs::remove(m_dir.path() / "filler");
        EXPECT_EQ(bytesOf(path), "old page");
        EXPECT_EQ(namesIn(m_dir.path()), std::set<std::string>{"page.wmf"});
    }
}

// A process ended by SIGTERM, SIGINT or SIGHUP while it writes: the signal ends it as it
// would, the old file is whole and the new one is gone.
TEST(FileReplacement, AnEndingSignalTakesTheNewFileAway) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        test::TempDir dir;
        const std::string path = dir.write("page.pdf", "old page");
        const pid_t child = ::fork();
        if (child == 0) {
            removeUnfinishedFilesOnSignals();
            FileReplacement one(path, LinkRule::FollowNamed, FileAccess::UserFile);
            FileReplacement two(dir.path() / "stock1.txt", LinkRule::ReplaceOwn,
                                FileAccess::Private);
            one.write(std::string(100000, 'x'));
            two.write(std::string(10, 'y'));
            ::raise(sig);
            ::_exit(0);  // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(bytesOf(path), "old page");
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"page.pdf"});
    }
}

TEST(FileReplacement, HeldSignalsWaitUntilTheWorkIsDone) {
    test::TempDir dir;
    const pid_t child = ::fork();
    if (child == 0) {
        {
            const EndingSignalsHeld held;
            ::raise(SIGTERM);
            std::ofstream(dir.path() / "done") << "done";
        }
        ::_exit(0);  // not reached: the held signal ends the process here
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(bytesOf(dir.path() / "done"), "done");
}

}  // namespace
}  // namespace karvo::model
