// The canvas size setting: one lower-case letter "a" to "g" in the user's settings store
// (organisation "tqrkvo", group "cnvs", key "frmsize").
#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "store/settings_file.h"

namespace karvo::store {

/// The stored canvas size letter.
class SizeSetting {
  public:
    /// The user's own settings store (~/.config/tqrkvo.conf on Linux), read as SettingsFile
    /// reads it: a name that is not a small regular file is taken for nothing stored.
    SizeSetting();
    /// A settings file of its own, in INI format (for tests and tools).
    explicit SizeSetting(const QString& iniFile);
    ~SizeSetting();
    SizeSetting(const SizeSetting&) = delete;
    SizeSetting& operator=(const SizeSetting&) = delete;

    /// The stored string as it is, or "0" when nothing is stored.
    [[nodiscard]] QString read() const;

    /// Stores `letter` ("a" to "g") and writes it out at once: into a new file beside the
    /// settings file (0600, its folder made 0700 when missing), which then replaces it, so a
    /// link at its name is replaced, never followed. None when written; else why not, and the
    /// file stays as it was.
    [[nodiscard]] std::optional<QString> store(const QString& letter);

  private:
    std::unique_ptr<SettingsFile> m_settings;
};

}  // namespace karvo::store
