// Page scaling of each target: the factors from the devices' twips per pixel, the canvas
// sizes, and the metafile recorder's window from a selection.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "render/target.h"
#include "surface/draw_surface.h"

namespace karvo::render {

inline constexpr double kTwipsPerMm = 56.69291;
inline constexpr float kMetaTwipsPerMm = 56.692909f;
inline constexpr float PageW = 11907;  ///< page width in twips
inline constexpr float PageH = 16840;  ///< page height in twips

[[nodiscard]] inline TwipsPerPixel twipsPerPixelForDpi(double dpiX, double dpiY) {
    return {static_cast<float>(1440.0 / dpiX), static_cast<float>(1440.0 / dpiY)};
}

/// Screen: pixels per page millimetre (ScrPxPerMmX, ScrPxPerMmY) as the screen factors.
[[nodiscard]] Factors screenFactors(TwipsPerPixel screen);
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

/// One of the seven canvas sizes: the canvas window's client area in twips.
struct CanvasSize {
    char letter;               ///< 'a' .. 'g'
    std::string_view caption;  ///< the size button's caption
    float ViewW;
    float ViewH;
    bool hidesHorizontalBar;
};

inline constexpr std::array<CanvasSize, 7> kCanvasSizes{{
    {'a', "サイズ Ａ", 11907, 10500, true},
    {'b', "サイズ Ｂ", 11500, 10000, false},
    {'c', "サイズ Ｃ", 11000, 9500, false},
    {'d', "サイズ Ｄ", 10500, 9000, false},
    {'e', "サイズ Ｅ", 10000, 8500, false},
    {'f', "サイズ Ｆ", 10000, 8000, false},
    {'g', "サイズ Ｇ", 10000, 7500, false},
}};

/// The canvas size of a size button caption; none for a caption outside the seven.
[[nodiscard]] std::optional<CanvasSize> canvasSizeForCaption(std::string_view caption);

/// Pixel size of the page picture on a screen of the given twips per pixel.
[[nodiscard]] surface::DevPoint pagePixels(TwipsPerPixel screen);

}  // namespace karvo::render
