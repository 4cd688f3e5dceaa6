// SPDX-License-Identifier: MIT
// The deflation in pieces: each thread keeps one raw deflate stream, reset for every piece it
// deflates, and sets the level and the strategies the piece asks for.
//
// A reset stream set to a level and a strategy deflates as a new stream of those would: zlib
// takes new parameters before the first input without writing anything. So a thread's stream
// may serve pieces of any level, and one piece deflates to the same bytes on any thread.
#include "deflate/deflate_pieces.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "deflate/zlib_itself.h"
#include "threads/crew.h"

namespace karvo::surface {
namespace {

// deflateInit's own window and memory level; zlib.h names the largest but not the default.
constexpr int kWindowBits = MAX_WBITS;
constexpr int kMemLevel = 8;
constexpr std::size_t kStoredBlockMost = 65535;
static_assert(kPieceWindowBytes == std::size_t{1} << kWindowBits);

std::size_t storedSize(std::size_t size) {
    const std::size_t blocks =
        std::max<std::size_t>(1, (size + kStoredBlockMost - 1) / kStoredBlockMost);
    return size + 5 * blocks;
}

// `piece` as stored blocks, not final, from a byte boundary to a byte boundary.
void store(DeflatePiece& piece) {
    piece.out.resize(storedSize(piece.size));
    std::uint8_t* out = piece.out.data();
    std::size_t at = 0, done = 0;
    do {
        const std::size_t n = std::min(kStoredBlockMost, piece.size - done);
        out[at++] = 0;  // BFINAL 0, BTYPE 00, then the bits up to the byte's end
        out[at++] = static_cast<std::uint8_t>(n & 0xFF);
        out[at++] = static_cast<std::uint8_t>(n >> 8);
        out[at++] = static_cast<std::uint8_t>(~n & 0xFF);
        out[at++] = static_cast<std::uint8_t>((~n >> 8) & 0xFF);
        if (n > 0) std::memcpy(out + at, piece.data + done, n);
        at += n;
        done += n;
    } while (done < piece.size);
}

// A raw deflate stream of one thread.
class PieceDeflater {
  public:
    PieceDeflater() = default;
    ~PieceDeflater() {
        if (m_ready) zlib().deflateEnd(&m_z);
    }
    PieceDeflater(const PieceDeflater&) = delete;
    PieceDeflater& operator=(const PieceDeflater&) = delete;

    int deflate(DeflatePiece& piece, int level) {
        if (!start(level)) return Z_MEM_ERROR;
        if (zlib().deflateReset(&m_z) != Z_OK) return Z_STREAM_ERROR;
        const DeflateStretch whole{piece.size, Z_DEFAULT_STRATEGY};
        const std::span<const DeflateStretch> stretches =
            piece.stretches.empty() ? std::span<const DeflateStretch>(&whole, 1)
                                    : std::span<const DeflateStretch>(piece.stretches);
        // Before any input, so that nothing is written: as a new stream of these.
        if (!set(level, stretches.front().strategy)) return Z_STREAM_ERROR;
        if (piece.windowSize > 0 &&
            zlib().deflateSetDictionary(&m_z, piece.window, static_cast<uInt>(piece.windowSize)) !=
                Z_OK)
            return Z_STREAM_ERROR;
        // Deflated into the thread's room, kept for its next piece and never cleared: only the
        // bytes written are copied out. Room for the whole deflation, the blocks its strategies
        // end and the sync flush's empty block; more when that is not enough.
        std::vector<std::uint8_t>& out = m_room;
        const std::size_t wanted = std::max<std::size_t>(
            deflateBound(&m_z, piece.size) + 64 + 8 * stretches.size(), storedSize(piece.size));
        if (out.size() < wanted) out = std::vector<std::uint8_t>(wanted);
        std::size_t used = 0;
        const auto room = [&] {
            if (used == out.size()) out.resize(out.size() * 2);
            m_z.next_out = out.data() + used;
            m_z.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - used, 1u << 30));
        };
        const auto took = [&] { used = static_cast<std::size_t>(m_z.next_out - out.data()); };
        std::size_t at = 0;
        for (const DeflateStretch& stretch : stretches) {
            while (stretch.strategy != m_strategy) {
                room();
                const int status = zlib().deflateParams(&m_z, level, stretch.strategy);
                took();
                if (status == Z_OK)
                    m_strategy = stretch.strategy;
                else if (status != Z_BUF_ERROR)
                    return Z_STREAM_ERROR;
            }
            m_z.next_in = const_cast<Bytef*>(piece.data + at);
            m_z.avail_in = static_cast<uInt>(stretch.size);
            at += stretch.size;
            while (m_z.avail_in > 0) {
                room();
                if (zlib().deflate(&m_z, Z_NO_FLUSH) == Z_STREAM_ERROR) return Z_STREAM_ERROR;
                took();
            }
        }
        if (at != piece.size) return Z_STREAM_ERROR;
        const int flush = piece.last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            room();
            const int status = zlib().deflate(&m_z, flush);
            took();
            if (status == Z_STREAM_ERROR) return Z_STREAM_ERROR;
            if (piece.last ? status == Z_STREAM_END : m_z.avail_out > 0) break;
        }
        // Only what is written is kept until it is: a page at 1200 dpi has megabytes of input
        // in flight, deflated to a small part of that.
        if (piece.storeWhenLonger && !piece.last && used > storedSize(piece.size))
            store(piece);
        else
            piece.out.assign(out.data(), out.data() + used);
        piece.adler = static_cast<std::uint32_t>(adler32_z(1, piece.data, piece.size));
        return Z_OK;
    }

  private:
    // A thread keeps its stream: one that could not start (no memory) tries again.
    bool start(int level) {
        if (m_ready) return true;
        m_z = z_stream{};
        m_ready = deflateInit2(&m_z, level, Z_DEFLATED, -kWindowBits, kMemLevel,
                               Z_DEFAULT_STRATEGY) == Z_OK;
        m_level = level;
        m_strategy = Z_DEFAULT_STRATEGY;
        return m_ready;
    }

    // The level and the first strategy of a piece, on the stream just reset.
    bool set(int level, int strategy) {
        if (level == m_level && strategy == m_strategy) return true;
        if (zlib().deflateParams(&m_z, level, strategy) != Z_OK) return false;
        m_level = level;
        m_strategy = strategy;
        return true;
    }

    z_stream m_z{};
    std::vector<std::uint8_t> m_room;
    bool m_ready = false;
    int m_level = 0;
    int m_strategy = Z_DEFAULT_STRATEGY;
};

}  // namespace

void deflatePiece(DeflatePiece& piece, int level) {
    thread_local PieceDeflater deflater;
    try {
        piece.status = deflater.deflate(piece, level);
    } catch (const std::bad_alloc&) {
        piece.status = Z_MEM_ERROR;
    }
    if (piece.status != Z_OK) piece.out = {};
}

void deflatePieces(std::span<DeflatePiece> pieces, int level, unsigned most) {
    threads::forEachTask(pieces.size(), most,
                         [&](std::size_t i) { deflatePiece(pieces[i], level); });
}

std::array<std::uint8_t, 2> zlibHeader(int level) {
    // zlib's FLEVEL: the fastest, the fast, the default and the best levels.
    const unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned header = (0x78u << 8) | (levelFlags << 6);
    header += (31 - header % 31) % 31;
    return {static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header & 0xFF)};
}

std::array<std::uint8_t, 4> zlibTrailer(std::uint32_t adler) {
    return {static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
            static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
}

}  // namespace karvo::surface
