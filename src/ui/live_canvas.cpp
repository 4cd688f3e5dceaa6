// The virtual canvas that shows itself while it is drawn on.
#include "ui/live_canvas.h"

#include <utility>

namespace karvo::ui {

// Passes each call on to the target surface and, after a polygon, polyline or path, may run the
// show callback so that the picture appears while it grows. The target draws first, so a showing
// comes after the shape that caused it. Shapes drawn too soon after a showing wait for a later
// one.
LiveSurface::LiveSurface(surface::DrawSurface& target, std::function<void()> show,
                         std::function<qint64()> clockMs, qint64 intervalMs)
    : m_target(target),
      m_show(std::move(show)),
      m_clockMs(std::move(clockMs)),
      m_intervalMs(intervalMs),
      m_lastShown(m_clockMs()) {}

void LiveSurface::drawn() {
    const qint64 now = m_clockMs();
    // With an interval of 100 ms and a last showing that ended at 1000, a shape at 1099 returns
    // here and one at 1100 is shown.
    if (now - m_lastShown < m_intervalMs) return;
    m_show();
    // Counted from after the showing, so a slow screen still leaves time for drawing.
    m_lastShown = m_clockMs();
}

void LiveSurface::fillPolygon(std::span<const surface::DevPoint> points, surface::Rgb color,
                              int outlineWidth) {
    m_target.fillPolygon(points, color, outlineWidth);
    drawn();
}

void LiveSurface::polyline(std::span<const surface::DevPoint> points, const surface::Pen& pen) {
    m_target.polyline(points, pen);
    drawn();
}

void LiveSurface::strokePath(surface::DevPoint start, std::span<const surface::LineLeg> legs) {
    m_target.strokePath(start, legs);
    drawn();
}

surface::Rgb LiveSurface::backgroundColor() const { return m_target.backgroundColor(); }

void LiveSurface::selectFont(const surface::FontSpec& font) { m_target.selectFont(font); }

void LiveSurface::restoreFont() { m_target.restoreFont(); }

// Text does not check the clock, so it causes no showing itself.
void LiveSurface::drawText(surface::DevPoint ref, std::string_view text) {
    m_target.drawText(ref, text);
}

double LiveSurface::textWidth(std::string_view text) { return m_target.textWidth(text); }

double LiveSurface::textHeight(std::string_view text) { return m_target.textHeight(text); }

}  // namespace karvo::ui
