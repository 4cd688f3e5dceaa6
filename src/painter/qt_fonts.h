// SPDX-License-Identifier: MIT
// The program's fonts on Qt: its four face names resolved to installed faces, and a QFont
// sized as GDI sizes a font (cell height and average character width in device pixels).
#pragma once

#include <QFont>
#include <QString>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "surface/draw_surface.h"

class QPaintDevice;

namespace karvo::surface {

/// The installed family that draws the program's face `face` (UTF-8): IPAPMincho, IPAPGothic,
/// IPAMincho or IPAGothic for "ＭＳ Ｐ明朝", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ ゴシック", else
/// an installed Japanese serif (明朝) or sans (ゴシック) family. Any other name is used as given
/// when it is installed and drawn like "ＭＳ Ｐゴシック" otherwise. Needs a QGuiApplication.
[[nodiscard]] QString resolvedFamily(std::string_view face);

/// True when `spec` describes a font that measures 0 and draws nothing: a cell height or an
/// average width of 0 or less.
[[nodiscard]] bool isEmptyFont(const FontSpec& spec);

/// Makes QFonts for a paint device and keeps, per face and device resolution, what one
/// measurement at pixel size 30 tells: the resolved family, the cell height and the average
/// character width per pixel of size. One model serves one drawing target.
class QtFontModel {
  public:
    /// A font whose ascent + descent is `spec.height` and whose average character width is
    /// `spec.width` device pixels of `device` (the device that will draw; nullptr measures on
    /// the screen), weight 500, unturned (the caller turns the painter by the escapement).
    /// An empty spec (see isEmptyFont) gives the face at pixel size 1.
    [[nodiscard]] QFont makeQFont(const FontSpec& spec, const QPaintDevice* device);

  private:
    struct FaceMetrics {
        QString family;
        QFont::StyleHint style = QFont::AnyStyle;
        double cellPerPixel = 1.0;
        double averageWidthPerPixel = 0.5;
    };

    const FaceMetrics& faceMetrics(const std::string& face, const QPaintDevice* device);

    std::map<std::pair<std::string, int>, FaceMetrics> m_faces;  // by face and device dpi
};

/// One font without a cache: QtFontModel().makeQFont(spec, device).
[[nodiscard]] QFont makeQFont(const FontSpec& spec, const QPaintDevice* device);

}  // namespace karvo::surface
