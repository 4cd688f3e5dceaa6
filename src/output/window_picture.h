// SPDX-License-Identifier: MIT
// The part of a page picture that a metafile window shows: the bitmap of a selection.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "render/page_scale.h"

namespace karvo::output {

/// The pixels of a page picture of `page` pixels with `screen` twips per pixel that the
/// metafile window `window` shows: its edges rounded to pixels (halves to even) and kept on
/// the page. Empty when none.
[[nodiscard]] QRect windowPixels(QSize page, const render::MetaWindow& window,
                                 render::TwipsPerPixel screen);

/// The dots per metre, x and y, of a window picture with `screen` twips per pixel: the
/// picture keeps its size in millimetres.
[[nodiscard]] QPoint windowDotsPerMeter(render::TwipsPerPixel screen);

/// The part of `page`, a page picture with `screen` twips per pixel, that the
/// metafile window `window` shows, as a picture of its own with that resolution. The
/// window's edges are rounded to pixels (halves to even) and kept inside the page.
[[nodiscard]] QImage windowPicture(const QImage& page, const render::MetaWindow& window,
                                   render::TwipsPerPixel screen);

}  // namespace karvo::output
