// The canvas size letter in QSettings, written beside the settings file and renamed over it.
#include "store/size_setting.h"

#include "store/settings_file.h"

namespace karvo::store {

namespace {
constexpr auto kKey = "cnvs/frmsize";
}

SizeSetting::SizeSetting()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("tqrkvo"))) {}

SizeSetting::SizeSetting(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

SizeSetting::~SizeSetting() = default;

QString SizeSetting::read() const {
    return m_settings->value(QLatin1String(kKey), QStringLiteral("0")).toString();
}

std::optional<QString> SizeSetting::store(const QString& letter) {
    return writeSettings(*m_settings, {{QLatin1String(kKey), letter}});
}

}  // namespace karvo::store
