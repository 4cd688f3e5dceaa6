// SPDX-License-Identifier: MIT
// What ends a graph or a comment block while it is drawn, and the one place that catches it.
#pragma once

#include <stdexcept>

#include "surface/draw_surface.h"

namespace karvo::render {

/// A fault while a graph is drawn (a 16-bit overflow, a coordinate beyond 32 bits, a
/// non-finite value): the graph stops; what was drawn before it stays.
class DrawFault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Runs `draw` and tells whether it ran to its end. It ends early on what the drawing cannot
/// go on with: a DrawFault of the drawers or a surface::SurfaceError of the surface; what was
/// drawn before stays. The drawing run guards its graphs and comment blocks here and nowhere
/// else. Memory running out is no fault of the data: std::bad_alloc goes on up and ends the
/// whole run, which says so.
template <class Draw>
[[nodiscard]] bool drawnToTheEnd(Draw&& draw) {
    try {
        draw();
        return true;
    } catch (const DrawFault&) {
    } catch (const surface::SurfaceError&) {
    }
    return false;
}

}  // namespace karvo::render
