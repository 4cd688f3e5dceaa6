// SPDX-License-Identifier: MIT
// The canvas size letter in the settings file.
#include "store/size_setting.h"

namespace karvo::store {

namespace {
constexpr auto kKey = "cnvs/frmsize";
}

QString SizeSetting::read() const {
    return m_settings.value(QLatin1String(kKey), QStringLiteral("0")).toString();
}

std::optional<QString> SizeSetting::store(const QString& letter) {
    return m_settings.write({{QLatin1String(kKey), letter}});
}

}  // namespace karvo::store
