// SPDX-License-Identifier: MIT
// The page the program draws and its units: one A4 portrait page in twips, and the twips of a
// millimetre. Std only: the drawers and every surface take the page from here.
#pragma once

namespace karvo::surface {

/// Twips per inch: the unit of the page, the window layouts and the metafile.
inline constexpr double kTwipsPerInch = 1440.0;

/// A device's resolution, per direction, as the drawing takes it: twips per pixel (the
/// toolkit's 1440 / logical dots per inch), kept in single precision as the device factors are
/// worked out from it. The one form in which a screen's, a printer's or a command line's
/// resolution travels to the surfaces; dots per inch are worked out from it where a device
/// wants them.
struct Resolution {
    float x = 15;  ///< twips per pixel across
    float y = 15;  ///< twips per pixel down

    /// The resolution of `dpiX` × `dpiY` dots per inch.
    [[nodiscard]] static constexpr Resolution fromDpi(double dpiX, double dpiY) {
        return {static_cast<float>(kTwipsPerInch / dpiX), static_cast<float>(kTwipsPerInch / dpiY)};
    }
    /// Dots per inch across and down, from the twips per pixel.
    [[nodiscard]] constexpr double dpiX() const { return kTwipsPerInch / x; }
    [[nodiscard]] constexpr double dpiY() const { return kTwipsPerInch / y; }
};

/// The page's width and height in twips (1/1440 inch): A4 portrait, 210 × 297 mm.
inline constexpr int kPageWidthTwips = 11907;
inline constexpr int kPageHeightTwips = 16840;

/// Twips per page millimetre, in double precision: the screen's and the printer's factors
/// divide it by their twips per pixel in double and keep the quotient in single precision.
inline constexpr double kTwipsPerMm = 56.69291;
/// The same factor in single precision (56.692909...): the metafile's page geometry is
/// single-precision arithmetic on it, so the recorded twips are those of the float value;
/// the SVG's millimetre size divides by it for the same reason. Both precisions are kept
/// because each computation gives its output only with its own.
inline constexpr float kTwipsPerMmSingle = static_cast<float>(kTwipsPerMm);

}  // namespace karvo::surface
