// SPDX-License-Identifier: MIT
// The last save folder and type in the settings file.
#include "store/save_setting.h"

namespace karvo::store {

namespace {
// Keeps the folder and the type as two string values in one QSettings object. The readers ask that
// object directly, while store() hands both values together to writeSettings, which replaces the
// settings file and makes the same object read it again, so a later folder() or type() sees the
// new pair.
constexpr auto kFolderKey = "save/folder";
constexpr auto kTypeKey = "save/type";
}  // namespace

QString SaveSetting::folder() const {
    return m_settings.value(QLatin1String(kFolderKey)).toString();
}

QString SaveSetting::type() const { return m_settings.value(QLatin1String(kTypeKey)).toString(); }

std::optional<QString> SaveSetting::store(const QString& folder, const QString& type) {
    return m_settings.write({{QLatin1String(kFolderKey), folder}, {QLatin1String(kTypeKey), type}});
}

}  // namespace karvo::store
