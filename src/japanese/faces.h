// SPDX-License-Identifier: MIT
// The program's four face names: what its fonts ask for on every target. The format file's FNT
// chooses between the Mincho and the Gothic pair; the metafile records the names as they are,
// and each surface knows which installed face stands in for each name.
#pragma once

#include <array>
#include <string_view>

namespace karvo::japanese {

/// The proportional faces, of numbers and labels (FNT 0 and 1).
inline constexpr std::string_view kFaceMinchoP = "ＭＳ Ｐ明朝";
inline constexpr std::string_view kFaceGothicP = "ＭＳ Ｐゴシック";
/// The fixed-pitch faces, of the comments (FNT 0 and 1) and of the manual's print-out
/// (Mincho). The windows use the Gothic pair.
inline constexpr std::string_view kFaceMincho = "ＭＳ 明朝";
inline constexpr std::string_view kFaceGothic = "ＭＳ ゴシック";

/// All four, for whoever must know each of them (the surfaces' substitutes).
inline constexpr std::array<std::string_view, 4> kFaces{kFaceMinchoP, kFaceGothicP, kFaceMincho,
                                                        kFaceGothic};

}  // namespace karvo::japanese
