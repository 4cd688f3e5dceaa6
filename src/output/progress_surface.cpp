// A surface that calls back at intervals while it is drawn on.
#include "output/progress_surface.h"

#include <utility>

namespace karvo::output {

ProgressSurface::ProgressSurface(surface::DrawSurface& target, std::function<void()> show,
                                 std::function<qint64()> clockMs, qint64 intervalMs)
    : m_target(target),
      m_show(std::move(show)),
      m_clockMs(std::move(clockMs)),
      m_intervalMs(intervalMs),
      m_lastShown(m_clockMs()) {}

void ProgressSurface::drawn() {
    const qint64 now = m_clockMs();
    if (now - m_lastShown < m_intervalMs) return;
    m_show();
    // Counted from after the showing, so a slow screen still leaves time for drawing.
    m_lastShown = m_clockMs();
}

void ProgressSurface::fillPolygon(std::span<const surface::DevPoint> points, surface::Rgb color,
                                  int outlineWidth) {
    m_target.fillPolygon(points, color, outlineWidth);
    drawn();
}

void ProgressSurface::polyline(std::span<const surface::DevPoint> points, const surface::Pen& pen) {
    m_target.polyline(points, pen);
    drawn();
}

void ProgressSurface::strokePath(surface::DevPoint start, std::span<const surface::LineLeg> legs) {
    m_target.strokePath(start, legs);
    drawn();
}

surface::Rgb ProgressSurface::backgroundColor() const { return m_target.backgroundColor(); }

void ProgressSurface::selectFont(const surface::FontSpec& font) { m_target.selectFont(font); }

void ProgressSurface::restoreFont() { m_target.restoreFont(); }

void ProgressSurface::drawText(surface::DevPoint ref, std::string_view text) {
    m_target.drawText(ref, text);
}

double ProgressSurface::textWidth(std::string_view text) { return m_target.textWidth(text); }

double ProgressSurface::textHeight(std::string_view text) { return m_target.textHeight(text); }

}  // namespace karvo::output
