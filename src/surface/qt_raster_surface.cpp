// The page picture and the virtual canvas on a QImage.
#include "surface/qt_raster_surface.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <limits>

namespace karvo::surface {
namespace {

// Sizes a page in pixels and sets up the white image, with its resolution and open painter, that
// the inherited drawing code works on.
constexpr double kMetresPerInch = 0.0254;

int pagePixels(int twips, double twipsPerPixel) {
    const double pixels = std::nearbyint(twips / twipsPerPixel);
    // Checked before the cast, because converting an infinite or too large double to int is
    // undefined.
    const bool fits = twipsPerPixel > 0.0 && pixels <= std::numeric_limits<int>::max();
    return fits ? static_cast<int>(pixels) : 0;
}

void setResolution(QImage& image, double dpiX, double dpiY) {
    // QImage keeps whole dots per metre: 96 dpi / 0.0254 = 3779.53, stored as 3780.
    if (dpiX > 0.0) image.setDotsPerMeterX(static_cast<int>(std::nearbyint(dpiX / kMetresPerInch)));
    if (dpiY > 0.0) image.setDotsPerMeterY(static_cast<int>(std::nearbyint(dpiY / kMetresPerInch)));
}

}  // namespace

QSize pagePixelSize(double twipsPerPixelX, double twipsPerPixelY) {
    return {pagePixels(kPageWidthTwips, twipsPerPixelX),
            pagePixels(kPageHeightTwips, twipsPerPixelY)};
}

// Sides of 0, as pagePixelSize can return, become 1, since a painter cannot open on a null image.
detail::RasterTarget::RasterTarget(QSize size, double dpiX, double dpiY)
    : m_image(std::max(1, size.width()), std::max(1, size.height()), QImage::Format_RGB32) {
    m_image.fill(Qt::white);
    setResolution(m_image, dpiX, dpiY);
    m_devicePainter.begin(&m_image);
}

// RasterTarget must stay the first base: the QtPainterSurface constructor sets its render hints
// only on an already active painter.
QtRasterSurface::QtRasterSurface(QSize size, double dpiX, double dpiY)
    : detail::RasterTarget(size, dpiX, dpiY), QtPainterSurface(m_devicePainter) {}

}  // namespace karvo::surface
