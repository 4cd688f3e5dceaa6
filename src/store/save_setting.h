// SPDX-License-Identifier: MIT
// Where and as what the canvas window last saved a page: a folder and a file type, beside the
// program's other settings (organisation "tqrkvo", group "save", keys "folder" and "type").
#pragma once

#include <QString>
#include <optional>

#include "store/settings_file.h"

namespace karvo::store {

/// The folder and the type of the last saved page file.
class SaveSetting : public SettingOfFile {
  public:
    using SettingOfFile::SettingOfFile;

    /// The stored folder, or an empty string when none is stored.
    [[nodiscard]] QString folder() const;
    /// The stored type's name, or an empty string when none is stored.
    [[nodiscard]] QString type() const;

    /// Stores `folder` and `type` and writes them out at once, as the canvas size is written
    /// (see SettingsFile::write). None when written; else why not, and the file stays as it was.
    [[nodiscard]] std::optional<QString> store(const QString& folder, const QString& type);
};

}  // namespace karvo::store
