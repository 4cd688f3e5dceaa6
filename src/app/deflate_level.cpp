// The level at which the program's PDF pages are compressed.
//
// Qt's PDF engine, which writes the printer page both to a PDF file and to a print job on its
// way to CUPS, compresses every page stream with zlib's default level. A page of six large
// meshes is tens of megabytes of path text ("591 709 l" per point), and at the default level
// zlib spends more time on it than the drawing and the rest of the engine together: on the
// benchmark page of six 200 x 200 surfaces, about 1 s of a 1.4 s run. With level 4, zlib's
// fastest level that still looks for a longer match before taking one, the run takes 0.6 s
// and the file is 8% larger. The pixels printed are the same.
//
// Qt offers no setting for this, so the program links its own deflateInit_, which the
// dynamic linker takes before zlib's for every library in the process, and which changes only
// the default: a caller asking for a level of its own gets that level.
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
