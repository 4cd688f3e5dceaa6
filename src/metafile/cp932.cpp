// SPDX-License-Identifier: MIT
// The metafile's CP932 encoding: the program's one encoder, its missing converter a SurfaceError.
#include "metafile/cp932.h"

#include "japanese/cp932.h"
#include "surface/draw_surface.h"

namespace karvo::surface {

std::string toCp932(std::string_view utf8) {
    std::optional<std::string> bytes = japanese::encodeCp932(utf8);
    if (!bytes) throw SurfaceError("no iconv converter from UTF-8 to CP932");
    return std::move(*bytes);
}

}  // namespace karvo::surface
