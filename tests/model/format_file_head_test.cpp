// The format data file is read to its line 20 and no further: what follows is never read or
// held, whatever its size or its bytes, and does not change the encoding of the lines read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/format_data.h"
#include "model/text_file.h"
#include "support/temp_files.h"

namespace karvo::model {
namespace {

TEST(FormatFileHead, LeadingLinesEndAtTheLastLineEndWanted) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t lines;
        std::string head;
    };
    const Case cases[] = {
        {"CR LF ends", "a\r\nb\r\nc\r\n", 2, "a\r\nb\r\n"},
        {"LF and CR ends", "a\nb\rc\n", 2, "a\nb\r"},
        {"a CR LF counts once", "a\r\n\r\nb", 2, "a\r\n\r\n"},
        {"fewer lines than wanted", "a\r\nb", 5, "a\r\nb"},
        {"an empty file", "", 20, ""},
        {"no line end at all", "abc", 1, "abc"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(leadingLines(c.bytes, c.lines), c.head);
        FileError error = FileError::NotFound;
        EXPECT_EQ(readFileLines(dir.write("f.txt", c.bytes), c.lines, &error), c.head);
        EXPECT_EQ(error, FileError::None);
    }
}

TEST(FormatFileHead, ALineEndSplitBetweenTwoReadBlocksCountsOnce) {
    test::TempDir dir;
    // The reads go in blocks of 64 KiB: the CR is the last byte of the first block.
    std::string bytes(65535, 'x');
    bytes += "\r\nsecond\r\nthird\r\n";
    const std::string path = dir.write("f.txt", bytes);
    EXPECT_EQ(readFileLines(path, 1, nullptr), bytes.substr(0, 65535 + 2));
    EXPECT_EQ(readFileLines(path, 2, nullptr), bytes.substr(0, 65535 + 10));
}

TEST(FormatFileHead, AGiganticFileIsReadToLineTwentyOnly) {
    test::TempDir dir;
    const std::string lines = test::FormatLines().text();
    const std::string path = dir.write("f.dat", lines);
    // Three gigabytes of nothing after line 20, more than the program could hold.
    std::filesystem::resize_file(path, 3'000'000'000u);
    FileError error = FileError::NotFound;
    const auto head = readFileLines(path, 20, &error);
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(*head, lines);
    const auto r = readFormat(Source::file(path), {});
    EXPECT_TRUE(r.ok) << r.fatal;
    EXPECT_FLOAT_EQ(r.data.Lx, 60);
}

TEST(FormatFileHead, BytesAfterLineTwentyDoNotChangeTheEncoding) {
    test::TempDir dir;
    // Valid UTF-8 to line 20, then a CP932 line that is not UTF-8.
    const std::string bytes = test::FormatLines().text() + "\x83\x81\x83\x82\r\n";
    const auto fromFile = readFormat(Source::file(dir.write("f.dat", bytes)), {});
    const auto fromBytes = readFormatBytes(bytes, {});
    for (const auto* r : {&fromFile, &fromBytes}) {
        ASSERT_TRUE(r->ok) << r->fatal;
        EXPECT_EQ(r->data.XLabel, "X 軸");
        EXPECT_EQ(r->data.ZLabel, "高さ");
    }
}

}  // namespace
}  // namespace karvo::model
