// The page picture and the virtual canvas: a white RGB32 QImage at screen resolution, drawn
// through QtPainterSurface.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>

#include "surface/page_units.h"
#include "surface/qt_painter_surface.h"

namespace karvo::surface {

/// The page's size in pixels for the given twips per pixel, each side rounded to the nearest
/// integer, halves to even (15 twips per pixel: 794 × 1123). A side whose twips per pixel is
/// not positive, or too small for an int, is 0.
[[nodiscard]] QSize pagePixelSize(double twipsPerPixelX, double twipsPerPixelY);

namespace detail {
/// The image and its painter, built before the QtPainterSurface that draws with them.
struct RasterTarget {
    RasterTarget(QSize size, double dpiX, double dpiY);
    QImage m_image;
    QPainter m_devicePainter;
};
}  // namespace detail

/// The page picture or the virtual canvas: one image drawn in its own pixels.
class QtRasterSurface : private detail::RasterTarget, public QtPainterSurface {
  public:
    /// A white image of `size` pixels (each side at least 1) whose dots per metre say `dpiX` ×
    /// `dpiY` dots per inch, so that a saved PNG carries the resolution (a resolution of 0 or less
    /// keeps Qt's default of 96).
    QtRasterSurface(QSize size, double dpiX, double dpiY);

    /// The picture. Its painter stays active while the surface lives: read or change pixels
    /// freely, but do not replace the image or open a second QPainter on it.
    [[nodiscard]] const QImage& image() const { return m_image; }
    [[nodiscard]] QImage& image() { return m_image; }
};

}  // namespace karvo::surface
