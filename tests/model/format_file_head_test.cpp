// SPDX-License-Identifier: MIT
// The format data file is read to its line 20 and no further: what follows is never read or
// held, whatever its size or its bytes, and does not change the encoding of the lines read.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Pieces of any size say what the whole says.
TEST(FormatFileHead, Utf8CheckedInPiecesAsAWhole) {
    const std::string texts[] = {
        "ascii only",
        "日本語の文 and \xF0\x9F\x98\x80",  // 3- and 4-byte characters
        "cut at the end \xE6\x97",
        "\xE6\x97\xA5\x80 a stray continuation",
        "an overlong \xC0\xAF",
        "\x83\x81\x83\x82 CP932",
        "\xED\xA0\x80 a surrogate",
        "",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        for (std::size_t step = 1; step <= 5; ++step) {
            Utf8Check check;
            for (std::size_t i = 0; i < text.size(); i += step)
                check.add(std::string_view(text).substr(i, step));
            EXPECT_EQ(check.valid(), isValidUtf8(text)) << "pieces of " << step;
        }
    }
}

// A free line holds nothing that is read, so one of 150 MB reads within 256 MiB (holding it
// and its decoded copy would not fit); the
// encoding is still decided by it (CP932 bytes in a free line make the labels CP932).
TEST(FormatFileHead, FreeLinesAreReadButNotHeld) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's runtime needs a large address space";
#endif
    test::TempDir dir;
    const std::string lines = test::FormatLines().text();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string bytes = std::string(150'000'000, 'f') + lines;
        const std::string path = dir.write("f.dat", bytes);
        bytes = {};
        bytes.shrink_to_fit();
        const rlimit limit{256u << 20, 256u << 20};
        ::setrlimit(RLIMIT_AS, &limit);
        const auto r = readFormat(Source::file(path), {});
        ::_exit(r.ok && r.data.XLabel == "X 軸" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // CP932 "あ" (82 A0) in free line 2: the UTF-8 label bytes are read as CP932.
    std::string cp932 = lines;
    cp932.insert(cp932.find("\r\n") + 2, "\x82\xA0");
    const auto fromFile = readFormat(Source::file(dir.write("g.dat", cp932)), {});
    const auto fromBytes = readFormatBytes(cp932, {});
    ASSERT_TRUE(fromFile.ok);
    EXPECT_EQ(fromFile.data.XLabel, fromBytes.data.XLabel);
    EXPECT_NE(fromFile.data.XLabel, "X 軸");
}

// What follows the last field of a value line is never read: the file's reading keeps each
// value line only to its fields' end and gives what the whole line in memory gives.
TEST(FormatFileHead, ValueLinesAreKeptToTheirFieldsEnd) {
    struct Case {
        const char* what;
        test::FormatLines lines;
    };
    const auto with = [](auto change) {
        test::FormatLines l;
        change(l);
        return l;
    };
    const std::string longTail = ", " + std::string(100'000, 't') + " \"q\"";
    const Case cases[] = {
        {"numbers, then more of them", with([](auto& l) {
             l.line1 += ", 7, 8, \"nine\"";
             l.line3 += ",,, 5 6";
         })},
        {"tabs and blanks between the numbers",
         with([](auto& l) { l.line2 = "30\t20 ,1,\t0 1 junk"; })},
        {"a line that ends inside its last number", with([](auto& l) { l.line5 = "4, 1, 0, 1"; })},
        {"a line one number short", with([](auto& l) { l.line4 = "4, 0, 0"; })},
        {"a quoted label holding commas, then more",
         with([](auto& l) { l.line6 = "5, \"a, b \" , \"c\", 9"; })},
        {"a quoted label without its closing quote",
         with([](auto& l) { l.line7 = "5, \"open, to the end , of the line"; })},
        {"a label without quotes runs to the next comma",
         with([](auto& l) { l.line8 = "5 ,  x y z , \"tail\""; })},
        {"a label line without its label", with([](auto& l) { l.line6 = "5,  , "; })},
        {"a label that starts after commas and blanks",
         with([](auto& l) { l.line7 = "5,,, ,\t\"y\"\"z\""; })},
        {"a label and a tail beyond a read block",
         with([&](auto& l) { l.line8 = "5, \"" + std::string(70'000, 'z') + "\"" + longTail; })},
        {"a number beyond a read block", with([&](auto& l) {
             l.line1 = std::string(70'000, ' ') + "60, 40, 30, 0, 5, 0, 0" + longTail;
         })},
        {"CP932 bytes, one a lead byte before a comma",
         with([](auto& l) { l.line6 = "5, \x82\xA0\x82, b, \"c\""; })},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string end : {"\r\n", "\n", "\r"}) {
            std::string bytes = c.lines.text();
            for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos;
                 at += end.size())
                bytes.replace(at, 2, end);
            const auto fromFile = readFormat(Source::file(dir.write("f.dat", bytes)), {});
            const auto fromBytes = readFormatBytes(bytes, {});
            EXPECT_EQ(fromFile.ok, fromBytes.ok);
            EXPECT_EQ(fromFile.placed, fromBytes.placed);
            EXPECT_EQ(fromFile.fatal, fromBytes.fatal);
            EXPECT_TRUE(fromFile.data == fromBytes.data)
                << fromFile.data.XLabel.substr(0, 40) << " | "
                << fromBytes.data.XLabel.substr(0, 40);
        }
    }
    // What the lines give: the fields, nothing of what follows them.
    const auto label = [&](const Case& c) {
        return readFormat(Source::file(dir.write("g.dat", c.lines.text())), {}).data;
    };
    EXPECT_EQ(label(cases[4]).XLabel, "a, b ");
    EXPECT_EQ(label(cases[5]).YLabel, "open, to the end , of the line");
    EXPECT_EQ(label(cases[6]).ZLabel, "x y z ");
    EXPECT_EQ(label(cases[8]).YLabel, "y");
}

// A value line's tail of 150 MB after its fields reads within 256 MiB, after the numbers of
// line 4 and after the Z label alike.
TEST(FormatFileHead, ValueLineTailsAreReadButNotHeld) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's runtime needs a large address space";
#endif
    for (const int line : {1, 8}) {
        SCOPED_TRACE(line);
        test::TempDir dir;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            test::FormatLines lines;
            const std::string tail = " , " + std::string(150'000'000, 't');
            (line == 1 ? lines.line1 : lines.line8) += tail;
            std::string bytes = lines.text();
            const std::string path = dir.write("f.dat", bytes);
            bytes = {};
            bytes.shrink_to_fit();
            lines = {};
            const rlimit limit{256u << 20, 256u << 20};
            ::setrlimit(RLIMIT_AS, &limit);
            const auto r = readFormat(Source::file(path), {});
            ::_exit(r.ok && r.data.FNT == 0 && r.data.ZLabel == "高さ" ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// Reading from a file keeps, line for line, what the bytes in memory give.
TEST(FormatFileHead, FileAndBytesReadAlike) {
    const std::string lines = test::FormatLines().text();
    std::string lf = lines, cr = lines;
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.replace(at, 2, "\n");
    for (std::size_t at; (at = cr.find("\r\n")) != std::string::npos;) cr.replace(at, 2, "\r");
    std::string splitCrLf(65535, 'x');
    splitCrLf += "\r\n" + lines.substr(lines.find("\r\n") + 2);
    // A free line ending in CR before a line ending in LF: the two ends are two lines.
    std::string crThenLf = lines;
    for (std::size_t at = 0, n = 0; (at = crThenLf.find("\r\n", at)) != std::string::npos; ++n)
        crThenLf.replace(at, 2, n % 2 ? "\n" : "\r");
    const std::string cases[] = {lines,
                                 lf,
                                 cr,
                                 splitCrLf,
                                 crThenLf,
                                 " 1\rf\n(re\rr",
                                 "\xEF\xBB\xBF" + lines,
                                 lines.substr(0, lines.size() - 9),
                                 "one line"};
    test::TempDir dir;
    for (const std::string& bytes : cases) {
        const auto fromFile = readFormat(Source::file(dir.write("f.dat", bytes)), {});
        const auto fromBytes = readFormatBytes(bytes, {});
        SCOPED_TRACE(bytes.substr(0, 40));
        EXPECT_EQ(fromFile.ok, fromBytes.ok);
        EXPECT_EQ(fromFile.placed, fromBytes.placed);
        EXPECT_EQ(fromFile.fatal, fromBytes.fatal);
        EXPECT_EQ(fromFile.data.Lx, fromBytes.data.Lx);
        EXPECT_EQ(fromFile.data.XMX, fromBytes.data.XMX);
        EXPECT_EQ(fromFile.data.ZLabel, fromBytes.data.ZLabel);
    }
}

}  // namespace
}  // namespace karvo::model
