// SPDX-License-Identifier: MIT
// The page picture and the virtual canvas on a QImage.
#include "painter/qt_raster_surface.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QColor>
#include <QPen>
#include <QPolygon>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace karvo::surface {
namespace {

// Draws either on a whole page image or on one horizontal band of it, which keeps full-picture
// coordinates but makes only the pages holding the band's rows accessible. Both targets prepare
// their pixels and resolution first and then start a painter, which the shared drawing code uses.
// The band surface also records, per column, a row below which no coloured ink lies. Coloured
// drawing raises these marks, and white polygon fills read them to skip areas that are still
// white.
constexpr double kMetresPerInch = 0.0254;

// A zero divisor gives infinity or NaN, which fails the range test and returns 0. The test comes
// before the cast because converting an out-of-range double to int is undefined. For example,
// 12240 twips at 15 per pixel give 816.
int pagePixels(int twips, double twipsPerPixel) {
    const double pixels = std::nearbyint(twips / twipsPerPixel);
    const bool fits = twipsPerPixel > 0.0 && pixels <= std::numeric_limits<int>::max();
    return fits ? static_cast<int>(pixels) : 0;
}

// QImage stores whole dots per metre, so 96 dpi becomes 3779.53 and is rounded to 3780. A dpi of
// zero or less keeps the image's default.
void setResolution(QImage& image, double dpiX, double dpiY) {
    if (dpiX > 0.0) image.setDotsPerMeterX(static_cast<int>(std::nearbyint(dpiX / kMetresPerInch)));
    if (dpiY > 0.0) image.setDotsPerMeterY(static_cast<int>(std::nearbyint(dpiY / kMetresPerInch)));
}

}  // namespace

QSize pagePixelSize(double twipsPerPixelX, double twipsPerPixelY) {
    return {pagePixels(kPageWidthTwips, twipsPerPixelX),
            pagePixels(kPageHeightTwips, twipsPerPixelY)};
}

// Sizes are raised to at least one pixel, since a painter cannot begin on a null image.
detail::RasterTarget::RasterTarget(QSize size, double dpiX, double dpiY)
    : m_image(std::max(1, size.width()), std::max(1, size.height()), QImage::Format_RGB32) {
    m_image.fill(Qt::white);
    setResolution(m_image, dpiX, dpiY);
    m_devicePainter.begin(&m_image);
}

// The painter belongs to the target base, so that base must be constructed first; the order in the
// class declaration decides this, not the order written here.
QtRasterSurface::QtRasterSurface(QSize size, double dpiX, double dpiY)
    : detail::RasterTarget(size, dpiX, dpiY), QtPainterSurface(m_devicePainter) {}

namespace {

std::size_t pageBytes() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

std::size_t roundDown(std::size_t v, std::size_t to) { return v / to * to; }

}  // namespace

detail::BandTarget::BandTarget(QSize size, double dpiX, double dpiY, int top, int rows) {
    const int width = std::max(1, size.width());
    const int height = std::max(1, size.height());
    // The band is forced inside the picture with at least one row: height 100, top 90 and rows 50
    // leave 10 rows.
    m_top = std::clamp(top, 0, height - 1);
    m_rows = std::clamp(rows, 1, height - m_top);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const std::size_t page = pageBytes();
    // Adding page - 1 before rounding down rounds up: with 4096-byte pages, 5000 bytes map 8192.
    m_mappedBytes = roundDown(rowBytes * static_cast<std::size_t>(height) + page - 1, page);
    // Addresses for the whole picture, none of them usable: a pixel written outside the band
    // would end the program at once instead of landing in other memory.
    m_memory = ::mmap(nullptr, m_mappedBytes, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m_memory == MAP_FAILED) {
        m_memory = nullptr;
        throw std::bad_alloc();
    }
    auto* const bytes = static_cast<std::uint8_t*>(m_memory);
    // Protection works on whole pages, so the band's start is rounded down and its end up. With
    // 4000-byte rows and 4096-byte pages, rows 2 and 3 (bytes 8000 to 15999) open bytes 4096 to
    // 16383.
    const std::size_t first = roundDown(rowBytes * static_cast<std::size_t>(m_top), page);
    const std::size_t end =
        std::min(m_mappedBytes,
                 roundDown(rowBytes * static_cast<std::size_t>(m_top + m_rows) + page - 1, page));
    if (::mprotect(bytes + first, end - first, PROT_READ | PROT_WRITE) != 0) {
        ::munmap(m_memory, m_mappedBytes);
        // The destructor does not run when the constructor throws, so the mapping is released
        // here.
        m_memory = nullptr;
        throw std::bad_alloc();
    }
    // Only the band is whitened; filling the whole image would touch inaccessible rows.
    std::memset(bytes + rowBytes * static_cast<std::size_t>(m_top), 0xFF,
                rowBytes * static_cast<std::size_t>(m_rows));
    // The image borrows this memory without owning it. A deep copy of the image would read the
    // inaccessible rows too.
    m_image = QImage(bytes, width, height, static_cast<qsizetype>(rowBytes), QImage::Format_RGB32);
    setResolution(m_image, dpiX, dpiY);
    m_devicePainter.begin(&m_image);
    m_devicePainter.setClipRect(QRect(0, m_top, width, m_rows));
}

// The painter must end before its image goes, and the image before the memory it points into.
detail::BandTarget::~BandTarget() {
    if (m_devicePainter.isActive()) m_devicePainter.end();
    m_image = QImage();
    if (m_memory != nullptr) ::munmap(m_memory, m_mappedBytes);
}

QtBandSurface::QtBandSurface(QSize size, double dpiX, double dpiY, int top, int rows)
    : detail::BandTarget(size, dpiX, dpiY, top, rows),
      QtPainterSurface(m_devicePainter),
      m_inkBottom(static_cast<std::size_t>(m_image.width()), -1) {}

// Both column bounds are inclusive and clipped to the picture: -5 to 3 marks columns 0 to 3. Marks
// only rise, and -1 means no ink. 64-bit arguments let callers add margins without overflowing
// int.
void QtBandSurface::markInk(std::int64_t left, std::int64_t right, std::int64_t bottom) {
    if (bottom < 0) return;
    const std::int64_t last = static_cast<std::int64_t>(m_inkBottom.size()) - 1;
    const int row = static_cast<int>(std::min<std::int64_t>(bottom, m_image.height() - 1));
    for (std::int64_t x = std::max<std::int64_t>(left, 0); x <= std::min(right, last); ++x) {
        int& b = m_inkBottom[static_cast<std::size_t>(x)];
        b = std::max(b, row);
    }
}

void QtBandSurface::markLine(DevPoint a, DevPoint b, int width) {
    // Caps, joins and the pen's half width stay within this margin of the two ends.
    const std::int64_t margin = 2 * std::int64_t{std::max(width, 1)} + 2;
    // The whole bounding range gets the lower end's row, even for a slope. From (10,5) to (20,50)
    // at width 1, columns 6 to 24 are marked to row 54. Marking too low only costs extra filling;
    // too high could leave old ink visible.
    markInk(std::int64_t{std::min(a.x, b.x)} - margin, std::int64_t{std::max(a.x, b.x)} + margin,
            std::int64_t{std::max(a.y, b.y)} + margin);
}

std::int64_t QtBandSurface::lowestInk(std::int64_t left, std::int64_t right) const {
    const std::int64_t last = static_cast<std::int64_t>(m_inkBottom.size()) - 1;
    std::int64_t bottom = -1;
    for (std::int64_t x = std::max<std::int64_t>(left, 0); x <= std::min(right, last); ++x)
        bottom = std::max<std::int64_t>(bottom, m_inkBottom[static_cast<std::size_t>(x)]);
    return bottom;
}

void QtBandSurface::fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) {
    if (points.empty()) return;
    std::int64_t left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const DevPoint& p : points) {
        left = std::min<std::int64_t>(left, p.x);
        right = std::max<std::int64_t>(right, p.x);
        top = std::min<std::int64_t>(top, p.y);
        bottom = std::max<std::int64_t>(bottom, p.y);
    }
    // The outline's half width, its miter joins and the rounding stay within this margin.
    const std::int64_t margin = 2 * std::int64_t{std::max(outlineWidth, 1)} + 2;
    if (color != kWhite || points.size() < 3) {
        QtPainterSurface::fillPolygon(points, color, outlineWidth);
        if (color != kWhite) markInk(left - margin, right + margin, bottom + margin);
        return;
    }
    const std::int64_t ink = lowestInk(left - margin, right + margin);
    // With no ink (-1) and a polygon near the picture's top, this test can fail; the fill is then
    // skipped below and only the outline is drawn.
    if (ink < top - margin) return;  // white on white
    const int w = std::max(0, outlineWidth);
    const QPen outline(QBrush(Qt::white), w, Qt::SolidLine, w <= 1 ? Qt::FlatCap : Qt::SquareCap,
                       Qt::MiterJoin);
    QPolygon polygon(static_cast<qsizetype>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        polygon[static_cast<qsizetype>(i)] = QPoint(points[i].x, points[i].y);
    // The inside down to the lowest ink, then the whole outline: one drawPolygon with pen and
    // brush draws the same pixels.
    const QRect band(0, m_top, m_image.width(), m_rows);
    // For a band of rows 100 to 149 and ink down to 120, the fill is clipped to rows 100 to 120.
    // Ink ending above the band needs no fill here.
    const int last = static_cast<int>(std::min<std::int64_t>(ink, m_top + m_rows - 1));
    if (last >= m_top) {
        m_devicePainter.setClipRect(
            band.intersected(QRect(0, m_top, m_image.width(), last - m_top + 1)));
        m_devicePainter.setPen(Qt::NoPen);
        m_devicePainter.setBrush(Qt::white);
        m_devicePainter.drawPolygon(polygon, Qt::OddEvenFill);
        // The full band clip must return before the outline, which is not limited by the ink, and
        // for later drawing.
        m_devicePainter.setClipRect(band);
    }
    m_devicePainter.setPen(outline);
    m_devicePainter.setBrush(Qt::NoBrush);
    m_devicePainter.drawPolygon(polygon, Qt::OddEvenFill);
}

void QtBandSurface::polyline(std::span<const DevPoint> points, const Pen& pen) {
    QtPainterSurface::polyline(points, pen);
    if (pen.color == kWhite) return;
    for (std::size_t i = 1; i < points.size(); ++i) markLine(points[i - 1], points[i], pen.width);
}

void QtBandSurface::strokePath(DevPoint start, std::span<const LineLeg> legs) {
    QtPainterSurface::strokePath(start, legs);
    DevPoint from = start;
    for (const LineLeg& leg : legs) {
        if (leg.pen.color != kWhite) markLine(from, leg.to, leg.pen.width);
        // White legs advance the start too, because the next leg begins where they end.
        from = leg.to;
    }
}

void QtBandSurface::drawText(DevPoint ref, std::string_view text) {
    QtPainterSurface::drawText(ref, text);
    // Turned or not, the glyphs stay within their advance and two cell heights of `ref`.
    const double reach = std::ceil(std::abs(textWidth(text)) + 2.0 * std::abs(textHeight())) + 2;
    // Such a reach is not converted to an integer; every column is marked to the last row instead.
    if (!std::isfinite(reach) || reach > 1e12) {
        markInk(0, m_image.width(), m_image.height());
        return;
    }
    const auto r = static_cast<std::int64_t>(reach);
    markInk(std::int64_t{ref.x} - r, std::int64_t{ref.x} + r, std::int64_t{ref.y} + r);
}

// Rows count from the top of the whole picture, so y must lie within the band to be sure of
// readable memory.
const QRgb* QtBandSurface::row(int y) const {
    return reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
}

}  // namespace karvo::surface
