// SPDX-License-Identifier: MIT
// The canvas size setting: one lower-case letter "a" to "g" in the user's settings store
// (organisation "tqrkvo", group "cnvs", key "frmsize").
#pragma once

#include <QString>
#include <optional>

#include "store/settings_file.h"

namespace karvo::store {

/// The stored canvas size letter.
class SizeSetting : public SettingOfFile {
  public:
    using SettingOfFile::SettingOfFile;

    /// The stored string as it is, or "0" when nothing is stored.
    [[nodiscard]] QString read() const;

    /// Stores `letter` ("a" to "g") and writes it out at once: into a new file beside the
    /// settings file (0600, its folder made 0700 when missing), which then replaces it, so a
    /// link at its name is replaced, never followed. None when written; else why not, and the
    /// file stays as it was.
    [[nodiscard]] std::optional<QString> store(const QString& letter);
};

}  // namespace karvo::store
