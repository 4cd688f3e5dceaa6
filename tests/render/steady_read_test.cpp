// A data file read from one content: read again once when it changed while it was read, given
// up when it changed during both readings; sources that are not files on the disk read once.
#include "render/steady_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_files.h"

namespace karvo::render {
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

}  // namespace
}  // namespace karvo::render
