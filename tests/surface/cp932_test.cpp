// The CP932 conversion of the metafile's text: known Shift-JIS codes both ways, and "?" for
// what cannot be converted.
#include "surface/cp932.h"

#include <gtest/gtest.h>

#include <string>

namespace karvo::surface {
namespace {

// The same row is checked in both directions, so only text that survives the round trip belongs
// here. A character that toCp932 replaces by "?" cannot come back and has its place in the next
// test.
TEST(Cp932, EncodesKnownCodes) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp932;
    };
    // The expected bytes are escapes, so they do not depend on how this source is encoded. The
    // face name mixes widths: its space is the single byte 0x20 between two-byte letters.
    const Case cases[] = {
        {"empty", "", ""},
        {"ASCII", "Z axis 0.5", "Z axis 0.5"},
        {"face name", "ＭＳ Ｐ明朝", "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9"},
        {"kanji and kana", "高さ", "\x8D\x82\x82\xB3"},
        {"half-width katakana", "ｱｲ", "\xB1\xB2"},
        {"NEC special character of CP932", "①", "\x87\x40"},
        {"fullwidth tilde as Windows maps it", "～", "\x81\x60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toCp932(c.utf8), c.cp932);
        EXPECT_EQ(fromCp932(c.cp932), c.utf8);
    }
}

TEST(Cp932, ReplacesWhatCannotBeEncodedByOneQuestionMarkEach) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp932;
    };
    // A well-formed character costs one "?" whatever its length, while malformed bytes are
    // replaced one by one: C0 AF gives two, ED A0 80 three. The emoji's literal is split because a
    // "b" right after \x80 would be read as another hex digit.
    const Case cases[] = {
        {"euro sign", "a€b", "a?b"},
        {"emoji of four bytes",
         "a\xF0\x9F\x98\x80"
         "b",
         "a?b"},
        {"two unmappable in a row around kanji", "€高€", "?\x8D\x82?"},
        {"stray continuation byte", "a\x80z", "a?z"},
        {"invalid byte", "a\xFFz", "a?z"},
        {"overlong slash", "a\xC0\xAFz", "a??z"},
        {"encoded surrogate", "a\xED\xA0\x80z", "a???z"},
        {"sequence cut off at the end", "a\xE9\xAB", "a??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toCp932(c.utf8), c.cp932);
    }
}

TEST(Cp932, DecodesInvalidBytesAsQuestionMarks) {
    struct Case {
        const char* name;
        std::string cp932;
        std::string utf8;
    };
    // Only the lead byte is lost when its trail byte is invalid: after 0x82 decoding resumes at
    // 0x20, which gives "? x" and not "?x".
    const Case cases[] = {
        {"lead byte with an invalid trail byte", "\x82\x20x", "? x"},
        {"lead byte at the end", "a\x82", "a?"},
        {"undefined single bytes", "\x80\xA0\xFD", "???"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fromCp932(c.cp932), c.utf8);
    }
}

TEST(Cp932, PrefixKeepsDoubleByteCharactersWhole) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t maxBytes;
        std::string prefix;
    };
    // The limit counts bytes, not characters. With 3 bytes of 96 BE 92 A9 the third would be a
    // lead byte alone, so the prefix stops at 2. A lone lead byte at the end is dropped even when
    // the limit leaves room for it.
    const Case cases[] = {
        {"short enough", "ab", 5, "ab"},
        {"ASCII cut", "abc", 2, "ab"},
        {"cut inside a kanji", "\x96\xBE\x92\xA9", 3, "\x96\xBE"},
        {"cut after a kanji", "\x96\xBE\x92\xA9", 2, "\x96\xBE"},
        {"half-width katakana is one byte", "\xB1\x96\xBE", 2, "\xB1"},
        {"lead byte without its trail byte", "a\x96", 5, "a"},
        {"nothing fits", "\x96\xBE", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp932Prefix(c.bytes, c.maxBytes), c.prefix);
    }
}

}  // namespace
}  // namespace karvo::surface
