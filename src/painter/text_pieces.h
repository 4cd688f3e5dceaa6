// SPDX-License-Identifier: MIT
// Long texts in pieces: the toolkit lays a text out whole, at some tens of bytes per
// character, and sums its advances in a fixed-point type that overflows past a few hundred
// thousand characters at a printer's resolution. A label read from a file may be megabytes
// long; the surfaces measure and draw such a text piece by piece, and draw only the pieces
// that reach their device.
#pragma once

#include <cstddef>
#include <string_view>

namespace karvo::surface {

/// Texts of at most this many bytes are measured and drawn whole.
inline constexpr std::size_t kTextPieceBytes = 4096;

/// The end of the piece of `text` (UTF-8) that begins at `from`: the end of the text when at
/// most kTextPieceBytes remain, else a cut at most that far on. The cut lies before a character
/// that starts a cluster of its own (no combining mark, variation selector, joiner or
/// modifier, and not after a joiner), preferably just after a space in the piece's last
/// quarter, so that the pieces lay out as the whole text does; a piece without such a place is
/// cut before any character. Always at least one character on.
[[nodiscard]] std::size_t textPieceEnd(std::string_view text, std::size_t from);

}  // namespace karvo::surface
