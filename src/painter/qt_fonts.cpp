// SPDX-License-Identifier: MIT
// The program's fonts on Qt: its face names resolved to the IPA faces that stand in for them
// (japanese/ipa_faces.h), and the sizing of a QFont by cell height and average character width.
#include "painter/qt_fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

#include "japanese/faces.h"
#include "japanese/ipa_faces.h"

namespace karvo::surface {
namespace {

// Size at which each face is measured once; the ratios scale with the pixel size.
constexpr int kMeasurePixelSize = 30;
constexpr double kMaxStretch = 4000.0;  // QFont's limit

struct Resolution {
    QString family;
    QFont::StyleHint style = QFont::SansSerif;
};

bool nameHints(const QString& family, QFont::StyleHint style) {
    constexpr std::array kSerif{"Mincho", "Serif", "Ming", "明朝"};
    constexpr std::array kSans{"Gothic", "Sans", "ゴシック"};
    const auto has = [&family](const char* marker) {
        return family.contains(QString::fromUtf8(marker), Qt::CaseInsensitive);
    };
    return style == QFont::Serif ? std::any_of(kSerif.begin(), kSerif.end(), has)
                                 : std::any_of(kSans.begin(), kSans.end(), has);
}

// Any installed Japanese face of the style, else any Japanese face, else fontconfig's choice.
QString fallbackFamily(QFont::StyleHint style) {
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    const auto hinted = std::find_if(japanese.begin(), japanese.end(),
                                     [style](const QString& f) { return nameHints(f, style); });
    if (hinted != japanese.end()) return *hinted;
    if (!japanese.isEmpty()) return japanese.front();
    return style == QFont::Serif ? QStringLiteral("serif") : QStringLiteral("sans-serif");
}

Resolution resolve(std::string_view face) {
    if (const IpaFace* known = ipaFaceOf(face)) {
        const QString family =
            QString::fromUtf8(known->family.data(), static_cast<qsizetype>(known->family.size()));
        const QFont::StyleHint style = known->serif ? QFont::Serif : QFont::SansSerif;
        return {QFontDatabase::hasFamily(family) ? family : fallbackFamily(style), style};
    }
    const QString given = QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
    if (!given.isEmpty() && QFontDatabase::hasFamily(given)) return {given, QFont::AnyStyle};
    // Another name that is not installed is drawn like the proportional Gothic face.
    return resolve(japanese::kFaceGothicP);
}

QFont baseFont(const QString& family, QFont::StyleHint style) {
    QFont font(family);
    font.setStyleHint(style);
    font.setWeight(QFont::Medium);
    font.setHintingPreference(QFont::PreferNoHinting);
    // GDI measures and writes text without pair kerning.
    font.setKerning(false);
    return font;
}

}  // namespace

QString resolvedFamily(std::string_view face) { return resolve(face).family; }

bool isEmptyFont(const FontSpec& spec) { return spec.height <= 0 || spec.width <= 0; }

const QtFontModel::FaceMetrics& QtFontModel::faceMetrics(const std::string& face,
                                                         const QPaintDevice* device) {
    const int dpi = device != nullptr ? device->logicalDpiY() : 0;
    const auto key = std::make_pair(face, dpi);
    if (const auto it = m_faces.find(key); it != m_faces.end()) return it->second;

    const Resolution resolution = resolve(face);
    FaceMetrics metrics{resolution.family, resolution.style};
    QFont probe = baseFont(resolution.family, resolution.style);
    probe.setPixelSize(kMeasurePixelSize);
    const QFontMetricsF fm(probe, device);
    if (fm.ascent() + fm.descent() > 0 && fm.averageCharWidth() > 0) {
        metrics.cellPerPixel = (fm.ascent() + fm.descent()) / kMeasurePixelSize;
        metrics.averageWidthPerPixel = fm.averageCharWidth() / kMeasurePixelSize;
    }
    return m_faces.emplace(key, metrics).first->second;
}

QFont QtFontModel::makeQFont(const FontSpec& spec, const QPaintDevice* device) {
    const FaceMetrics& metrics = faceMetrics(spec.face, device);
    QFont font = baseFont(metrics.family, metrics.style);
    if (isEmptyFont(spec)) {
        font.setPixelSize(1);
        return font;
    }
    // FreeType draws whole pixel sizes, so the stretch is worked out for the size drawn.
    const int pixelSize =
        std::max(1, static_cast<int>(std::nearbyint(spec.height / metrics.cellPerPixel)));
    const double stretch = 100.0 * spec.width / (metrics.averageWidthPerPixel * pixelSize);
    font.setPixelSize(pixelSize);
    font.setStretch(static_cast<int>(std::clamp(std::nearbyint(stretch), 1.0, kMaxStretch)));
    return font;
}

QFont makeQFont(const FontSpec& spec, const QPaintDevice* device) {
    return QtFontModel().makeQFont(spec, device);
}

}  // namespace karvo::surface
