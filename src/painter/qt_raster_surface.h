// SPDX-License-Identifier: MIT
// The page picture and the virtual canvas: a white RGB32 QImage at screen resolution, drawn
// through QtPainterSurface.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "painter/qt_painter_surface.h"
#include "surface/page_units.h"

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

/// The band's memory, its image and its painter, built before the QtPainterSurface.
struct BandTarget {
    BandTarget(QSize size, double dpiX, double dpiY, int top, int rows);
    ~BandTarget();
    BandTarget(const BandTarget&) = delete;
    BandTarget& operator=(const BandTarget&) = delete;
    void* m_memory = nullptr;  // the whole picture's addresses; only the band's hold memory
    std::size_t m_mappedBytes = 0;
    int m_top = 0;
    int m_rows = 0;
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

/// One band of rows of a page picture: to the painter a white image of the whole `size`, of
/// which only rows top .. top + rows − 1 hold memory, and its drawing clipped to them. Qt cuts
/// lines at the edges of the device, not of the clip, and clips every other drawing pixel by
/// pixel, so the band's pixels are those of the same rows of the whole picture drawn with the
/// same calls (a QtRasterSurface of `size`). The picture's other rows are addresses without
/// memory: the image is never copied or read outside the band. The band is drawn by the
/// painter alone (the surface's own pixel rules draw only on an unclipped picture).
class QtBandSurface : private detail::BandTarget, public QtPainterSurface {
  public:
    /// The band of `rows` rows from row `top` (kept within the picture, at least one row) of a
    /// picture of `size` pixels (each side at least 1) at `dpiX` × `dpiY` dots per inch.
    /// Throws std::bad_alloc when the addresses or the band's memory cannot be had.
    QtBandSurface(QSize size, double dpiX, double dpiY, int top, int rows);

    /// The first row of the band and the number of its rows.
    [[nodiscard]] int top() const { return m_top; }
    [[nodiscard]] int rows() const { return m_rows; }
    /// The picture's size and resolution, as of the whole picture.
    [[nodiscard]] QSize size() const { return m_image.size(); }
    [[nodiscard]] int dotsPerMeterX() const { return m_image.dotsPerMeterX(); }
    [[nodiscard]] int dotsPerMeterY() const { return m_image.dotsPerMeterY(); }
    /// The pixels of row `y` of the picture, a row of the band.
    [[nodiscard]] const QRgb* row(int y) const;

    /// A white polygon is filled only down to the lowest row that the band's drawing may have
    /// made other than white in its columns, and not at all where they are all white: white
    /// on white changes nothing. The other calls are drawn as on every Qt surface, and raise
    /// those rows.
    void fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) override;
    void polyline(std::span<const DevPoint> points, const Pen& pen) override;
    void strokePath(DevPoint start, std::span<const LineLeg> legs) override;
    void drawText(DevPoint ref, std::string_view text) override;

  private:
    // Columns left .. right may differ from white down to row `bottom`.
    void markInk(std::int64_t left, std::int64_t right, std::int64_t bottom);
    void markLine(DevPoint a, DevPoint b, int width);
    // The lowest row of columns left .. right that may differ from white; -1 for none.
    [[nodiscard]] std::int64_t lowestInk(std::int64_t left, std::int64_t right) const;

    std::vector<int> m_inkBottom;  // per column, in the picture's rows
};

}  // namespace karvo::surface
