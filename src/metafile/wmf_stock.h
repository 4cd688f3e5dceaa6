// SPDX-License-Identifier: MIT
// The objects a metafile's device context starts with, as the program's metafiles hold them:
// the recorder creates these when it selects a stock object back, and the SVG player starts
// with them, so both draw what a receiver of the metafile draws.
#pragma once

#include <cstdint>

#include "metafile/wmf_reader.h"
#include "surface/draw_surface.h"

namespace karvo::surface {

/// The character set of every font in the program's metafiles: SHIFTJIS_CHARSET. Their face
/// names and texts are CP932 bytes; a font that says so is read right by every receiver, not
/// only by one whose own code page happens to be CP932.
inline constexpr std::uint8_t kShiftJisCharset = 128;

/// BLACK_PEN: solid (style 0), width 0 (one device pixel), black.
inline constexpr WmfPen kStockPen{0, 0, kBlack};
/// WHITE_BRUSH: solid (style 0), white, no hatch.
inline constexpr WmfBrush kStockBrush{0, kWhite, 0};
/// SYSTEM_FONT: cell height 16, width 7, weight 700, "System", in the metafiles' character
/// set; every other field 0.
inline const WmfFont kStockFont{16, 7, 0, 0, 700, 0, 0, 0, kShiftJisCharset, 0, 0, 0, 0, "System"};

}  // namespace karvo::surface
