// SPDX-License-Identifier: MIT
// Whether the canvas window follows its files and draws the page again when they change,
// beside the program's other settings (organisation "tqrkvo", group "canvas", key "follow").
#pragma once

#include <QString>
#include <optional>

#include "store/settings_file.h"

namespace karvo::store {

/// The stored choice of following the page's files; on when nothing is stored.
class FollowSetting : public SettingOfFile {
  public:
    using SettingOfFile::SettingOfFile;

    /// The stored choice: false only when "false" (or 0) is stored.
    [[nodiscard]] bool follows() const;

    /// Stores `follows` and writes it out at once, as the canvas size is written (see
    /// SettingsFile::write). None when written; else why not, and the file stays as it was.
    [[nodiscard]] std::optional<QString> store(bool follows);
};

}  // namespace karvo::store
