// SPDX-License-Identifier: MIT
// A file's stamp tells when its contents changed; a data file is read from one content: read
// again once when it changed while it was read, given up when it changed during both readings;
// sources that are not files on the disk read once.
#include "model/file_stamp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_files.h"

namespace karvo::model {
namespace {

namespace fs = std::filesystem;

// Rewrites the file in place with `bytes` of the same size, as `dd conv=notrunc` does, dated
// `second` seconds after the epoch: a change that a clock's coarse tick cannot hide.
void rewriteInPlace(const fs::path& path, const std::string& bytes, long second) {
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    const timespec times[2] = {{second, 0}, {second, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(SteadyRead, AFileThatChangesWhileReadIsReadAgainOnce) {
    struct Case {
        const char* name;
        int changes;  // readings during which the file is rewritten
        int readings;
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {"unchanged", 0, 1, "2 2 old"},
        {"changed during the first reading", 1, 2, "2 2 new"},
        {"changed during both readings", 2, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path path = dir.write("z.dat", "2 2 old");
        const model::Source source = model::Source::file(path.string());
        int readings = 0;
        const auto got = readSteadily(source, [&] {
            const std::string read = test::bytesOf(path);
            if (readings < c.changes) rewriteInPlace(path, "2 2 new", 1000 + readings);
            ++readings;
            return read;
        });
        EXPECT_EQ(readings, c.readings);
        EXPECT_EQ(got, c.result);
    }
}

TEST(SteadyRead, SourcesThatAreNoFileOnTheDiskAreReadOnce) {
    test::TempDir dir;
    const fs::path path = dir.write("z.dat", "2 2 old");
    struct Case {
        const char* name;
        model::Source source;
        bool removes;  // the file goes while it is read
    };
    const Case cases[] = {
        {"bytes in memory", model::Source::bytes("2 2 old"), false},
        {"a file removed once read", model::Source::file(path.string()), true},
        {"no file", model::Source{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int readings = 0;
        const auto got = readSteadily(c.source, [&] {
            if (c.removes) fs::remove(path);
            return ++readings;
        });
        EXPECT_EQ(readings, 1);
        EXPECT_EQ(got, 1);
    }
}

TEST(FileStamp, TellsARegularFileChanged) {
    test::TempDir dir;
    const std::string path = dir.write("n", "2 2\n1 2\n3 4\n");
    const auto first = stampOf(path);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(stampOf(path), first);
    struct Change {
        const char* name;
        void (*apply)(const std::string&);
    };
    const Change changes[] = {
        {"times",
         [](const std::string& p) {
             const timespec times[2] = {{100, 5}, {100, 5}};
             ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
         }},
        {"same size, other bytes, times kept",
         [](const std::string& p) {
             struct stat st = {};
             ASSERT_EQ(::stat(p.c_str(), &st), 0);
             std::ofstream(p, std::ios::binary) << "2 2\n1 2\n3 5\n";
             const timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
         }},
        {"size", [](const std::string& p) { std::ofstream(p, std::ios::app) << " "; }},
        {"replaced by another file",
         [](const std::string& p) {
             const std::string other = p + ".new";
             std::ofstream(other) << "2 2\n1 2\n3 4\n";
             ASSERT_EQ(std::rename(other.c_str(), p.c_str()), 0);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        const auto before = stampOf(path);
        c.apply(path);
        EXPECT_NE(stampOf(path), before);
    }
    // Only regular files have a stamp: nothing else is read ahead.
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(stampOf(fifo).has_value());
    EXPECT_FALSE(stampOf(dir.path().string()).has_value());
    EXPECT_FALSE(stampOf((dir.path() / "missing").string()).has_value());
    EXPECT_FALSE(stampOf("").has_value());
}

}  // namespace
}  // namespace karvo::model
