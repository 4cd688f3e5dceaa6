// The level at which the program's PDF pages are compressed.
//
// Qt's PDF engine, which writes the printer page both to a PDF file and to a print job on its
// way to CUPS, compresses every page stream with zlib's default level. A page of six large
// meshes is tens of megabytes of path text ("591 709 l" per point), and at the default level
// zlib spends more time on it than the drawing and the rest of the engine together. With
// level 4, zlib's fastest level that still looks for a longer match before taking one, the
// benchmark page of six 200 x 200 surfaces takes half the processor time in a file 8 % larger
// (docs/benchmarks.md); the inflated streams, and so the printed pixels, are the same.
//
// Qt offers no setting for this, so the program defines its own deflateInit_, which the
// dynamic linker takes before zlib's for every library in the process, and which changes only
// the default: a caller asking for a level of its own gets that level. Every program, test,
// benchmark and fuzz target that links the surfaces links this file (src/CMakeLists.txt), so
// the tests run the zlib set-up users get, and tests/surface/deflate_level_test.cpp fails
// where it does not take hold (a Qt with a zlib of its own, or a static zlib).
#include <zlib.h>

namespace {

constexpr int kDefaultLevel = 4;
// deflateInit's own window and memory level; zlib.h names the largest but not the default.
constexpr int kWindowBits = MAX_WBITS;
constexpr int kMemLevel = 8;

}  // namespace

extern "C" int deflateInit_(z_streamp strm, int level, const char* version, int streamSize) {
    if (level == Z_DEFAULT_COMPRESSION) level = kDefaultLevel;
    return deflateInit2_(strm, level, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY,
                         version, streamSize);
}
