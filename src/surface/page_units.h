// The page the program draws and its units: one A4 portrait page in twips, and the twips of a
// millimetre. Std only: the drawers and every surface take the page from here.
#pragma once

namespace karvo::surface {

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
