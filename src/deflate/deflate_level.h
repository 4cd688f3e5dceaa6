// SPDX-License-Identifier: MIT
// zlib as the program sets it up for every stream that asks for no level of its own (Qt's PDF
// pages among them): level 4, and a stream longer than one piece deflated in pieces on several
// threads. The definitions are in deflate_level.cpp, linked into every program and test.
#pragma once

#include <cstddef>

namespace karvo::surface {

/// zlib's level for a stream started with Z_DEFAULT_COMPRESSION.
inline constexpr int kDeflateDefaultLevel = 4;

/// Such a stream is deflated in pieces of this many input bytes, whatever the machine: each
/// piece but the first starts from the 32 KiB before it as its dictionary, each but the last
/// ends on a byte boundary (a sync flush, or stored blocks where those are shorter), so the
/// pieces joined are one zlib stream, the same bytes on one thread as on many. A stream of at
/// most one piece is the bytes zlib writes at kDeflateDefaultLevel.
inline constexpr std::size_t kDeflatePieceBytes = std::size_t{128} * 1024;

}  // namespace karvo::surface
