// SPDX-License-Identifier: MIT
// The one switch of the program's fast paths: its exact re-implementations of what Qt and zlib
// do (docs/fast_paths.md lists each), every one of which gives way to the library's own path.
#pragma once

#include <cstdlib>
#include <string_view>

namespace karvo::surface {

/// True when the fast paths are used; false when the whole program runs on the general paths:
/// built with -DKARVO_FAST_PATHS=OFF, or started with KARVO_GENERAL_PATHS set to anything but
/// nothing or "0". Both give the same pages; the general paths are only slower. Read once per
/// process.
[[nodiscard]] inline bool fastPathsOn() {
#if defined(KARVO_GENERAL_PATHS_ONLY)
    return false;
#else
    static const bool on = [] {
        const char* value = std::getenv("KARVO_GENERAL_PATHS");
        return value == nullptr || std::string_view(value).empty() ||
               std::string_view(value) == "0";
    }();
    return on;
#endif
}

}  // namespace karvo::surface
