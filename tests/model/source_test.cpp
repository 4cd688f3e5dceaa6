// SPDX-License-Identifier: MIT
// The readers' sources: a file at a path, opened when read, and bytes in memory read alike.
#include "model/source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "model/format_data.h"
#include "model/numeric_data.h"
#include "support/temp_files.h"

namespace karvo::model {
namespace {

TEST(Source, AnEmptyPathIsAnEmptyBox) {
    EXPECT_TRUE(Source().empty());
    EXPECT_TRUE(Source::file("").empty());
    EXPECT_FALSE(Source::file("/x/a.dat").empty());
    EXPECT_EQ(Source::file("/x/a.dat").path(), "/x/a.dat");
    // Bytes are a file even when there are none.
    EXPECT_FALSE(Source::bytes("").empty());
    EXPECT_EQ(Source::bytes("abc").path(), "");

    // Starts as None, so NotFound can only come from the call.
    FileError error = FileError::None;
    EXPECT_EQ(Source().open(&error), nullptr);
    EXPECT_EQ(error, FileError::NotFound);
}

TEST(Source, FileAndBytesReadAlike) {
    const test::TempDir dir;
    const std::string text = "line 1\r\nline 2\nline 3\rline 4";
    const Source sources[] = {Source::file(dir.write("t.txt", text)), Source::bytes(text)};
    for (const Source& source : sources) {
        SCOPED_TRACE(source.path());
        // Starts as a failure, so the None expected below shows that a successful read sets it
        // too.
        FileError error = FileError::Unreadable;
        EXPECT_EQ(source.readLines(kAllLines, &error), text);
        EXPECT_EQ(error, FileError::None);
        // The limit counts CR LF as one line end, and the ends stay in the returned text.
        EXPECT_EQ(source.readLines(2, nullptr), "line 1\r\nline 2\n");
        // Each read starts again at the beginning.
        EXPECT_EQ(source.readLines(1, nullptr), "line 1\r\n");
    }
    // Two counts, then 2 × 2 = 4 heights; a blank, a comma with a blank and CR LF each separate
    // two numbers.
    const std::string grid = "2 2 1, 2\r\n3 4.5";
    for (const Source& source : {Source::file(dir.write("z.dat", grid)), Source::bytes(grid)}) {
        SCOPED_TRACE(source.path());
        const NumericReadResult r = readNumeric(source, {});
        EXPECT_EQ(r.stop, NumericStop::None);
        EXPECT_EQ(r.data.ZGrid, (std::vector<float>{1, 2, 3, 4.5f}));
    }
}

TEST(Source, AFileIsOpenedWhenItIsRead) {
    const test::TempDir dir;
    // The source is made before its file exists. The same object must find the file once it is
    // written, so a failed read may not be remembered.
    const std::string path = (dir.path() / "later.txt").string();
    const Source source = Source::file(path);
    FileError error = FileError::None;
    EXPECT_FALSE(source.readLines(kAllLines, &error).has_value());
    EXPECT_EQ(error, FileError::NotFound);
    dir.write("later.txt", "now");
    EXPECT_EQ(source.readLines(kAllLines, &error), "now");
    // Both paths exist, so the error is NotRegular and not NotFound. Reading /dev/zero to its end
    // would never finish.
    for (const char* refused : {"/dev/zero", "/"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(Source::file(refused).readLines(kAllLines, &error).has_value());
        EXPECT_EQ(error, FileError::NotRegular);
    }
}

// A FIFO is read once, whole, into memory: every reading after it reads the copy. Its lines
// past those wanted are read and let go, so that the writer finishes.
TEST(Source, AStreamIsReadOnceIntoMemory) {
    const test::TempDir dir;
    const std::string fifo = (dir.path() / "grid.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(Source::isStream(fifo));
    EXPECT_TRUE(Source::isStream("-"));
    EXPECT_FALSE(Source::isStream(dir.write("plain.dat", "2 2 1 2 3 4")));
    EXPECT_FALSE(Source::isStream((dir.path() / "none").string()));

    std::string lines;
    for (int i = 1; i <= 5000; ++i) lines += "line " + std::to_string(i) + "\r\n";
    bool wholeWritten = false;
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);  // waits for the reader
        if (fd < 0) return;
        wholeWritten =
            ::write(fd, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
        ::close(fd);
    });
    const Source copy = Source::readStream(fifo, 2, true);
    writer.join();
    EXPECT_TRUE(wholeWritten);
    EXPECT_EQ(copy.path(), fifo);
    EXPECT_FALSE(copy.readsFile());
    for (int read = 0; read < 2; ++read) {
        FileError error = FileError::Unreadable;
        EXPECT_EQ(copy.readLines(kAllLines, &error), "line 1\r\nline 2\r\n");
        EXPECT_EQ(error, FileError::None);
    }

    // Without waiting, a FIFO that nobody writes is an empty file, at once.
    const Source none = Source::readStream(fifo, kAllLines, false);
    EXPECT_EQ(none.readLines(kAllLines, nullptr), "");

    // A stream that cannot be opened keeps the system's reason for every reading.
    const Source missing = Source::readStream((dir.path() / "none").string(), kAllLines, true);
    FileError error = FileError::None;
    int systemError = 0;
    EXPECT_EQ(missing.open(&error, &systemError), nullptr);
    EXPECT_EQ(error, FileError::NotFound);
    EXPECT_EQ(fileErrorReason(error, systemError), "No such file or directory");
}

}  // namespace
}  // namespace karvo::model
