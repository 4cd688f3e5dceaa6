// SPDX-License-Identifier: MIT
// Page scaling of each target: the factors from the devices' twips per pixel, and the
// metafile recorder's window from a selection.
#pragma once

#include "render/target.h"
#include "surface/draw_surface.h"
#include "surface/page_units.h"

namespace karvo::render {

using surface::kTwipsPerMm;
/// The metafile's twips per millimetre: the single-precision factor (see page_units.h).
inline constexpr float kMetaTwipsPerMm = surface::kTwipsPerMmSingle;
inline constexpr float PageW = surface::kPageWidthTwips;   ///< page width in twips
inline constexpr float PageH = surface::kPageHeightTwips;  ///< page height in twips

[[nodiscard]] inline TwipsPerPixel twipsPerPixelForDpi(double dpiX, double dpiY) {
    return surface::Resolution::fromDpi(dpiX, dpiY);
}

/// Screen: pixels per page millimetre (ScrPxPerMmX, ScrPxPerMmY) as the screen factors.
[[nodiscard]] Factors screenFactors(TwipsPerPixel screen);
/// The device pixels of a screen with `screen` twips per (device-independent) pixel and
/// `ratio` device pixels per pixel: `screen` ÷ `ratio` twips per device pixel (`screen` itself
/// at a ratio of 1).
[[nodiscard]] TwipsPerPixel devicePixels(TwipsPerPixel screen, float ratio);
/// Screen drawn at its device pixels: device pixels per page millimetre, and `ratio` device
/// pixels per screen pixel, so that sizes given in screen pixels keep their size on the
/// screen. At a ratio of 1 the screen factors.
[[nodiscard]] Factors screenFactors(TwipsPerPixel screen, float ratio);
/// Printer: printer pixels per millimetre and per screen pixel.
[[nodiscard]] Factors printerFactors(TwipsPerPixel screen, TwipsPerPixel printer);
/// Metafile: twips per millimetre and screen twips per pixel.
[[nodiscard]] Factors metafileFactors(TwipsPerPixel screen);

/// The selection on the canvas: two corners in page millimetres; all 0 when none.
struct Selection {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

/// The recorder's window in twips, chosen from the selection (MetaScl).
struct MetaWindow {
    surface::DevPoint origin;
    std::int32_t extX = 0;  ///< MetaExtX
    std::int32_t extY = 0;  ///< MetaExtY
};

/// MetaScl's window: origin from the smaller corner of each axis whose corners differ;
/// extent from the corners, or the whole page when the selection has no area.
[[nodiscard]] MetaWindow MetaScl(const Selection& selection);

/// True when a metafile can hold MetaScl's window of `selection`: its origin, its extents and
/// its far corner fit in 16 bits (in page millimetres, a rectangle within about 578 mm of the
/// page's top left corner). A selection on the canvas always does.
[[nodiscard]] bool metaWindowFits(const Selection& selection);

}  // namespace karvo::render
