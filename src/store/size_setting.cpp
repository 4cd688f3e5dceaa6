// The canvas size letter in QSettings.
#include "store/size_setting.h"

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

bool SizeSetting::store(const QString& letter) {
    m_settings->setValue(QLatin1String(kKey), letter);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

}  // namespace karvo::store
