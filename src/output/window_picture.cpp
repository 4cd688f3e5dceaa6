// SPDX-License-Identifier: MIT
// Cutting a metafile window out of a page picture.
#include "output/window_picture.h"

#include <algorithm>
#include <cmath>

namespace karvo::output {
namespace {

// A window edge in twips as a pixel edge of the page picture, kept on the page.
int pixelEdge(std::int32_t twips, float twipsPerPixel, int size) {
    const double pixel = std::nearbyint(static_cast<double>(twips) / twipsPerPixel);
    return static_cast<int>(std::clamp(pixel, 0.0, static_cast<double>(size)));
}

}  // namespace

QRect windowPixels(QSize page, const render::MetaWindow& window, render::TwipsPerPixel screen) {
    const int left = pixelEdge(window.origin.x, screen.x, page.width());
    const int top = pixelEdge(window.origin.y, screen.y, page.height());
    const int right = pixelEdge(window.origin.x + window.extX, screen.x, page.width());
    const int bottom = pixelEdge(window.origin.y + window.extY, screen.y, page.height());
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

QPoint windowDotsPerMeter(render::TwipsPerPixel screen) {
    // Inches of 0.0254 m.
    return {static_cast<int>(std::lround(screen.dpiX() / 0.0254)),
            static_cast<int>(std::lround(screen.dpiY() / 0.0254))};
}

QImage windowPicture(const QImage& page, const render::MetaWindow& window,
                     render::TwipsPerPixel screen) {
    const QRect pixels = windowPixels(page.size(), window, screen);
    if (pixels.isEmpty()) return {};
    QImage part = page.copy(pixels);
    const QPoint dots = windowDotsPerMeter(screen);
    part.setDotsPerMeterX(dots.x());
    part.setDotsPerMeterY(dots.y());
    return part;
}

}  // namespace karvo::output
