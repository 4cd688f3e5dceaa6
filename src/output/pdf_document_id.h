// SPDX-License-Identifier: MIT
// The identity of a PDF made from its own bytes, in place of the random one Qt writes: the file
// read in pieces, whatever its size, and its few places written over.
#pragma once

#include <cstddef>

namespace karvo::output {

/// The pieces idFromContent reads at a time by default.
inline constexpr std::size_t kDocumentIdPiece = std::size_t{1} << 20;

/// Qt 6.8 names each document with a random UUID: "uuid:" and its 36 characters in the XMP
/// metadata, and the same text in hexadecimal twice in the trailer's /ID (Qt 6.4 writes none).
/// Replaces it, length for length, in the PDF open at `fd` (readable and writable) by a
/// name-based UUID (version 5) made from the first 16 bytes of the SHA-1 of the document's
/// bytes with every place of the old one (its text, its hexadecimal in lower and in upper case)
/// written as '0' characters, so that the same page is the same file every time. The file is
/// read `piece` bytes at a time (the memory used does not grow with it); a document without a
/// UUID is left as it is. False when the file could not be read or written back.
[[nodiscard]] bool idFromContent(int fd, std::size_t piece = kDocumentIdPiece);

}  // namespace karvo::output
