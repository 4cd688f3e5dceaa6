// Whether the canvas window follows its files and draws the page again when they change,
// beside the program's other settings (organisation "tqrkvo", group "canvas", key "follow").
#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "store/settings_file.h"

namespace karvo::store {

/// The stored choice of following the page's files; on when nothing is stored.
class FollowSetting {
  public:
    /// The user's own settings store, where the canvas size is kept too.
    FollowSetting();
    /// A settings file of its own, in INI format (for tests and tools).
    explicit FollowSetting(const QString& iniFile);
    ~FollowSetting();
    FollowSetting(const FollowSetting&) = delete;
    FollowSetting& operator=(const FollowSetting&) = delete;

    /// The stored choice: false only when "false" (or 0) is stored.
    [[nodiscard]] bool follows() const;

    /// Stores `follows` and writes it out at once, as the canvas size is written (see
    /// SettingsFile::write). None when written; else why not, and the file stays as it was.
    [[nodiscard]] std::optional<QString> store(bool follows);

  private:
    std::unique_ptr<SettingsFile> m_settings;
};

}  // namespace karvo::store
