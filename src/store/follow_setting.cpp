// SPDX-License-Identifier: MIT
// The canvas window's following of its files in the settings file.
#include "store/follow_setting.h"

namespace karvo::store {

namespace {
constexpr auto kFollowKey = "canvas/follow";
}  // namespace

bool FollowSetting::follows() const {
    const QString stored = m_settings.value(QLatin1String(kFollowKey)).toString().trimmed();
    return stored.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 &&
           stored != QLatin1String("0");
}

std::optional<QString> FollowSetting::store(bool follows) {
    return m_settings.write({{QLatin1String(kFollowKey), follows}});
}

}  // namespace karvo::store
