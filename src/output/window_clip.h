// The metafile recording limited to its window: what lies outside the selected rectangle is
// left out, so that programs which size a metafile by its drawing show exactly the selection.
#pragma once

#include <cstdint>
#include <vector>

#include "render/page_scale.h"
#include "surface/draw_surface.h"

namespace karvo::output {

/// A DrawSurface in front of the metafile recorder. Lines, polylines and paths are cut at the
/// window's edges; polygons are clipped to the window; a text is kept only when its whole
/// cell box, turned by its escapement, lies inside the window. Whatever lies inside reaches the
/// recorder unchanged, and fonts are always selected and restored there.
class WindowClip : public surface::DrawSurface {
  public:
    /// Draws on `target` what lies inside `window` (origin and extent in twips, the recorder's
    /// own window). Texts are measured on `measure`, a screen picture with `screen` twips per
    /// pixel, in the screen-size font of the recorded one. Both outlive this surface.
    WindowClip(surface::DrawSurface& target, const render::MetaWindow& window,
               surface::DrawSurface& measure, render::TwipsPerPixel screen);

    void fillPolygon(std::span<const surface::DevPoint> points, surface::Rgb color,
                     int outlineWidth) override;
    void polyline(std::span<const surface::DevPoint> points, const surface::Pen& pen) override;
    void strokePath(surface::DevPoint start, std::span<const surface::LineLeg> legs) override;
    [[nodiscard]] surface::Rgb backgroundColor() const override;
    void selectFont(const surface::FontSpec& font) override;
    void restoreFont() override;
    void drawText(surface::DevPoint ref, std::string_view text) override;
    [[nodiscard]] double textWidth(std::string_view text) override;
    [[nodiscard]] double textHeight(std::string_view text) override;

  private:
    [[nodiscard]] bool inside(surface::DevPoint p) const;
    [[nodiscard]] bool textInside(surface::DevPoint ref, std::string_view text);

    surface::DrawSurface& m_target;
    surface::DrawSurface& m_measure;
    render::TwipsPerPixel m_screen;
    int m_left, m_top, m_right, m_bottom;
    std::vector<surface::FontSpec> m_fonts;
};

/// Appends to the finished metafile `wmf` (from WmfRecorder, with or without placeable header)
/// an invisible line across `window`: a null pen from the window's origin to its far corner.
/// Programs that size a metafile by what it draws then take the whole window, margins
/// included; programs that map the window draw nothing more. Throws surface::WmfError when
/// `wmf` is not a whole metafile.
void markWindow(std::vector<std::uint8_t>& wmf, const render::MetaWindow& window);

}  // namespace karvo::output
