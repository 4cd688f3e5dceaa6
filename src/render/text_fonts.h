// SPDX-License-Identifier: MIT
// Fonts and text of the drawers: the program's font description, the number patterns,
// measurement in page millimetres, and the printer's font fitting (FSize).
#pragma once

#include <string>
#include <string_view>

#include "render/target.h"
#include "surface/draw_surface.h"

namespace karvo::render {

/// The font of width `w` device units: cell height round(1.5·w), width round(w), halves to
/// even; escapement in tenths of a degree; weight 500.
[[nodiscard]] surface::FontSpec makeFont(std::string_view face, double w, int escapement);

/// A value in the number pattern of `decimals` 0..6 ("######0" .. "0.000000"): fixed
/// decimals, a leading minus sign for every negative value (also one that rounds to zero:
/// -0.0004 with 3 decimals is "-0.000"), no separators. Zero itself, -0 included, has no sign.
[[nodiscard]] std::string formatNumber(float value, int decimals);

/// Width of `text` in page millimetres in the font now selected on `surface`, whose
/// horizontal factor is `devPerMmX`.
[[nodiscard]] double textWidthMm(surface::DrawSurface& surface, float devPerMmX,
                                 std::string_view text);

/// FSize: the printer font width (PrnFontW) at which `text` prints exactly as wide in page
/// millimetres as on the screen. `width` is the scaled width in printer pixels; `face` the
/// face of the font. The screen width is measured on `t.screen`, the printer's on `t.page`.
/// A text longer than kFittingSample bytes is fitted by its start (fittingSample), and an
/// empty text gets the first width tried, 0.76 · `width`, without a measurement.
[[nodiscard]] float FSize(const Target& t, float width, int escapement, std::string_view face,
                          std::string_view text);

/// The most bytes of a text that FSize measures.
inline constexpr std::size_t kFittingSample = 4096;

/// The start of `text` that FSize measures: at most kFittingSample bytes, cut before a
/// character.
[[nodiscard]] std::string_view fittingSample(std::string_view text);

}  // namespace karvo::render
