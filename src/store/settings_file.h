// Writing the user's settings store: the whole store with its new values goes to a new private
// file beside the settings file, which then replaces it.
#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace karvo::store {

/// Writes every key of `settings` with `values` set (key, value) into a new file beside its
/// file (0600, its folder made 0700 when missing), which then replaces it, so a link at its
/// name is replaced, never followed; `settings` then reads the file again. None when written;
/// else why not ("FILE: reason"), and the file stays as it was.
[[nodiscard]] std::optional<QString> writeSettings(
    QSettings& settings, const std::vector<std::pair<QString, QVariant>>& values);

}  // namespace karvo::store
