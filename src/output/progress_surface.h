// SPDX-License-Identifier: MIT
// A surface in front of another that hands every drawing call through and, at short intervals,
// calls back: the virtual canvas shows the graphs growing while the drawing run draws, and a
// long print or drawing run lets the user cancel it (the callback may throw to stop the run).
#pragma once

#include <QtGlobal>
#include <functional>

#include "surface/draw_surface.h"

namespace karvo::output {

/// A DrawSurface in front of `target`, to which every call goes through. After each line, polyline
/// or polygon it asks the clock, and once `intervalMs` have passed since the last showing it calls
/// `show`.
class ProgressSurface : public surface::ForwardingSurface {
  public:
    /// Draws on `target`, which outlives this surface. `clockMs` gives milliseconds from any
    /// fixed start; `show` repaints the window and lets the window system catch up.
    ProgressSurface(surface::DrawSurface& target, std::function<void()> show,
                    std::function<qint64()> clockMs, qint64 intervalMs = kIntervalMs);

    /// The window is shown at least this often while lines arrive.
    static constexpr qint64 kIntervalMs = 50;

    void fillPolygon(std::span<const surface::DevPoint> points, surface::Rgb color,
                     int outlineWidth) override;
    void polyline(std::span<const surface::DevPoint> points, const surface::Pen& pen) override;
    void strokePath(surface::DevPoint start, std::span<const surface::LineLeg> legs) override;
    /// The target's own plans of hiding lines, handed through.
    void planHidingLine(std::span<const surface::DevPoint> polygon, int outlineWidth,
                        std::span<const surface::DevPoint> curve, const surface::Pen& pen,
                        std::unique_ptr<surface::LinePlan>& plan) const override;
    void hidingLine(std::span<const surface::DevPoint> polygon, surface::Rgb color,
                    int outlineWidth, std::span<const surface::DevPoint> curve,
                    const surface::Pen& pen, const surface::LinePlan* plan) override;

  private:
    void drawn();

    std::function<void()> m_show;
    std::function<qint64()> m_clockMs;
    qint64 m_intervalMs;
    qint64 m_lastShown;
};

}  // namespace karvo::output
