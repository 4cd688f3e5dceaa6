// SPDX-License-Identifier: MIT
// The virtual canvas as the drawing run draws on it: the graphs grow on screen.
#pragma once

#include "output/progress_surface.h"

namespace karvo::ui {

/// The virtual canvas in front of its picture, shown again at short intervals.
using LiveSurface = output::ProgressSurface;

}  // namespace karvo::ui
