// SPDX-License-Identifier: MIT
// One zlib stream deflated in pieces on several threads, the same bytes on one thread as on
// many: what the PDF page streams and the PNG's rows are deflated by.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace karvo::surface {

/// The most input before a piece that primes its deflation: zlib's whole window.
inline constexpr std::size_t kPieceWindowBytes = std::size_t{1} << 15;

/// A stretch of a piece's input deflated with one zlib strategy (Z_DEFAULT_STRATEGY, Z_RLE...).
struct DeflateStretch {
    std::size_t size = 0;
    int strategy = 0;
};

/// One piece of a zlib stream, deflated apart from the others into raw deflate blocks: primed
/// with the input just before it as the dictionary, ending on a byte boundary (a sync flush)
/// unless it is the last, whose blocks end the stream. The pieces joined in order between
/// zlibHeader() and zlibTrailer() of their Adler-32s combined are one zlib stream.
struct DeflatePiece {
    const std::uint8_t* window = nullptr;  ///< the input before the piece, at most 32 KiB
    std::size_t windowSize = 0;
    const std::uint8_t* data = nullptr;  ///< the piece's input
    std::size_t size = 0;
    bool last = false;
    /// The piece's stretches in order, their sizes adding up to `size`: where the strategy
    /// changes a deflate block ends. Empty: zlib's default strategy throughout.
    std::vector<DeflateStretch> stretches;
    /// A piece but the last that deflates to more than its stored blocks is written as stored
    /// blocks, which keeps the stream within compressBound and deflateBound, as zlib's are.
    bool storeWhenLonger = false;

    std::vector<std::uint8_t> out;  ///< the deflated bytes, once deflated
    std::uint32_t adler = 1;        ///< Adler-32 of the input, once deflated
    int status = 0;                 ///< Z_OK once deflated, or what failed (Z_MEM_ERROR...)
};

/// Deflates `piece` at zlib level `level` on the calling thread, which keeps its raw stream
/// for its next piece.
void deflatePiece(DeflatePiece& piece, int level);

/// Deflates `pieces` at `level` on the calling thread and up to `most` of the process's helper
/// threads (threads/crew.h); fewer threads make the same bytes.
void deflatePieces(std::span<DeflatePiece> pieces, int level, unsigned most);

/// The two bytes zlib begins a stream of a 32 KiB window with at `level`.
[[nodiscard]] std::array<std::uint8_t, 2> zlibHeader(int level);

/// The four bytes that end a zlib stream of the input whose Adler-32 is `adler`.
[[nodiscard]] std::array<std::uint8_t, 4> zlibTrailer(std::uint32_t adler);

}  // namespace karvo::surface
