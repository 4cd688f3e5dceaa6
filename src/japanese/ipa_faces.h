// SPDX-License-Identifier: MIT
// The installed faces that stand in for the program's four face names: the IPA fonts, with
// the metrics the SVG writer places text by. One table for the painted surfaces and the SVG.
#pragma once

#include <array>
#include <string_view>

#include "japanese/faces.h"

namespace karvo::surface {

/// The IPA face of one of the program's faces: its family, whether it is a serif (Mincho)
/// face, and its metrics per em (units per em 2048: Windows ascent 1802, descent 455 for
/// Mincho and 401 for Gothic; the average character width).
struct IpaFace {
    std::string_view face;
    std::string_view family;
    bool serif = false;
    double cellPerEm = 0;
    double ascentPerEm = 0;
    double averageWidthPerEm = 0;
};

/// One entry for each of japanese::kFaces.
inline constexpr std::array<IpaFace, 4> kIpaFaces{{
    {japanese::kFaceMinchoP, "IPAPMincho", true, 2257.0 / 2048, 1802.0 / 2048, 973.0 / 2048},
    {japanese::kFaceGothicP, "IPAPGothic", false, 2203.0 / 2048, 1802.0 / 2048, 956.0 / 2048},
    {japanese::kFaceMincho, "IPAMincho", true, 2257.0 / 2048, 1802.0 / 2048, 1024.0 / 2048},
    {japanese::kFaceGothic, "IPAGothic", false, 2203.0 / 2048, 1802.0 / 2048, 1024.0 / 2048},
}};

/// The entry of `face`; null for a name that is not one of the program's faces.
[[nodiscard]] constexpr const IpaFace* ipaFaceOf(std::string_view face) {
    for (const IpaFace& f : kIpaFaces)
        if (f.face == face) return &f;
    return nullptr;
}

}  // namespace karvo::surface
