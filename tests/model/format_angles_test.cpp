// SPDX-License-Identifier: MIT
// The angles written into a format data file: only the two numbers of line 6 change, whatever
// the line ends, separators and encoding, and the file is replaced whole or left alone.
#include "model/format_angles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "model/format_data.h"
#include "support/temp_files.h"

namespace karvo::model {
namespace {

using test::bytesOf;

// Twenty lines whose line 6 is `line6`, ended by `end`; lines 1 and 3 hold CP932 or UTF-8 text.
std::string formatFile(const std::string& line6, const std::string& end,
                       const std::string& text = "Lx, Ly") {
    const std::string lines[20] = {text,
                                   "",
                                   "",
                                   "80, 60, 40, 0, 5, 6, 0",
                                   "FXD FYD",
                                   line6,
                                   "",
                                   "",
                                   "4, 1, 0, 1",
                                   "",
                                   "4, 1, 0, 1",
                                   "",
                                   "4, 1, 0, 10",
                                   "",
                                   "",
                                   "5, \"X\"",
                                   "",
                                   "5, \"Y\"",
                                   "",
                                   "5, \"Z\""};
    std::string bytes;
    for (const std::string& l : lines) bytes += l + end;
    return bytes;
}

TEST(FormatAngles, AngleTextIsTheShortestDecimalOfTheSingle) {
    struct Case {
        float degrees;
        const char* text;
    };
    // A single holds 12.3 as about 12.3000002, so printing it with a double's precision would show
    // the extra digits; the text wanted has just enough digits to give the same float back.
    for (const Case& c : {Case{30, "30"}, Case{32.5f, "32.5"}, Case{0, "0"}, Case{0.25f, "0.25"},
                          Case{89.5f, "89.5"}, Case{12.3f, "12.3"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(angleText(c.degrees), c.text);
    }
}

TEST(FormatAngles, OnlyTheTwoNumbersOfLine6Change) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    // Byte 0x83 cannot start a UTF-8 character, so this text makes the file invalid as UTF-8; it
    // must still come through byte for byte.
    const std::string sjis = "\x83\x65\x83\x58\x83\x67";  // テスト in CP932
    // A number may grow or shrink: `30.000` becomes `60` and `3e1` becomes `12.5`, while the
    // commas, blanks and tabs around it stay.
    const Case cases[] = {
        {"commas, CR LF", formatFile("30, 30, 1, 3, 1", "\r\n"),
         formatFile("12.5, 60, 1, 3, 1", "\r\n")},
        {"blanks and tabs, LF", formatFile("  30\t 30.000  1 3 1  ", "\n"),
         formatFile("  12.5\t 60  1 3 1  ", "\n")},
        {"CR alone", formatFile("3e1,30,1,3,1", "\r"), formatFile("12.5,60,1,3,1", "\r")},
        {"CP932 text kept", formatFile("30, 30, 1, 3, 1", "\r\n", sjis),
         formatFile("12.5, 60, 1, 3, 1", "\r\n", sjis)},
        {"two fields only", formatFile("30 30", "\n"), formatFile("12.5 60", "\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = withAngles(c.before, "12.5", "60");
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, c.after);
        // And the file reads back with the new angles.
        const FormatReadResult read = readFormatBytes(*out, {});
        // `read.ok` is not checked, because the line with two fields leaves LWD, IPL and LDR
        // without a value. The loop relies on both angles being in `data` even then.
        EXPECT_FLOAT_EQ(read.data.FXD, 12.5f);
        EXPECT_FLOAT_EQ(read.data.FYD, 60);
    }
}

TEST(FormatAngles, NoLine6OrTooFewFieldsIsNotWritten) {
    for (const std::string& bytes :
         {std::string("a\nb\nc\nd\ne\n"), std::string("1\n2\n3\n4\n5\n30\n"),
          std::string("1\n2\n3\n4\n5\n , \n7\n"), std::string()}) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(withAngles(bytes, "10", "20").has_value());
    }
}

TEST(FormatAngles, WriteReplacesTheFileWholeAndKeepsItsMode) {
    test::TempDir dir;
    const std::string before = formatFile("30, 30, 1, 3, 1", "\r\n");
    const std::string path = dir.write("a.dat", before);
    // 0640 differs from the 0644 that a new file gets under the common umask 022, so a replacement
    // that did not take over the mode would show.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const auto inode = std::filesystem::status(path).permissions();
    // An empty string means success; a failure comes back as its reason, as the two failing calls
    // below show.
    EXPECT_EQ(writeAngles(path, 45, 7.5f), "");
    EXPECT_EQ(bytesOf(path), formatFile("45, 7.5, 1, 3, 1", "\r\n"));
    EXPECT_EQ(std::filesystem::status(path).permissions(), inode);

    // A file without the angles, and a missing one, stay as they are, with nothing beside them.
    const std::string shortPath = dir.write("short.dat", "1\n2\n");
    EXPECT_EQ(writeAngles(shortPath, 45, 7.5f), "line 6 does not hold FXD and FYD");
    EXPECT_EQ(bytesOf(shortPath), "1\n2\n");
    EXPECT_EQ(writeAngles((dir.path() / "gone.dat").string(), 45, 7.5f),
              "No such file or directory");
    // The two entries are a.dat and short.dat. A temporary file left behind, or a gone.dat created
    // by the failed write, would raise the count.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2u);
}

}  // namespace
}  // namespace karvo::model
