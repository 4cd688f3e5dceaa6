// The part of a page picture that a metafile window shows: the bitmap of a selection.
#pragma once

#include <QImage>

#include "render/page_scale.h"

namespace karvo::output {

/// The part of `page`, a page picture with `screen` twips per pixel, that the
/// metafile window `window` shows, as a picture of its own with that resolution. The
/// window's edges are rounded to pixels (halves to even) and kept inside the page.
[[nodiscard]] QImage windowPicture(const QImage& page, const render::MetaWindow& window,
                                   render::TwipsPerPixel screen);

}  // namespace karvo::output
