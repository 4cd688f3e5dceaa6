// SPDX-License-Identifier: MIT
// The format data file: the checks in their order with their messages and replacements, the
// list reading rules, the faces, and files that stop the graph.
#include "model/format_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "model/messages.h"
#include "support/temp_files.h"

namespace karvo::model {
namespace {

using test::FormatLines;

// What one reading gave back and what it reported on the way. `messages[i]` and `details[i]`
// belong together, since one call of the callback appends to both.
struct Reading {
    FormatReadResult result;
    std::vector<std::string> messages;
    std::vector<std::string> details;  // of the messages, in their order
};

Reading readLines(const FormatLines& lines) {
    Reading r;
    // The callback receives views, so the texts are copied into strings that outlive the call.
    // Check messages and the message that stops the graph arrive by this same route.
    r.result = readFormatBytes(lines.text(), [&](std::string_view t, std::string_view d) {
        r.messages.emplace_back(t);
        r.details.emplace_back(d);
    });
    return r;
}

TEST(FormatData, ReadsEveryFieldOfAPlainFile) {
    FormatLines lines;
    lines.line1 = "60.5, 40, 30, 1.5, 5, 3, 1";
    lines.line6 = "5, \"X 軸, 単位 mm\"";
    lines.line7 = "6, Y 軸 の説明";
    const Reading r = readLines(lines);
    ASSERT_TRUE(r.result.ok);
    EXPECT_TRUE(r.messages.empty());
    const FormatData& d = r.result.data;
    EXPECT_FLOAT_EQ(d.Lx, 60.5f);
    EXPECT_FLOAT_EQ(d.OffX, 1.5f);
    EXPECT_FLOAT_EQ(d.CmtSize, 3);
    EXPECT_EQ(d.FNT, 1);
    EXPECT_EQ(d.LabelFace, "ＭＳ Ｐゴシック");
    EXPECT_EQ(d.CommentFace, "ＭＳ ゴシック");
    EXPECT_FLOAT_EQ(d.FXD, 30);
    EXPECT_FLOAT_EQ(d.FYD, 20);
    EXPECT_EQ(d.ZND, 1);
    EXPECT_FLOAT_EQ(d.ZMX, 10);
    // A quoted text keeps its commas; an unquoted one runs to the line end with its blanks.
    EXPECT_EQ(d.XLabel, "X 軸, 単位 mm");
    EXPECT_EQ(d.YLabel, "Y 軸 の説明");
    EXPECT_EQ(d.ZLabel, "高さ");
    EXPECT_FLOAT_EQ(d.YLabSize, 6);
}

TEST(FormatData, ValuesMaySeparateByBlanksAlone) {
    FormatLines lines;
    // Leading blanks, a tab or a blank before a comma must not count as an empty value: `30 ,20 ,`
    // is two values, so FYD is still the second one, 20.
    lines.line1 = "  60 40\t30 0 5 0 0";
    lines.line2 = "30 ,20 , 1,0,1";
    const Reading r = readLines(lines);
    ASSERT_TRUE(r.result.ok);
    EXPECT_FLOAT_EQ(r.result.data.Lz, 30);
    EXPECT_FLOAT_EQ(r.result.data.FYD, 20);
}

TEST(FormatData, FontChoiceGivesTheFacePairs) {
    struct Case {
        const char* fnt;
        const char* label;
        const char* comment;
        bool message;
    };
    // A choice other than 0 or 1 falls back to the pair of 0 with one message. Both sides of the
    // range are tried, 2 and -1.
    const Case cases[] = {
        {"0", "ＭＳ Ｐ明朝", "ＭＳ 明朝", false},
        {"1", "ＭＳ Ｐゴシック", "ＭＳ ゴシック", false},
        {"2", "ＭＳ Ｐ明朝", "ＭＳ 明朝", true},
        {"-1", "ＭＳ Ｐ明朝", "ＭＳ 明朝", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fnt);
        FormatLines lines;
        lines.line1 = std::string("60, 40, 30, 0, 5, 0, ") + c.fnt;
        const Reading r = readLines(lines);
        EXPECT_EQ(r.result.data.LabelFace, c.label);
        EXPECT_EQ(r.result.data.CommentFace, c.comment);
        EXPECT_EQ(r.messages.size(), c.message ? 1u : 0u);
    }
}

// Each case changes one or two value lines and lists the messages in the order shown.
TEST(FormatData, ChecksReportAndReplaceInFileOrder) {
    // A value line of the file, and the text it is given instead of the plain file's.
    // (An alias: clang-format 14 and 19 space a member pointer's declaration differently.)
    using Line = std::string FormatLines::*;
    // The member pointer lets the table say which line to alter; the loop applies it with
    // `lines.*change.line`.
    struct Change {
        Line line;
        std::string text;
    };
    // `messages` is the complete list expected, so an empty one demands silence. `expect` looks at
    // the values left after the replacements.
    struct Case {
        const char* name;
        std::vector<Change> changes;
        std::vector<std::string_view> messages;
        std::function<void(const FormatData&)> expect;
    };
    // The digit cases rest on one rule: with N decimals an axis end must lie strictly within plus
    // or minus 10^(7-N). The decimals are checked first, and a wrong count is already replaced by
    // 0 when the ends are tested, so ZND 8 lets 9999999 pass under the limit 10^7.
    const Case cases[] = {
        {"FXD 0 accepted",
         {{&FormatLines::line2, "0, 20, 1, 0, 1"}},
         {},
         [](const FormatData& d) { EXPECT_FLOAT_EQ(d.FXD, 0); }},
        {"FXD 90",
         {{&FormatLines::line2, "90, 20, 1, 0, 1"}},
         {"FXD は 0 以上，90 未満に設定して下さい。FXD=30 として描画を継続します。"},
         [](const FormatData& d) { EXPECT_FLOAT_EQ(d.FXD, 30); }},
        {"FXD -1 and FYD 90",
         {{&FormatLines::line2, "-1, 90, 1, 0, 1"}},
         {"FXD は 0 以上，90 未満に設定して下さい。FXD=30 として描画を継続します。",
          "FYD は 0 以上，90 未満に設定して下さい。FYD=30 として描画を継続します。"},
         [](const FormatData& d) {
             // -1 is below the range and 90 is its excluded upper end. The two angles are checked
             // separately, each with a message of its own.
             EXPECT_FLOAT_EQ(d.FXD, 30);
             EXPECT_FLOAT_EQ(d.FYD, 30);
         }},
        {"FYD 89.9 accepted",
         {{&FormatLines::line2, "30, 89.9, 1, 0, 1"}},
         {},
         [](const FormatData& d) { EXPECT_FLOAT_EQ(d.FYD, 89.9f); }},
        {"line 2 all wrong",
         {{&FormatLines::line2, "95, -5, 0, -1, 3"}},
         {"FXD は 0 以上，90 未満に設定して下さい。FXD=30 として描画を継続します。",
          "FYD は 0 以上，90 未満に設定して下さい。FYD=30 として描画を継続します。",
          "LWD は 1 以上に設定して下さい。LWD=1 として描画を継続します。",
          "IPL は 0 以上の整数から選んで下さい。IPL=0 として描画を継続します。",
          "LDR は -2, -1, 1, 2 の中から選んで下さい。LDR=1 として描画を継続します。"},
         [](const FormatData& d) {
             // One bad value does not end the checks: all five fields of the line are wrong, and
             // each gets its own message and replacement.
             EXPECT_EQ(d.LWD, 1);
             EXPECT_EQ(d.IPL, 0);
             EXPECT_EQ(d.LDR, 1);
         }},
        {"LDR 0",
         {{&FormatLines::line2, "30, 20, 1, 0, 0"}},
         {"LDR は -2, -1, 1, 2 の中から選んで下さい。LDR=1 として描画を継続します。"},
         [](const FormatData& d) { EXPECT_EQ(d.LDR, 1); }},
        {"LDR -3",
         {{&FormatLines::line2, "30, 20, 1, 0, -3"}},
         {"LDR は -2, -1, 1, 2 の中から選んで下さい。LDR=1 として描画を継続します。"},
         [](const FormatData& d) { EXPECT_EQ(d.LDR, 1); }},
        {"LDR -2 accepted",
         {{&FormatLines::line2, "30, 20, 1, 0, -2"}},
         {},
         [](const FormatData& d) { EXPECT_EQ(d.LDR, -2); }},
        {"XND 7 then 9999999 fits",
         {{&FormatLines::line3, "4, 7, 9999999, 0"}},
         {"XND は 0 から 6 までの整数から選んで下さい。XND=0 として描画を継続します。"},
         [](const FormatData& d) {
             // XND is replaced by 0 before XMN is tested, so the limit is 10^7 and 9999999 fits.
             // With the 7 from the file the limit would be 10^0 = 1 and a second message would
             // appear.
             EXPECT_EQ(d.XND, 0);
             EXPECT_FLOAT_EQ(d.XMN, 9999999);
         }},
        {"XND 7 then 10000000 does not fit",
         {{&FormatLines::line3, "4, 7, 10000000, 5"}},
         {"XND は 0 から 6 までの整数から選んで下さい。XND=0 として描画を継続します。",
          "XMN は の整数部は (7-XND) 桁以下の数字にして下さい。非表示にして描画を継続します。"},
         [](const FormatData& d) {
             // 10000000 equals the limit and the limit is strict, so XMN is too long. It takes the
             // value of XMX, 5: two equal ends are how the data says that the numbers of this axis
             // are hidden.
             EXPECT_FLOAT_EQ(d.XMN, 5);
             EXPECT_FLOAT_EQ(d.XMX, 5);
         }},
        {"XND 2 with -99999 fits",
         {{&FormatLines::line3, "4, 2, -99999, 5"}},
         {},
         [](const FormatData& d) { EXPECT_FLOAT_EQ(d.XMN, -99999); }},
        {"XND 2 with -100000 hides",
         {{&FormatLines::line3, "4, 2, -100000, 5"}},
         {"XMN は の整数部は (7-XND) 桁以下の数字にして下さい。非表示にして描画を継続します。"},
         [](const FormatData& d) { EXPECT_FLOAT_EQ(d.XMN, 5); }},
        {"both X ends too long keep the old XMX",
         {{&FormatLines::line3, "4, 0, 1e8, 2e8"}},
         {"XMN は の整数部は (7-XND) 桁以下の数字にして下さい。非表示にして描画を継続します。",
          "XMX は の整数部は (7-XND) 桁以下の数字にして下さい。非表示にして描画を継続します。"},
         [](const FormatData& d) {
             // The order of the two checks shows here. XMN first takes XMX, 2e8; then XMX fails as
             // well and takes XMN, which is 2e8 by now. Had XMX taken the XMN of the file, it
             // would be 1e8.
             EXPECT_FLOAT_EQ(d.XMN, 2e8f);
             EXPECT_FLOAT_EQ(d.XMX, 2e8f);
         }},
        {"Y axis",
         {{&FormatLines::line4, "4, -1, 0, 1e7"}},
         {"YND は 0 から 6 までの整数から選んで下さい。YND=0 として描画を継続します。",
          "YMX の整数部は (7-YND) 桁以下の数字にして下さい。非表示にして描画を継続します。"},
         [](const FormatData& d) {
             // The replacement works the other way round too: YMX is the end that is too long, so
             // it takes YMN, 0.
             EXPECT_EQ(d.YND, 0);
             EXPECT_FLOAT_EQ(d.YMX, 0);
         }},
        {"ZMN above ZMX: automatic, no digit check",
         {{&FormatLines::line5, "4, 6, 5, 3"}},
         {"ZMN は ZMX 以下に設定して下さい。zmn, zmx を自動検出して描画を継続します。"},
         [](const FormatData& d) {
             // ZMN 5 is above ZMX 3, so ZMN takes 3. Equal Z ends ask for the automatic range,
             // where equal X or Y ends hide the numbers.
             EXPECT_FLOAT_EQ(d.ZMN, 3);
             EXPECT_FLOAT_EQ(d.ZMX, 3);
         }},
        {"equal Z ends: automatic, silent",
         {{&FormatLines::line5, "4, 0, 0, 0"}},
         {},
         [](const FormatData& d) { EXPECT_EQ(d.ZMN, d.ZMX); }},
        {"ZMN eight digits",
         {{&FormatLines::line5, "4, 0, -10000000, 10"}},
         {"ZMN の整数部は (7-ZND) 桁以下の数字にして下さい。zmn, zmx "
          "を自動検出して描画を継続します。"},
         [](const FormatData& d) {
             // The sign does not matter to the limit: -10000000 has the size 10^7, which is
             // already too long for ZND 0, so ZMN takes ZMX, 10.
             EXPECT_FLOAT_EQ(d.ZMN, 10);
             EXPECT_FLOAT_EQ(d.ZMX, 10);
         }},
        {"ZMX too long after ZMN replaced",
         {{&FormatLines::line5, "4, 6, -20, 30"}},
         {"ZMN の整数部は (7-ZND) 桁以下の数字にして下さい。zmn, zmx "
          "を自動検出して描画を継続します。",
          "ZMX の整数部は (7-ZND) 桁以下の数字にして下さい。zmn, zmx "
          "を自動検出して描画を継続します。"},
         [](const FormatData& d) {
             // ZND 6 leaves a limit of 10. ZMN -20 fails and takes 30; ZMX 30 is then tested in
             // its turn, fails and takes ZMN, the same 30. Both messages are due although the
             // first replacement has already made the ends equal.
             EXPECT_FLOAT_EQ(d.ZMN, 30);
             EXPECT_FLOAT_EQ(d.ZMX, 30);
         }},
        {"ZND 8 then digits on ZND 0",
         {{&FormatLines::line5, "4, 8, 0, 9999999"}},
         {"ZND は 0 から 6 までの整数から選んで下さい。ZND=0 として描画を継続します。"},
         [](const FormatData& d) { EXPECT_EQ(d.ZND, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormatLines lines;
        // Lines that a case does not name keep the plain file's text, which gives no messages, so
        // what is reported comes from the changed lines.
        for (const Change& change : c.changes) lines.*change.line = change.text;
        const Reading r = readLines(lines);
        ASSERT_TRUE(r.result.ok);
        std::vector<std::string> expected(c.messages.begin(), c.messages.end());
        // Comparing whole vectors also catches a message too many and two messages in the wrong
        // order.
        EXPECT_EQ(r.messages, expected);
        c.expect(r.result.data);
    }
}

TEST(FormatData, DigitLimitIsStrictAtTenToTheSevenMinusDecimals) {
    EXPECT_FLOAT_EQ(digitLimit(0), 10000000.0f);
    // With 6 decimals the limit is 10^(7-6) = 10. The float nearest to 9.999999 is still below 10,
    // so it fits, while 10 and -10 lie on the limit and do not.
    EXPECT_FLOAT_EQ(digitLimit(6), 10.0f);
    EXPECT_TRUE(fitsDigitLimit(9.999999f, 6));
    EXPECT_FALSE(fitsDigitLimit(10.0f, 6));
    EXPECT_FALSE(fitsDigitLimit(-10.0f, 6));
    EXPECT_TRUE(fitsDigitLimit(-9999999.0f, 0));
}

TEST(FormatData, FractionalIntegersRoundHalvesToEven) {
    struct Case {
        const char* lwd;
        std::int16_t expected;
    };
    // 2.5 tells the rule apart from rounding halves up, which would give 3. 32767.4 must be
    // rounded before the 16-bit range is tested: as written it is above 32767, but it rounds to a
    // value that fits.
    const Case cases[] = {{"1.5", 2}, {"2.5", 2}, {"2.6", 3}, {"1e1", 10}, {"32767.4", 32767}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lwd);
        FormatLines lines;
        lines.line2 = std::string("30, 20, ") + c.lwd + ", 0, 1";
        const Reading r = readLines(lines);
        ASSERT_TRUE(r.result.ok);
        EXPECT_EQ(r.result.data.LWD, c.expected);
    }
}

TEST(FormatData, UnreadableFilesStopTheGraphWithAClearMessage) {
    struct Case {
        const char* name;
        FormatLines lines;
        std::string fatal;
        std::vector<std::string> before;  // check messages shown before the stop
        bool placed;
        std::string detail;  // where the reading stopped and what stood there
    };
    FormatLines textForNumber, outOfRange, missingValue, lateBad, nanValue;
    textForNumber.line1 = "60, abc, 30, 0, 5, 0, 0";
    // FXD 95 is wrong as well, yet the case expects no check message: the values of a line are all
    // read before its checks run, so the unreadable LWD stops the graph first.
    outOfRange.line2 = "95, 20, 40000, 0, 1";
    // Three values where four are needed. The reader must not go on to the next line for the
    // missing one.
    missingValue.line3 = "4, 0, 0";
    lateBad.line2 = "95, 20, 1, 0, 1";
    // 1e39 is above the largest 32-bit float, about 3.4e38. The FXD 95 on an earlier line has been
    // reported by then, so its message stays ahead of the one that stops the graph.
    lateBad.line5 = "4, 0, 0, 1e39";
    // The number parsers of the C and C++ libraries accept `nan`, so the reader has to refuse it
    // itself; a NaN would also fail every comparison in the range checks.
    nanValue.line1 = "60, nan, 30, 0, 5, 0, 0";
    const Case cases[] = {
        {"text where a number belongs",
         textForNumber,
         "書式データファイル 4 行目の Ly "
         "が読めません。ファイルを見直して下さい。描画を中断します。",
         {},
         false,
         "line 4, value 2 (Ly): \"abc\" is not a number"},
        {"integer beyond 16 bits",
         outOfRange,
         "書式データファイル 6 行目の LWD "
         "が読めません。ファイルを見直して下さい。描画を中断します。",
         {},
         false,
         "line 6, value 3 (LWD): 40000 is beyond the 16-bit range -32768..32767"},
        {"value missing",
         missingValue,
         "書式データファイル 9 行目の XMX "
         "が読めません。ファイルを見直して下さい。描画を中断します。",
         {},
         true,
         "line 9, value 4 (XMX): the line ends before it"},
        {"single overflow after a check",
         lateBad,
         "書式データファイル 13 行目の ZMX "
         "が読めません。ファイルを見直して下さい。描画を中断します。",
         {"FXD は 0 以上，90 未満に設定して下さい。FXD=30 として描画を継続します。"},
         true,
         "line 13, value 4 (ZMX): 1e39 is beyond the range of a 32-bit float"},
        {"nan is not a number",
         nanValue,
         "書式データファイル 4 行目の Ly "
         "が読めません。ファイルを見直して下さい。描画を中断します。",
         {},
         false,
         "line 4, value 2 (Ly): \"nan\" is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = readLines(c.lines);
        EXPECT_FALSE(r.result.ok);
        EXPECT_EQ(r.result.placed, c.placed);
        EXPECT_EQ(r.result.fatal, c.fatal);
        std::vector<std::string> expected = c.before;
        // The fatal text is kept in the result and also sent to the callback, after the check
        // messages.
        expected.push_back(c.fatal);
        EXPECT_EQ(r.messages, expected);
        EXPECT_EQ(r.result.fatalDetail, c.detail);
        // `back()` on an empty vector is undefined, so the test must end here if nothing was
        // reported.
        ASSERT_FALSE(r.details.empty());
        EXPECT_EQ(r.details.back(), c.detail);
    }
}

// Each check's detail names the field's line and place in it, what stood there, the rule and
// the value used instead.
TEST(FormatData, CheckDetailsSayWhereWhatAndTheRule) {
    struct Case {
        const char* name;
        FormatLines lines;
        std::vector<std::string> details;
    };
    FormatLines font, angles, axes, zAbove, zDigits;
    font.line1 = "60, 40, 30, 0, 5, 0, 7";
    angles.line2 = "-1, 90, 0, -2, 0";
    axes.line3 = "4, 2, -100000, 5";
    // The detail for YMX quotes the YND in use, 0, and not the 9 of the file, so the limit it
    // names is 10^7.
    axes.line4 = "4, 9, 0, 10000000";
    zAbove.line5 = "4, 0, 5, 3";
    // -10 lies on the limit for ZND 6 and 10.5 beyond it. ZMN has already been replaced when ZMX
    // is tested, yet each detail must quote the number that stood in the file.
    zDigits.line5 = "4, 6, -10, 10.5";
    const Case cases[] = {
        {"font",
         font,
         {"line 4, value 7 (FNT) is 7; it must be 0 (Mincho) or 1 (Gothic); 0 is used"}},
        {"angles, width, points, order",
         angles,
         {"line 6, value 1 (FXD) is -1; it must be at least 0 and below 90 degrees; 30 is used",
          "line 6, value 2 (FYD) is 90; it must be at least 0 and below 90 degrees; 30 is used",
          "line 6, value 3 (LWD) is 0; it must be 1 or more; 1 is used",
          "line 6, value 4 (IPL) is -2; it must be 0 or more; 0 is used",
          "line 6, value 5 (LDR) is 0; it must be -2, -1, 1 or 2; 1 is used"}},
        {"axis ends against their decimals",
         axes,
         {"line 9, value 3 (XMN) is -100000; with XND = 2 it must lie strictly between -100000 "
          "and 100000 (at most 5 digits before the decimal point); the X numbers are not drawn",
          "line 11, value 2 (YND) is 9; it must be 0 to 6; 0 is used",
          "line 11, value 4 (YMX) is 10000000; with YND = 0 it must lie strictly between "
          "-10000000 and 10000000 (at most 7 digits before the decimal point); the Y numbers "
          "are not drawn"}},
        {"Z range upside down",
         zAbove,
         {"line 13, value 3 (ZMN) is 5 and value 4 (ZMX) is 3: ZMN must not be above ZMX; the Z "
          "range is taken from the heights"}},
        {"Z ends against ZND",
         zDigits,
         {"line 13, value 3 (ZMN) is -10; with ZND = 6 it must lie strictly between -10 and 10 "
          "(at most 1 digit before the decimal point); the Z range is taken from the heights",
          "line 13, value 4 (ZMX) is 10.5; with ZND = 6 it must lie strictly between -10 and 10 "
          "(at most 1 digit before the decimal point); the Z range is taken from the heights"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = readLines(c.lines);
        // Failed checks do not stop the graph: with every value replaced, the reading still counts
        // as good.
        EXPECT_TRUE(r.result.ok);
        EXPECT_EQ(r.details, c.details);
    }
}

// A format file saved as UTF-16 cannot be read; the detail says why, from a file and from
// bytes alike.
TEST(FormatData, AUtf16FileIsToldAsSuch) {
    std::string utf16 = "\xFF\xFE";
    // Each byte becomes one little-endian unit of two bytes. Non-ASCII characters do not survive
    // this as themselves, which does not matter, as the reading is meant to fail.
    for (const char c : FormatLines().text()) {
        utf16 += c;
        utf16 += '\0';
    }
    const test::TempDir dir;
    for (const FormatReadResult& r :
         {readFormatBytes(utf16, {}), readFormat(Source::file(dir.write("u.dat", utf16)), {})}) {
        EXPECT_FALSE(r.ok);
        // Only the end of the detail is fixed; what comes before it, where the reading stopped, is
        // left open and printed on failure.
        EXPECT_TRUE(r.fatalDetail.ends_with(
            " (the file is UTF-16: it starts with a UTF-16 byte order mark; save it as UTF-8)"))
            << r.fatalDetail;
    }
}

TEST(FormatData, FileShorterThanTwentyLinesStops) {
    std::string text = FormatLines().text();
    text.erase(text.rfind("5, \"高さ\""));  // drop line 20
    std::vector<std::string> messages;
    const auto r = readFormatBytes(
        text, [&](std::string_view t, std::string_view) { messages.emplace_back(t); });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.fatalDetail, "the file ends before value line 20 (a format file has 20 lines)");
    EXPECT_THAT(messages, testing::ElementsAre(
                              "書式データファイルが 20 "
                              "行に足りません。ファイルを見直して下さい。描画を中断します。"));
}

TEST(FormatData, PathsThatAreNotReadableFilesStop) {
    test::TempDir dir;
    const std::string device = "cannot be read: not a regular file (a device is never read)";
    // /dev/zero has neither an end nor a line end, so reading it for 20 lines would not finish;
    // /dev/null would look like an empty file. Both must be refused for what they are before their
    // bytes count.
    const std::pair<std::string, std::string> paths[] = {
        {(dir.path() / "missing.dat").string(), "cannot be read: No such file or directory"},
        {dir.path().string(), "cannot be read: Is a directory"},
        {"/dev/zero", device},
        {"/dev/null", device}};
    for (const auto& [path, detail] : paths) {
        SCOPED_TRACE(path);
        std::vector<std::string> messages;
        const auto r = readFormat(Source::file(path), [&](std::string_view t, std::string_view) {
            messages.emplace_back(t);
        });
        EXPECT_FALSE(r.ok);
        // The message is the same for all four paths; only the detail tells the causes apart.
        EXPECT_THAT(
            messages,
            testing::ElementsAre(
                "書式データファイルを開けません。ファイルを見直して下さい。描画を中断します。"));
        EXPECT_EQ(r.fatalDetail, detail);
    }
}

TEST(FormatData, ReadsCp932AndEveryLineEnd) {
    test::TempDir dir;
    // "高さ" in CP932 is 8D 82 82 B3.
    FormatLines lines;
    // 0x8D cannot start a UTF-8 character, so this one label makes the reader take the file as
    // CP932.
    lines.line8 = "5, \"\x8D\x82\x82\xB3\"";
    std::string crlf = lines.text();
    std::string lf, cr;
    for (char c : crlf) {
        if (c == '\r') continue;
        lf += c;
    }
    for (char c : lf) cr += c == '\n' ? '\r' : c;
    // The rest of the file is ASCII or UTF-8; written as CP932 the labels X and Y are too.
    for (const std::string* text : {&crlf, &lf, &cr}) {
        std::string ascii = *text;
        // The labels left in UTF-8 would not be proper CP932 text, so both become a plain `X`. The
        // length to replace is in bytes: `X 軸` has 5, three of them for the last character.
        for (const char* label : {"X 軸", "Y 軸"})
            ascii.replace(ascii.find(label), std::string(label).size(), "X");
        const auto r = readFormat(Source::file(dir.write("cp932.dat", ascii)), {});
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.data.ZLabel, "高さ");
    }
}

TEST(FormatData, SilentReadingAppliesTheSameReplacements) {
    FormatLines lines;
    lines.line1 = "60, 40, 30, 0, 5, 0, 2";
    lines.line2 = "95, 20, 1, 0, 1";
    // Without a callback the checks must still run: FNT 2 becomes 0 and FXD 95 becomes 30, so a
    // silent reading gives the same data as one that reports.
    const auto r = readFormatBytes(lines.text(), Report());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.data.FNT, 0);
    EXPECT_FLOAT_EQ(r.data.FXD, 30);
}

TEST(SlotTitles, NameSlotsOneToFourAndLeaveFiveAndSixEmpty) {
    // The leading blank belongs to the title. Slots without a title give an empty string, not an
    // error.
    EXPECT_EQ(formatTitle(1), " 1st Format Data Error");
    EXPECT_EQ(formatTitle(2), " 2nd Format Data Error");
    EXPECT_EQ(formatTitle(3), " 3rd Format Data Error");
    EXPECT_EQ(formatTitle(4), " 4th Format Data Error");
    EXPECT_EQ(formatTitle(5), "");
    EXPECT_EQ(numericTitle(1), " 1st Graph Data Error");
    EXPECT_EQ(numericTitle(4), " 4th Graph Data Error");
    EXPECT_EQ(numericTitle(6), "");
}

}  // namespace
}  // namespace karvo::model
