// SPDX-License-Identifier: MIT
// The program's CP932 conversion: known Shift-JIS codes both ways, U+FFFD for bytes that cannot
// be decoded, "?" for what cannot be encoded, and a C library without the converter.
#include "japanese/cp932.h"

#include <gtest/gtest.h>

#include <string>

namespace karvo::japanese {
namespace {

// Rows here must survive both directions: the UTF-8 encodes to exactly these bytes and the same
// bytes decode back to it. A character that turns into "?" belongs in the next test, since nothing
// leads back from "?" to it.
TEST(Cp932, EncodesKnownCodes) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp932;
    };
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
        EXPECT_EQ(encodeCp932(c.utf8), c.cp932);
        EXPECT_EQ(decodeCp932(c.cp932), c.utf8);
    }
}

// Only encoding is checked, because "?" stays "?" when decoded. A well-formed character costs one
// mark whatever its length, so the four-byte emoji gives one "?", while malformed input costs one
// mark per byte: C0 AF gives two and ED A0 80 gives three.
TEST(Cp932, ReplacesWhatCannotBeEncodedByOneQuestionMarkEach) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp932;
    };
    // The emoji's literal is split before "b" because a hex escape takes in every hex digit after
    // it; written together, \x80b would be a single escape. "z" is no hex digit and needs no
    // split.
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
        EXPECT_EQ(encodeCp932(c.utf8), c.cp932);
    }
}

// A bad lead byte uses up only itself, so its follower is read afresh: 82 20 gives U+FFFD and a
// space, and 85 40 gives U+FFFD and "@", 0x40 being "@" in ASCII.
TEST(Cp932, DecodesEachBadByteAsOneReplacementCharacter) {
    struct Case {
        const char* name;
        std::string cp932;
        std::string utf8;
    };
    const Case cases[] = {
        {"lead byte with an invalid trail byte, the trail read on its own", "\x82\x20x",
         "\xEF\xBF\xBD x"},
        {"lead byte at the end", "a\x82", "a\xEF\xBF\xBD"},
        {"undefined single bytes", "\x80\xA0\xFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"undefined double-byte code between kanji", "\x8D\x82\x85\x40\x82\xB3",
         "高\xEF\xBF\xBD@さ"},
        {"decoding goes on after a bad byte", "\xFF\x8D\x82\xFF\xB1",
         "\xEF\xBF\xBD高\xEF\xBF\xBDｱ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeCp932(c.cp932), c.utf8);
    }
}

// The code's name is a parameter of the detail functions, which lets the fallback run on a machine
// that has the converter. Without one, pairs are not recognised, so 8D 82 becomes two replacement
// characters, and encoding gives nullopt even for plain ASCII.
TEST(Cp932, WithoutAConverterDecodesAsciiOnlyAndDoesNotEncode) {
    // A C library without the CP932 module: iconv_open fails for a code it does not know.
    const char* missing = "KARVO-NO-SUCH-CODE";
    struct Case {
        const char* name;
        std::string cp932;
        std::string utf8;
    };
    const Case cases[] = {
        {"ASCII kept", "Z axis 0.5", "Z axis 0.5"},
        {"each byte of a kanji replaced", "a\x8D\x82z", "a\xEF\xBF\xBD\xEF\xBF\xBDz"},
        {"half-width katakana replaced", "\xB1", "\xEF\xBF\xBD"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::decodeCp932(c.cp932, missing), c.utf8);
    }
    EXPECT_EQ(detail::encodeCp932("abc", missing), std::nullopt);
    EXPECT_EQ(detail::encodeCp932("abc", "CP932"), "abc");
}

// The limit counts bytes, and the result may stay below it: 96 BE 92 A9 cut at 3 gives two bytes,
// as the third would be half a character. A lone lead byte at the end is dropped even when the
// limit leaves room for it.
TEST(Cp932, PrefixKeepsDoubleByteCharactersWhole) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t maxBytes;
        std::string prefix;
    };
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

// Pieces decode as their whole does, wherever they are cut: a pair split between two pieces
// is one character, a lead byte before a byte that cannot follow it one replacement.
TEST(Cp932, PiecesDecodeAsTheirWhole) {
    const std::string texts[] = {
        "\x93\xFA\x96\x7B\x82\xA0"
        "abc\xB1\xB2",
        "\x93\r\n\x96\x7B\x82",
        "\x80\xA0\xFD\x81\x20\x81\x81\x40",
        "",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::string whole = decodeCp932(text);
        // Both ends are included, so an empty piece comes first once and last once.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            Cp932Decoder decoder;
            std::string out;
            decoder.add(std::string_view(text).substr(0, cut), false, out);
            decoder.add(std::string_view(text).substr(cut), false, out);
            // A lead byte at the end of a piece has to wait for its partner. Only the final call
            // settles it: the second text ends in 82, which becomes a replacement character here.
            decoder.add({}, true, out);
            EXPECT_EQ(out, whole) << cut;
            EXPECT_EQ(decoder.waiting(), 0u);
        }
        Cp932Decoder byByte;
        std::string out;
        // Single bytes split every pair, so a waiting lead byte must outlive the call; the view's
        // character is gone after its turn of the loop.
        for (const char c : text) byByte.add(std::string_view(&c, 1), false, out);
        byByte.add({}, true, out);
        EXPECT_EQ(out, whole);
    }
}

}  // namespace
}  // namespace karvo::japanese
