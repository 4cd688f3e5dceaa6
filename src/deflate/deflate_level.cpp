// SPDX-License-Identifier: MIT
// zlib's defaults for the program: the level of a stream that asks for none, and such a stream
// deflated in pieces on several threads when it is long.
//
// Qt's PDF engine, which writes the printer page both to a PDF file and to a print job on its
// way to CUPS, compresses every page stream with zlib's default level. A page of six large
// meshes is tens of megabytes of path text ("591 709 l" per point), and at the default level
// zlib spends more time on it than the drawing and the rest of the engine together. With
// level 4, zlib's fastest level that still looks for a longer match before taking one, the
// benchmark page of six 200 x 200 surfaces takes half the processor time in a file 8 % larger
// (docs/benchmarks.md); the inflated streams, and so the printed pixels, are the same.
//
// Even at level 4 the page's deflation is a third of the run, on one thread after the drawing.
// So a stream started at the default level is deflated in pieces of kDeflatePieceBytes, as
// many at once as the process has cores (deflate_pieces.h, the PNG's deflater too, on the
// helpers of threads/crew.h: at most 8 threads): each piece is a raw deflation at level 4
// primed with the 32 KiB before it, ending on a byte boundary, and the pieces joined under one
// zlib header and the Adler-32 of the whole are one zlib stream. The piece size is fixed, so
// the file is the same whatever the machine; a stream of at most one piece is zlib's own at
// level 4. A non-final piece that deflates to more than its stored blocks is written as stored
// blocks, which keeps every stream within compressBound and deflateBound, as zlib's are.
//
// Qt offers no setting for this, so the program defines its own deflateInit_, deflate and the
// calls that act on a stream, which the dynamic linker takes before zlib's for every library in
// the process, and which hand everything else to zlib (dlsym's next definition): a caller asking
// for a level of its own gets zlib itself. Every program, test, benchmark and fuzz target that
// links the surfaces links this file (src/CMakeLists.txt), so the tests run the zlib set-up
// users get, and tests/deflate/deflate_level_test.cpp fails where it does not take hold (a Qt
// with a zlib of its own, or a static zlib).
//
// A stream in pieces takes Z_NO_FLUSH and Z_FINISH. Before it has taken input, any other call
// on it (another flush, a dictionary, new parameters, a copy...) makes it zlib's own again;
// once it has, those calls return Z_STREAM_ERROR: Qt's PDF engine and qCompress make none.
#include "deflate/deflate_level.h"

#include <dlfcn.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "deflate/deflate_pieces.h"
#include "deflate/zlib_itself.h"
#include "surface/fast_paths.h"
#include "threads/cores.h"

namespace karvo::surface {
namespace {

template <typename F>
void nextDefinition(F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

const ZlibCalls& zlib() {
    static const ZlibCalls calls = [] {
        ZlibCalls c{};
        nextDefinition(c.deflate, "deflate");
        nextDefinition(c.deflateEnd, "deflateEnd");
        nextDefinition(c.deflateReset, "deflateReset");
        nextDefinition(c.deflateSetDictionary, "deflateSetDictionary");
        nextDefinition(c.deflateGetDictionary, "deflateGetDictionary");
        nextDefinition(c.deflateCopy, "deflateCopy");
        nextDefinition(c.deflateParams, "deflateParams");
        nextDefinition(c.deflateTune, "deflateTune");
        nextDefinition(c.deflatePending, "deflatePending");
        nextDefinition(c.deflatePrime, "deflatePrime");
        return c;
    }();
    return calls;
}

namespace {

// deflateInit's own window and memory level; zlib.h names the largest but not the default.
constexpr int kWindowBits = MAX_WBITS;
constexpr int kMemLevel = 8;
constexpr std::size_t kWindowBytes = kPieceWindowBytes;
static_assert(kDeflatePieceBytes >= kWindowBytes, "a piece holds the window of the next");

DeflatePiece makePiece(const Bytef* window, std::size_t windowSize, const Bytef* data,
                       std::size_t size, bool last) {
    DeflatePiece p;
    p.window = window;
    p.windowSize = windowSize;
    p.data = data;
    p.size = size;
    p.last = last;
    p.storeWhenLonger = true;
    return p;
}

// A stream started at the default level, deflated in pieces.
struct PieceStream {
    const void* zlibState = nullptr;  // the zlib stream's own state, which stays unused
    bool started = false;             // input taken: the stream is this one's to its end
    bool finished = false;
    bool failed = false;
    // Up to 32 KiB of input before the current piece, then the piece's bytes taken so far.
    std::vector<Bytef> kept;
    std::size_t keptWindow = 0;
    uLong adler = 1;  // of the pieces deflated
    std::vector<Bytef> out;
    std::size_t given = 0;

    [[nodiscard]] bool owes() const { return given < out.size(); }

    void append(const Bytef* bytes, std::size_t n) { out.insert(out.end(), bytes, bytes + n); }

    // Gives `strm` what fits of the deflated bytes; true when it gave any.
    bool give(z_streamp strm) {
        const std::size_t n = std::min<std::size_t>(strm->avail_out, out.size() - given);
        if (n == 0) return false;
        std::memcpy(strm->next_out, out.data() + given, n);
        strm->next_out += n;
        strm->avail_out -= static_cast<uInt>(n);
        strm->total_out += n;
        given += n;
        if (given == out.size()) {
            out.clear();
            given = 0;
        }
        return true;
    }

    void start() {
        if (started) return;
        started = true;
        const auto header = zlibHeader(kDeflateDefaultLevel);
        append(header.data(), header.size());
    }

    // Takes `strm`'s input; deflates every piece known whole, and with `finish` the last.
    int take(z_streamp strm, bool finish) {
        start();
        const Bytef* in = strm->next_in;
        const std::size_t n = strm->avail_in;
        std::vector<DeflatePiece> pieces;
        std::size_t at = 0;
        // The kept piece first: filled from the input, it is whole when input follows it.
        const std::size_t keptPiece = kept.size() - keptWindow;
        const std::size_t fill = std::min(n, kDeflatePieceBytes - keptPiece);
        kept.insert(kept.end(), in, in + fill);
        at = fill;
        std::vector<Bytef> nextKept;
        std::size_t nextWindow = 0;
        const bool keptWhole = at < n;
        if (keptWhole) {
            pieces.push_back(makePiece(kept.data(), keptWindow, kept.data() + keptWindow,
                                       kDeflatePieceBytes, false));
            while (n - at > kDeflatePieceBytes) {
                const Bytef* window = at >= kWindowBytes ? in + at - kWindowBytes
                                                         : kept.data() + kept.size() - kWindowBytes;
                pieces.push_back(
                    makePiece(window, kWindowBytes, in + at, kDeflatePieceBytes, false));
                at += kDeflatePieceBytes;
            }
            // What stays: the window before the rest of the input, and that rest.
            const Bytef* window = at >= kWindowBytes ? in + at - kWindowBytes
                                                     : kept.data() + kept.size() - kWindowBytes;
            nextKept.reserve(kWindowBytes + kDeflatePieceBytes);
            nextKept.assign(window, window + kWindowBytes);
            nextWindow = kWindowBytes;
            nextKept.insert(nextKept.end(), in + at, in + n);
        }
        if (finish) {
            const std::vector<Bytef>& rest = keptWhole ? nextKept : kept;
            const std::size_t window = keptWhole ? nextWindow : keptWindow;
            pieces.push_back(
                makePiece(rest.data(), window, rest.data() + window, rest.size() - window, true));
        }
        deflatePieces(pieces, kDeflateDefaultLevel, threads::kPdfDeflaters);
        give(strm);
        for (DeflatePiece& piece : pieces) {
            if (piece.status != Z_OK) return piece.status;
            // Straight to the caller's room while it lasts and nothing is owed before.
            const std::size_t size = piece.out.size();
            if (!owes() && size <= strm->avail_out) {
                if (size > 0) std::memcpy(strm->next_out, piece.out.data(), size);
                strm->next_out += size;
                strm->avail_out -= static_cast<uInt>(size);
                strm->total_out += size;
            } else {
                append(piece.out.data(), size);
            }
            piece.out = {};
            adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.size));
        }
        if (keptWhole) {
            kept.swap(nextKept);
            keptWindow = nextWindow;
        }
        strm->next_in += n;
        strm->avail_in = 0;
        strm->total_in += n;
        const std::size_t held = kept.size() - keptWindow;
        strm->adler =
            adler32_combine(adler, adler32(1, kept.data() + keptWindow, static_cast<uInt>(held)),
                            static_cast<z_off_t>(held));
        if (finish) {
            const auto trailer = zlibTrailer(static_cast<std::uint32_t>(adler));
            append(trailer.data(), trailer.size());
            strm->adler = adler;
            finished = true;
            kept = {};
            keptWindow = 0;
        }
        return Z_OK;
    }

    // zlib's deflate for this stream, Z_NO_FLUSH or Z_FINISH.
    int deflate(z_streamp strm, int flush) {
        if (failed || strm->next_out == nullptr ||
            (strm->avail_in != 0 && strm->next_in == nullptr) || (finished && flush != Z_FINISH))
            return Z_STREAM_ERROR;
        if (strm->avail_out == 0) return Z_BUF_ERROR;
        const bool gave = give(strm);
        if (strm->avail_out == 0) return Z_OK;
        if (!gave && strm->avail_in == 0 && flush != Z_FINISH) return Z_BUF_ERROR;
        if (finished) return strm->avail_in != 0 ? Z_BUF_ERROR : owes() ? Z_OK : Z_STREAM_END;
        if (strm->avail_in != 0 || flush == Z_FINISH) {
            int status = Z_MEM_ERROR;
            try {
                status = take(strm, flush == Z_FINISH);
            } catch (const std::bad_alloc&) {
            }
            if (status != Z_OK) {
                failed = true;
                return status;
            }
            give(strm);
        }
        if (flush == Z_FINISH) return owes() ? Z_OK : Z_STREAM_END;
        return Z_OK;
    }
};

// The streams deflated in pieces, by the address of their z_stream.
class PieceStreams {
  public:
    static PieceStreams& all() {
        static PieceStreams streams;
        return streams;
    }

    void add(z_streamp strm) {
        std::unique_ptr<PieceStream> stream(new (std::nothrow) PieceStream);
        if (!stream) return;  // zlib's own, as it would be without the program
        stream->zlibState = strm->state;
        const std::lock_guard lock(m_mutex);
        try {
            m_streams[strm] = std::move(stream);
        } catch (const std::bad_alloc&) {
        }
        m_count.store(m_streams.size(), std::memory_order_relaxed);
    }

    // `strm`'s stream when it is one deflated in pieces, else nullptr.
    PieceStream* find(z_streamp strm) {
        if (strm == nullptr || m_count.load(std::memory_order_relaxed) == 0) return nullptr;
        const std::lock_guard lock(m_mutex);
        const auto it = m_streams.find(strm);
        if (it == m_streams.end()) return nullptr;
        // A z_stream at the address of one that was never ended is another stream.
        if (it->second->zlibState != strm->state) {
            m_streams.erase(it);
            m_count.store(m_streams.size(), std::memory_order_relaxed);
            return nullptr;
        }
        return it->second.get();
    }

    void remove(z_streamp strm) {
        const std::lock_guard lock(m_mutex);
        m_streams.erase(strm);
        m_count.store(m_streams.size(), std::memory_order_relaxed);
    }

  private:
    std::mutex m_mutex;
    std::unordered_map<z_streamp, std::unique_ptr<PieceStream>> m_streams;
    std::atomic<std::size_t> m_count{0};
};

// For a call that a stream in pieces does not take: before it has taken input the stream goes
// back to zlib, after that the call is refused.
bool refusedInPieces(z_streamp strm) {
    PieceStream* stream = PieceStreams::all().find(strm);
    if (stream == nullptr) return false;
    if (stream->started) return true;
    PieceStreams::all().remove(strm);
    return false;
}

}  // namespace
}  // namespace karvo::surface

using karvo::surface::PieceStreams;
using karvo::surface::refusedInPieces;
using karvo::surface::zlib;

extern "C" int deflateInit_(z_streamp strm, int level, const char* version, int streamSize) {
    // On the general paths every stream is zlib's own, at the level it asked for.
    const bool byDefault = level == Z_DEFAULT_COMPRESSION && karvo::surface::fastPathsOn();
    if (byDefault) level = karvo::surface::kDeflateDefaultLevel;
    const int status =
        deflateInit2_(strm, level, Z_DEFLATED, karvo::surface::kWindowBits,
                      karvo::surface::kMemLevel, Z_DEFAULT_STRATEGY, version, streamSize);
    if (status == Z_OK && byDefault) PieceStreams::all().add(strm);
    return status;
}

extern "C" int deflate(z_streamp strm, int flush) {
    if (auto* stream = PieceStreams::all().find(strm)) {
        if (flush == Z_NO_FLUSH || flush == Z_FINISH) return stream->deflate(strm, flush);
        if (refusedInPieces(strm)) return Z_STREAM_ERROR;
    }
    return zlib().deflate != nullptr ? zlib().deflate(strm, flush) : Z_STREAM_ERROR;
}

extern "C" int deflateEnd(z_streamp strm) {
    int status = Z_OK;
    if (auto* stream = PieceStreams::all().find(strm)) {
        // zlib's answer for a stream ended before all its output was taken.
        if (stream->started && (!stream->finished || stream->owes())) status = Z_DATA_ERROR;
        PieceStreams::all().remove(strm);
    }
    if (zlib().deflateEnd == nullptr) return Z_STREAM_ERROR;
    const int ended = zlib().deflateEnd(strm);
    return ended == Z_OK ? status : ended;
}

extern "C" int deflateReset(z_streamp strm) {
    if (zlib().deflateReset == nullptr) return Z_STREAM_ERROR;
    auto* stream = PieceStreams::all().find(strm);
    const int status = zlib().deflateReset(strm);
    if (stream != nullptr && status == Z_OK) {
        const void* state = stream->zlibState;
        *stream = karvo::surface::PieceStream{};
        stream->zlibState = state;
    }
    return status;
}

extern "C" int deflateSetDictionary(z_streamp strm, const Bytef* dictionary, uInt length) {
    if (refusedInPieces(strm) || zlib().deflateSetDictionary == nullptr) return Z_STREAM_ERROR;
    return zlib().deflateSetDictionary(strm, dictionary, length);
}

extern "C" int deflateGetDictionary(z_streamp strm, Bytef* dictionary, uInt* length) {
    if (refusedInPieces(strm) || zlib().deflateGetDictionary == nullptr) return Z_STREAM_ERROR;
    return zlib().deflateGetDictionary(strm, dictionary, length);
}

extern "C" int deflateCopy(z_streamp dest, z_streamp source) {
    if (refusedInPieces(source) || zlib().deflateCopy == nullptr) return Z_STREAM_ERROR;
    return zlib().deflateCopy(dest, source);
}

extern "C" int deflateParams(z_streamp strm, int level, int strategy) {
    if (refusedInPieces(strm) || zlib().deflateParams == nullptr) return Z_STREAM_ERROR;
    return zlib().deflateParams(strm, level, strategy);
}

extern "C" int deflateTune(z_streamp strm, int goodLength, int maxLazy, int niceLength,
                           int maxChain) {
    if (refusedInPieces(strm) || zlib().deflateTune == nullptr) return Z_STREAM_ERROR;
    return zlib().deflateTune(strm, goodLength, maxLazy, niceLength, maxChain);
}

extern "C" int deflatePending(z_streamp strm, unsigned* pending, int* bits) {
    if (refusedInPieces(strm) || zlib().deflatePending == nullptr) return Z_STREAM_ERROR;
    return zlib().deflatePending(strm, pending, bits);
}

extern "C" int deflatePrime(z_streamp strm, int bits, int value) {
    if (refusedInPieces(strm) || zlib().deflatePrime == nullptr) return Z_STREAM_ERROR;
    return zlib().deflatePrime(strm, bits, value);
}
