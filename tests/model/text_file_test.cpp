// SPDX-License-Identifier: MIT
// The encoding rule and the line-end rule of the input files, and the list reading rules.
#include "model/text_file.h"

#include <gtest/gtest.h>

#include "model/list_reader.h"

namespace karvo::model {
namespace {

TEST(TextFile, DecodesUtf8AsItIsAndElseCp932) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // Bytes that are valid UTF-8 stay as they are, less a byte-order mark; only others are taken
    // as cp932. In the undecodable case 0x85 alone becomes U+FFFD and 0x40 is still read as "@".
    // The overlong pair C0 AF is not UTF-8, so each byte gives one half-width katakana.
    const Case cases[] = {
        {"ascii", "abc", "abc"},
        {"utf-8", "高さ", "高さ"},
        {"utf-8 with byte-order mark",
         "\xEF\xBB\xBF"
         "軸",
         "軸"},
        {"cp932", "\x8D\x82\x82\xB3", "高さ"},
        {"cp932 half-width katakana", "\xB6\xD9\xCC\xDE", "ｶﾙﾌﾞ"},
        {"cp932 with an undecodable byte",
         "a\x85\x40"
         "b",
         "a\xEF\xBF\xBD@b"},
        {"overlong utf-8 is read as cp932", "\xC0\xAF", "ﾀｯ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeText(c.bytes), c.text);
    }
}

// Plain text is checked eight bytes at a time: a character that is or is not UTF-8 is found
// at every place in and across those steps, and at the end.
TEST(TextFile, Utf8IsJudgedAtEveryPlaceInALongText) {
    struct Case {
        const char* name;
        std::string_view bytes;
        bool valid;
    };
    const Case cases[] = {
        {"a 2-byte character", "\xC3\xA9", true},
        {"a 3-byte character", "\xE9\xAB\x98", true},
        {"a 4-byte character", "\xF0\x9F\x98\x80", true},
        {"a byte never in UTF-8", "\xFF", false},
        {"a stray continuation byte", "\x80", false},
        {"an overlong form", "\xC0\xAF", false},
        {"a lead byte without its end", "\xE9\xAB", false},
        {"cp932", "\x8D\x82", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts 0 to 24 cover each offset within three steps of eight: the 3-byte character at 6
        // fills bytes 6 to 8 and so crosses the first boundary. With nothing after it, a cut
        // character meets the end of the text; with 1 or 9 letters after it, a "b" stands where a
        // continuation byte is due.
        for (std::size_t at = 0; at <= 24; ++at) {
            for (const std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{9}}) {
                const std::string text =
                    std::string(at, 'a') + std::string(c.bytes) + std::string(after, 'b');
                EXPECT_EQ(isValidUtf8(text), c.valid)
                    << at << " bytes before, " << after << " after";
            }
        }
    }
    EXPECT_TRUE(isValidUtf8(std::string(1 << 16, 'x')));
}

TEST(TextFile, SplitsAtCrLfLfAndCr) {
    using V = std::vector<std::string>;
    // CR LF is one end, where LF CR below is two with an empty line between. An end after the last
    // line adds no further line, and an empty text has no lines at all.
    EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\r\n\r\nb\r\n"), (V{"a", "", "b"}));
    EXPECT_EQ(splitLines("a\n\rb"), (V{"a", "", "b"}));
    EXPECT_EQ(splitLines(""), V{});
}

TEST(TextFile, ALineEndsAtItsFirstCrOrLfAndTheNextBeginsAfterItsEnd) {
    struct Case {
        const char* text;
        std::size_t from, end, next;
    };
    const Case cases[] = {
        {"ab\r\ncd", 0, 2, 4},  // CR LF is one end
        {"ab\ncd", 0, 2, 3},    // LF
        {"ab\rcd", 0, 2, 3},    // CR alone
        {"ab\n\rcd", 0, 2, 3},  // LF CR is two ends: an empty line between
        {"ab\n\rcd", 3, 3, 4},  // that empty line
        {"ab\r\ncd", 4, 6, 6},  // a last line without an end
        {"ab\r", 0, 2, 3},      // an end at the very end
        {"ab\r\n", 3, 3, 4},    // from inside a CR LF: its LF is a line end of its own
        {"", 0, 0, 0},         {"abc", 3, 3, 3},  // at the end of the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" from " << c.from);
        const LineAt line = lineAt(c.text, c.from);
        EXPECT_EQ(line.end, c.end);
        EXPECT_EQ(line.next, c.next);
    }
}

TEST(ListReader, NumbersAndTheirFieldTypes) {
    struct Case {
        const char* token;
        std::optional<double> number;
    };
    // The whole token must be a decimal number: "1e" and "1.2.3" are refused, not read up to the
    // fault, and so are the nan, inf and hexadecimal forms that strtod takes. Too small a value
    // becomes 0, too large a one is no number.
    const Case cases[] = {
        {"12", 12},     {"-3.5", -3.5}, {"+4", 4},     {".25", 0.25}, {"5.", 5},     {"1e3", 1000},
        {"2E-2", 0.02}, {"", {}},       {"-", {}},     {"1e", {}},    {"nan", {}},   {"inf", {}},
        {"0x10", {}},   {"1,5", {}},    {"1.2.3", {}}, {"1e-400", 0}, {"1e400", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(parseNumber(c.token), c.number);
    }
    EXPECT_EQ(parseInteger("-0.5"), 0);
    EXPECT_EQ(parseInteger("-32768"), -32768);
    // Dropping the fraction would leave 32767, which is accepted range; the fraction counts
    // against the limit.
    EXPECT_EQ(parseInteger("32767.5"), std::nullopt);
    // The largest float is about 3.4028e38, so this value is just beyond it and the next just
    // within.
    EXPECT_EQ(parseSingle("3.5e38"), std::nullopt);
    EXPECT_EQ(parseSingle("3.4e38"), 3.4e38f);
}

TEST(ListReader, TextValuesQuotedOrToTheNextComma) {
    // Each call goes on where the last one stopped. Quotes keep the comma inside "a, b"; unquoted
    // text keeps its inner blanks but not those around it. Past the last value there is nullopt,
    // not an empty text.
    ValueCursor c(R"(  5, "a, b" , plain text here, last)");
    EXPECT_EQ(c.nextToken(), "5");
    EXPECT_EQ(c.nextText(), "a, b");
    EXPECT_EQ(c.nextText(), "plain text here");
    EXPECT_EQ(c.nextText(), "last");
    EXPECT_EQ(c.nextText(), std::nullopt);
    // Here a blank alone ends the number, and the unclosed text runs to the end of the line.
    ValueCursor open(R"(5 "no closing quote)");
    EXPECT_EQ(open.nextToken(), "5");
    EXPECT_EQ(open.nextText(), "no closing quote");
}

}  // namespace
}  // namespace karvo::model
