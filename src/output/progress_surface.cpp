// SPDX-License-Identifier: MIT
// A surface that calls back at intervals while it is drawn on.
#include "output/progress_surface.h"

#include <utility>

namespace karvo::output {

// The clock is read once here, so the first showing comes an interval after construction and not
// with the first call. m_lastShown is set through m_clockMs, which must stay declared before it in
// the class.
ProgressSurface::ProgressSurface(surface::DrawSurface& target, std::function<void()> show,
                                 std::function<qint64()> clockMs, qint64 intervalMs)
    : ForwardingSurface(target),
      m_show(std::move(show)),
      m_clockMs(std::move(clockMs)),
      m_intervalMs(intervalMs),
      m_lastShown(m_clockMs()) {}

// Runs after the target has finished a call, so an exception from m_show leaves that call drawn.
// With an interval of 50 and a last showing at 100, a call at 149 returns at once and one at 150
// shows; if that takes until 180, the next showing is due at 230.
void ProgressSurface::drawn() {
    const qint64 now = m_clockMs();
    if (now - m_lastShown < m_intervalMs) return;
    m_show();
    // Counted from after the showing, so a slow screen still leaves time for drawing.
    m_lastShown = m_clockMs();
}

void ProgressSurface::fillPolygon(std::span<const surface::DevPoint> points, surface::Rgb color,
                                  int outlineWidth) {
    ForwardingSurface::fillPolygon(points, color, outlineWidth);
    drawn();
}

void ProgressSurface::polyline(std::span<const surface::DevPoint> points, const surface::Pen& pen) {
    ForwardingSurface::polyline(points, pen);
    drawn();
}

void ProgressSurface::strokePath(surface::DevPoint start, std::span<const surface::LineLeg> legs) {
    ForwardingSurface::strokePath(start, legs);
    drawn();
}

// The plan is made by the target because its own hidingLine is what takes a plan; drawn() is left
// to that call.
void ProgressSurface::planHidingLine(std::span<const surface::DevPoint> polygon, int outlineWidth,
                                     std::span<const surface::DevPoint> curve,
                                     const surface::Pen& pen,
                                     std::unique_ptr<surface::LinePlan>& plan) const {
    target().planHidingLine(polygon, outlineWidth, curve, pen, plan);
}

void ProgressSurface::hidingLine(std::span<const surface::DevPoint> polygon, surface::Rgb color,
                                 int outlineWidth, std::span<const surface::DevPoint> curve,
                                 const surface::Pen& pen, const surface::LinePlan* plan) {
    target().hidingLine(polygon, color, outlineWidth, curve, pen, plan);
    drawn();
}

}  // namespace karvo::output
