// DrawSurface over a QPainter, drawn as GDI draws: exact integer pixels for geometry, text
// turned about the top-left corner of its first cell. Shared by the raster and printer targets.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <vector>

#include "surface/draw_surface.h"
#include "surface/qt_fonts.h"

namespace karvo::surface {

/// The drawing of every Qt target; the raster and printer surfaces supply device and painter.
class QtPainterSurface : public DrawSurface {
  public:
    /// Draws with `painter`, which stays owned by the caller and active on its device for the
    /// surface's lifetime. Device units are the pixels of the painter's device. Turns geometry
    /// antialiasing off and text antialiasing on. Before the first selectFont, and after a
    /// restoreFont with nothing left to restore, there is no font: text measures 0 and draws
    /// nothing.
    explicit QtPainterSurface(QPainter& painter);

    void fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) override;
    void polyline(std::span<const DevPoint> points, const Pen& pen) override;
    void strokePath(DevPoint start, std::span<const LineLeg> legs) override;

    void selectFont(const FontSpec& font) override;
    void restoreFont() override;
    /// Writes in black on a transparent background; the baseline lies the font's ascent below
    /// `ref` before the turn by −escapement/10 degrees about `ref`.
    void drawText(DevPoint ref, std::string_view text) override;
    [[nodiscard]] double textWidth(std::string_view text) override;
    [[nodiscard]] double textHeight(std::string_view text) override;

  private:
    struct SelectedFont {
        QFont font;
        QFontMetricsF metrics;
        double escapementDegrees = 0.0;
        bool empty = true;
    };

    [[nodiscard]] const SelectedFont* currentFont() const;

    QPainter& m_painter;
    QtFontModel m_fonts;
    std::vector<SelectedFont> m_fontStack;
};

}  // namespace karvo::surface
