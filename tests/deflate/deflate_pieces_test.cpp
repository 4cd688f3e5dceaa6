// SPDX-License-Identifier: MIT
// The deflation in pieces shared by the PDF streams and the PNG: a piece is the bytes a new raw
// zlib stream makes of it, whatever the thread's stream deflated before, and pieces joined are
// one zlib stream of their input.
#include "deflate/deflate_pieces.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace karvo::surface {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Rows much as a page picture has them: runs of white, and lines of slowly moving numbers.
Bytes pageLike(std::size_t size) {
    Bytes bytes;
    for (int i = 0; bytes.size() < size; ++i) {
        if (i % 5 < 2) {
            bytes.insert(bytes.end(), 3001, i % 10 == 0 ? 0xFF : 0x00);
        } else {
            const std::string line =
                std::to_string(500 + i % 997) + " " + std::to_string(700 + (i * 7) % 1009) + " l\n";
            for (int k = 0; k < 60; ++k) bytes.insert(bytes.end(), line.begin(), line.end());
        }
    }
    bytes.resize(size);
    return bytes;
}

Bytes noise(std::size_t size) {
    std::mt19937 random(99);
    Bytes bytes(size);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random() & 0xFF);
    return bytes;
}

// What a new raw zlib stream makes of `piece` at `level`: the reference the shared deflater
// must match byte for byte.
Bytes freshStream(const DeflatePiece& piece, int level) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    if (piece.windowSize > 0) {
        EXPECT_EQ(deflateSetDictionary(&z, piece.window, static_cast<uInt>(piece.windowSize)),
                  Z_OK);
    }
    Bytes out(deflateBound(&z, piece.size) * 2 + 1024);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    std::vector<DeflateStretch> stretches = piece.stretches;
    if (stretches.empty()) stretches.push_back({piece.size, Z_DEFAULT_STRATEGY});
    std::size_t at = 0;
    for (const DeflateStretch& stretch : stretches) {
        EXPECT_EQ(deflateParams(&z, level, stretch.strategy), Z_OK);
        z.next_in = const_cast<Bytef*>(piece.data + at);
        z.avail_in = static_cast<uInt>(stretch.size);
        EXPECT_EQ(deflate(&z, Z_NO_FLUSH), Z_OK);
        EXPECT_EQ(z.avail_in, 0u);
        at += stretch.size;
    }
    EXPECT_EQ(deflate(&z, piece.last ? Z_FINISH : Z_SYNC_FLUSH), piece.last ? Z_STREAM_END : Z_OK);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// `input` inflated as a zlib stream, Adler-32 checked; empty when it is not one.
Bytes inflated(const Bytes& stream, std::size_t size) {
    Bytes out(size + 1);
    uLongf length = out.size();
    if (uncompress(out.data(), &length, stream.data(), stream.size()) != Z_OK) return {};
    out.resize(length);
    return out;
}

TEST(DeflatePieces, APieceIsWhatANewStreamMakesOfItWhateverTheThreadDeflatedBefore) {
    const Bytes input = pageLike(300000);
    struct Case {
        const char* name;
        int level;
        std::size_t window;
        std::size_t size;
        bool last;
        std::vector<DeflateStretch> stretches;
    };
    // In this order on one thread, so that each piece finds the stream left at another level
    // and strategy by the one before.
    const Case cases[] = {
        {"level 9, run-length throughout", 9, 0, 100000, false, {{100000, Z_RLE}}},
        {"level 4, default, primed", 4, kPieceWindowBytes, 120000, false, {}},
        {"level 1, strategies changing",
         1,
         1000,
         90003,
         true,
         {{30001, Z_RLE}, {30001, Z_DEFAULT_STRATEGY}, {30001, Z_RLE}}},
        {"level 6, starting run-length, last",
         6,
         kPieceWindowBytes,
         150000,
         true,
         {{50000, Z_RLE}, {100000, Z_DEFAULT_STRATEGY}}},
        {"level 0", 0, 500, 70000, false, {}},
        {"level 4 again after level 0", 4, kPieceWindowBytes, 64000, false, {{64000, Z_RLE}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeflatePiece piece;
        piece.window = input.data() + 40000 - c.window;
        piece.windowSize = c.window;
        piece.data = input.data() + 40000;
        piece.size = c.size;
        piece.last = c.last;
        piece.stretches = c.stretches;
        deflatePiece(piece, c.level);
        ASSERT_EQ(piece.status, Z_OK);
        EXPECT_EQ(piece.out, freshStream(piece, c.level));
        EXPECT_EQ(piece.adler, adler32_z(1, piece.data, piece.size));
    }
}

TEST(DeflatePieces, PiecesJoinedAreOneZlibStreamTheSameOnOneThreadAndOnMany) {
    struct Case {
        const char* name;
        Bytes input;
        bool storeWhenLonger;
    };
    const Case cases[] = {{"page-like", pageLike(900001), false},
                          {"noise, stored where longer", noise(500000), true},
                          {"noise, deflated however long", noise(500000), false}};
    constexpr std::size_t kSize = 128 * 1024;
    constexpr int kLevel = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces = [&] {
            std::vector<DeflatePiece> made;
            for (std::size_t at = 0; at < c.input.size(); at += kSize) {
                DeflatePiece& p = made.emplace_back();
                p.windowSize = std::min(at, kPieceWindowBytes);
                p.window = c.input.data() + at - p.windowSize;
                p.data = c.input.data() + at;
                p.size = std::min(kSize, c.input.size() - at);
                p.last = at + p.size == c.input.size();
                p.storeWhenLonger = c.storeWhenLonger;
            }
            return made;
        };
        const auto joined = [&](std::vector<DeflatePiece>& made) {
            const auto header = zlibHeader(kLevel);
            Bytes stream(header.begin(), header.end());
            uLong adler = 1;
            for (const DeflatePiece& p : made) {
                EXPECT_EQ(p.status, Z_OK);
                if (c.storeWhenLonger && !p.last) {
                    EXPECT_LE(p.out.size(), p.size + 5 * (p.size / 65535 + 1));
                }
                stream.insert(stream.end(), p.out.begin(), p.out.end());
                adler = adler32_combine(adler, p.adler, static_cast<z_off_t>(p.size));
            }
            const auto trailer = zlibTrailer(static_cast<std::uint32_t>(adler));
            stream.insert(stream.end(), trailer.begin(), trailer.end());
            return stream;
        };
        std::vector<DeflatePiece> one = pieces(), many = pieces();
        // One thread in its own, as a helper is: its stream is new.
        std::thread([&] { deflatePieces(one, kLevel, 0); }).join();
        deflatePieces(many, kLevel, 7);
        const Bytes stream = joined(one);
        EXPECT_EQ(stream, joined(many));
        EXPECT_EQ(inflated(stream, c.input.size()), c.input);
    }
}

TEST(DeflatePieces, TheHeaderIsZlibsForTheLevel) {
    for (int level = 0; level <= 9; ++level) {
        SCOPED_TRACE(level);
        z_stream z{};
        ASSERT_EQ(deflateInit2(&z, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
        std::uint8_t out[64];
        z.next_out = out;
        z.avail_out = sizeof out;
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        deflateEnd(&z);
        const auto header = zlibHeader(level);
        EXPECT_EQ(header[0], out[0]);
        EXPECT_EQ(header[1], out[1]);
    }
}

}  // namespace
}  // namespace karvo::surface
