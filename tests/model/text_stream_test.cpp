// SPDX-License-Identifier: MIT
// The text of an input a block at a time: the same text as decodeText of the whole input for
// every block size, the encoding decided only by a byte that needs it, and the size bounds.
#include "model/text_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "japanese/cp932.h"
#include "model/text_file.h"

namespace karvo::model {
namespace {

std::string streamed(const Source& source, std::size_t block, TextStream* keep = nullptr) {
    TextStream own(source, block);
    TextStream& stream = keep ? *keep : own;
    std::string all, piece;
    while (stream.next(piece)) {
        EXPECT_FALSE(piece.empty());
        all += piece;
    }
    EXPECT_TRUE(piece.empty());
    return all;
}

struct Case {
    const char* name;
    std::string bytes;
};

const Case kCases[] = {
    {"empty", ""},
    {"ASCII with every line end", "abc\r\ndef\rghi\njkl"},
    {"UTF-8", "日本語\r\nかな abc\r\n"},
    {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF日本語\r\n"},
    {"a byte-order mark only", "\xEF\xBB\xBF"},
    {"a byte-order mark of a CP932 file", "\xEF\xBB\xBF\x93\xFA\x96\x7B"},
    {"UTF-8 up to a bad byte at the end",
     std::string("日本語\r\n") + std::string(300, 'a') + "\xFF"},
    {"ASCII, then CP932", std::string(500, 'a') + "\x93\xFA\x96\x7B\r\n\x82\xA0"},
    {"CP932 pairs and half-width kana", "\x93\xFA\x96\x7B\xB1\xB2\xB3\x82\xA0\x82\xA2\r\n"},
    {"CP932 ending in a lead byte", "\x93\xFA\x96\x7B\x82"},
    {"a CP932 lead byte before a line end", "\x93\r\n\x96\x7B\x82\n"},
    {"bytes CP932 cannot decode", "\x80\xA0\xFD\xFE\xFF\x81\x20"},
    {"a UTF-8 character cut by the end", "abc\xE6\x97"},
};

TEST(TextStream, TheTextOfDecodeTextForEveryBlockSize) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string expected = decodeText(c.bytes);
        for (const std::size_t block : {1, 2, 3, 5, 7, 64, 1 << 16}) {
            SCOPED_TRACE(block);
            const Source source = Source::bytes(c.bytes);
            TextStream kept(source, block);
            EXPECT_EQ(streamed(source, block, &kept), expected);
            EXPECT_EQ(kept.handedOut(), expected.size());
            const TextStream::Bounds bounds = kept.sizeBounds();
            EXPECT_EQ(bounds.low, expected.size());
            EXPECT_EQ(bounds.high, expected.size());
        }
    }
}

// Before the input is read to its end, its text's size lies within the bounds; exactSize
// finds it, however far the input was read.
TEST(TextStream, SizeBoundsHoldTheTextsSizeAndExactSizeFindsIt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string expected = decodeText(c.bytes);
        for (std::size_t blocks = 0; blocks < 4; ++blocks) {
            const Source source = Source::bytes(c.bytes);
            TextStream stream(source, 4);
            stream.open();
            std::string piece;
            for (std::size_t k = 0; k < blocks; ++k) static_cast<void>(stream.next(piece));
            const TextStream::Bounds bounds = stream.sizeBounds();
            EXPECT_LE(bounds.low, expected.size()) << blocks;
            EXPECT_GE(bounds.high, expected.size()) << blocks;
            EXPECT_EQ(stream.exactSize(), expected.size()) << blocks;
            // The reading goes on as before.
            std::string rest;
            while (stream.next(piece)) rest += piece;
            EXPECT_EQ(stream.handedOut(), expected.size());
        }
    }
}

// Text of ASCII bytes only is the same in both encodings: the input is read once, however
// long. The first other byte decides from the whole input, read once more.
TEST(TextStream, TheEncodingIsDecidedOnlyByAByteThatNeedsIt) {
    const Source ascii = Source::bytes(std::string(100'000, 'a') + "\r\n");
    TextStream plain(ascii, 4096);
    EXPECT_EQ(streamed(ascii, 4096, &plain).size(), 100'002u);
    EXPECT_EQ(plain.openings(), 1);

    // A UTF-8 character early and a bad byte late: the early character is CP932's.
    const std::string bytes = "\xC3\xA9" + std::string(100'000, 'a') + "\xFF";
    const Source late = Source::bytes(bytes);
    TextStream stream(late, 4096);
    std::string first;
    ASSERT_TRUE(stream.next(first));
    EXPECT_EQ(first.substr(0, 6), japanese::decodeCp932("\xC3\xA9"));
    EXPECT_EQ(stream.openings(), 2);
}

TEST(TextStream, AnInputThatCannotBeOpenedThrowsItsReason) {
    const Source none = Source::file("/nonexistent/karvo/comment.txt");
    TextStream stream(none);
    try {
        stream.open();
        ADD_FAILURE() << "opened";
    } catch (const TextReadError& e) {
        EXPECT_EQ(e.error, FileError::NotFound);
    }
    const Source device = Source::file("/dev/zero");
    TextStream zero(device);
    std::string text;
    EXPECT_THROW(static_cast<void>(zero.next(text)), TextReadError);
}

}  // namespace
}  // namespace karvo::model
