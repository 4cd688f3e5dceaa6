// SPDX-License-Identifier: MIT
// Writing a graph's two angles, FXD and FYD, into its format data file: the two numbers of
// line 6 replaced, every other byte of the file kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace karvo::model {

/// An angle as a format file writes it: the shortest decimal that reads back as the same
/// single-precision value ("30", "32.5", "0.25").
[[nodiscard]] std::string angleText(float degrees);

/// `bytes`, a format data file, with the first two fields of line 6 (FXD and FYD) replaced by
/// `fxd` and `fyd`; every other byte, line ends and encoding included, stays as it was. None
/// when the file has no line 6 or line 6 holds fewer than two fields.
[[nodiscard]] std::optional<std::string> withAngles(std::string_view bytes, std::string_view fxd,
                                                    std::string_view fyd);

/// Writes the angles into the format data file at `path`: its bytes read, the two numbers
/// replaced (withAngles), and the new file put in its place whole, the way the program writes
/// every file (a link followed to its target, the file's permissions kept). Empty when written;
/// else why not, in English, and the file stays as it was.
[[nodiscard]] std::string writeAngles(const std::string& path, float fxd, float fyd);

}  // namespace karvo::model
