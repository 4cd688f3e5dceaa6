// SPDX-License-Identifier: MIT
// The user's settings store, read like any file the program did not write (never through a
// link, a FIFO or a device, never more than a setting can hold) and written beside its file,
// which the new one then replaces.
#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace karvo::store {

/// The name of the user's settings file in their configuration folder.
inline constexpr char kSettingsFileName[] = "tqrkvo.conf";

/// The most bytes a settings file is read of: the program's keys fill a few hundred. A file
/// larger than this is taken for absent, as is one that is not a regular file.
inline constexpr std::size_t kSettingsFileBytes = 64 * 1024;

/// One settings file in INI format, held as it was read.
class SettingsFile {
  public:
    /// The user's own store: tqrkvo.conf in $XDG_CONFIG_HOME (~/.config).
    SettingsFile();
    /// The file at `path`.
    explicit SettingsFile(QString path);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    /// The file's path.
    [[nodiscard]] const QString& path() const { return m_path; }

    /// The value at `key` ("group/key"), or `fallback` when the file has none or was taken for
    /// absent.
    [[nodiscard]] QVariant value(const QString& key, const QVariant& fallback = {}) const;

    /// Writes every key read with `values` set (key, value) into a new file beside the file
    /// (0600, its folder made 0700 when missing), which then replaces it, so a link or
    /// anything else at its name is replaced, never followed; the new file is then what is
    /// read. None when written; else why not ("FILE: reason"), and the file stays as it was.
    [[nodiscard]] std::optional<QString> write(
        const std::vector<std::pair<QString, QVariant>>& values);

  private:
    // Reads the file at m_path into a copy in memory, which m_settings reads.
    void load();

    QString m_path;
    int m_copy = -1;  // the memory file of what was read
    std::unique_ptr<QSettings> m_settings;
};

/// What every setting of the program shares: the settings file it is read from and written to.
/// SizeSetting, SaveSetting and FollowSetting are its kinds, each with its keys.
class SettingOfFile {
  public:
    /// The user's own store (~/.config/tqrkvo.conf on Linux), read as SettingsFile reads it: a
    /// name that is not a small regular file is taken for nothing stored.
    SettingOfFile() = default;
    /// A settings file of its own, in INI format (for tests and tools).
    explicit SettingOfFile(const QString& iniFile) : m_settings(iniFile) {}

  protected:
    SettingsFile m_settings;
};

}  // namespace karvo::store
