// SPDX-License-Identifier: MIT
// The metafile's face names and texts in CP932, under the surfaces' error contract.
#pragma once

#include <string>
#include <string_view>

namespace karvo::surface {

/// `utf8` in CP932, as japanese::encodeCp932 gives it: a character CP932 cannot hold becomes
/// one "?", and so does each byte that is not part of valid UTF-8. Throws SurfaceError when
/// the C library has no CP932 converter, since a metafile cannot be recorded without one.
[[nodiscard]] std::string toCp932(std::string_view utf8);

}  // namespace karvo::surface
