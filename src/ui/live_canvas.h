// The virtual canvas as the drawing run draws on it: every drawing call goes through to the
// picture, and the window is shown again at short intervals, so the graphs grow on screen.
#pragma once

#include <QtGlobal>
#include <functional>

#include "surface/draw_surface.h"

namespace karvo::ui {

/// A DrawSurface in front of the virtual canvas. After each line, polyline or polygon it asks
/// the clock, and once `intervalMs` have passed since the last showing it calls `show`.
class LiveSurface : public surface::DrawSurface {
  public:
    /// Draws on `target`, which outlives this surface. `clockMs` gives milliseconds from any
    /// fixed start; `show` repaints the window and lets the window system catch up.
    LiveSurface(surface::DrawSurface& target, std::function<void()> show,
                std::function<qint64()> clockMs, qint64 intervalMs = kIntervalMs);

    /// The window is shown at least this often while lines arrive.
    static constexpr qint64 kIntervalMs = 50;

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
    void drawn();

    surface::DrawSurface& m_target;
    std::function<void()> m_show;
    std::function<qint64()> m_clockMs;
    qint64 m_intervalMs;
    qint64 m_lastShown;
};

}  // namespace karvo::ui
