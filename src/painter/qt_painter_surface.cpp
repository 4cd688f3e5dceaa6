// SPDX-License-Identifier: MIT
// DrawSurface over a QPainter: polygons, lines and turned text in device pixels.
#include "painter/qt_painter_surface.h"

#include <QColor>
#include <QImage>
#include <QPaintDevice>
#include <QPen>
#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

#include "painter/text_pieces.h"

namespace karvo::surface {
namespace {

QColor toQColor(Rgb color) { return QColor(color.r, color.g, color.b); }

constexpr QRgb kWhitePixel = 0xFFFFFFFF;

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

namespace {

// The painter's device when it is an image, else nullptr.
QImage* imageOf(QPainter& painter) {
    QPaintDevice* device = painter.isActive() ? painter.device() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
    return static_cast<QImage*>(device);
}

// The size of the RGB32 image that the general paths draw square pens on, else an empty size.
QSize generalPathsImage(QPainter& painter) {
    const QImage* image = fastPathsOn() ? nullptr : imageOf(painter);
    return image != nullptr && image->format() == QImage::Format_RGB32 ? image->size() : QSize();
}

}  // namespace

// What planHidingLine works out for one mesh line on the image.
struct QtPainterSurface::HidingPlan final : LinePlan {
    // A mesh line drawn in one go (drawHidingLine) when made; else the parts below.
    MeshLinePlan mesh;
    PolygonRowsPlan rows;
    FillScratch scratch;
    ThinPathPlan outline;
    ThinPathPlan curve;
    // The polygon's extent.
    std::int64_t left = 0, right = 0, top = 0;
};

QPen QtPainterSurface::linePen(Rgb color, int width) {
    const int w = std::max(0, width);
    // A one-pixel line leaves out its last pixel, as GDI's do; wider lines get square ends so
    // that the corners of a path drawn leg by leg stay closed. Sharp miters fall back to bevels.
    return QPen(QBrush(toQColor(color)), w, Qt::SolidLine, w <= 1 ? Qt::FlatCap : Qt::SquareCap,
                Qt::MiterJoin);
}

QtPainterSurface::QtPainterSurface(QPainter& painter)
    // On the general paths no image is tracked, so every call goes through the painter.
    : m_painter(painter),
      m_ink(fastPathsOn() ? imageOf(painter) : nullptr),
      m_generalImage(generalPathsImage(painter)) {
    if (m_ink.tracks()) {
        const PixelBuffer pixels = m_ink.pixels();
        m_planWidth = pixels.width;
        m_planHeight = pixels.height;
    }
    if (m_painter.isActive()) {
        // GDI fills and strokes whole pixels; only text is smoothed.
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    }
}

const QPolygon& QtPainterSurface::toQPolygon(std::span<const DevPoint> points) {
    m_polygon.resize(static_cast<qsizetype>(points.size()));
    QPoint* out = m_polygon.data();
    for (std::size_t i = 0; i < points.size(); ++i) out[i] = QPoint(points[i].x, points[i].y);
    return m_polygon;
}

const QPolygon& QtPainterSurface::bandPolygon(std::span<const DevPoint> points, int bottom) {
    // The rows down to `bottom` are sampled at their centres: an edge between two vertices
    // below them crosses none, so a run of such vertices may become one edge between its ends
    // without changing a span of those rows, and the engine has fewer edges to walk.
    const std::size_t n = points.size();
    std::size_t start = 0;
    while (start < n && points[start].y > bottom) ++start;
    m_band.resize(0);
    if (start == n) return m_band;
    for (std::size_t k = 0; k < n; ++k) {
        const DevPoint& p = points[(start + k) % n];
        m_band.append(QPoint(p.x, p.y));
        if (p.y <= bottom) continue;
        std::size_t last = k;
        while (last + 1 < n && points[(start + last + 1) % n].y > bottom) ++last;
        if (last > k) {
            const DevPoint& q = points[(start + last) % n];
            m_band.append(QPoint(q.x, q.y));
        }
        k = last;
    }
    return m_band;
}

bool QtPainterSurface::needsPainter() const {
    return m_painter.hasClipping() ||
           (m_painter.worldMatrixEnabled() && !m_painter.worldTransform().isIdentity()) ||
           m_painter.testRenderHint(QPainter::Antialiasing) ||
           m_painter.compositionMode() != QPainter::CompositionMode_SourceOver;
}

bool QtPainterSurface::strokeThin(std::span<const DevPoint> points, bool closed, Rgb color,
                                  int width, const ThinPathPlan* plan) {
    if (!m_ink.tracks() || (width > 1 && !m_squarePens) || needsPainter()) return false;
    // White skips the rows known to be white, so those must be known for the image as it is;
    // ink raises them once they are known.
    const bool white = color == kWhite;
    std::vector<int>* ink = (white ? m_ink.known() : m_ink.valid()) ? &m_ink.bottoms() : nullptr;
    const PixelBuffer pixels = m_ink.pixels();
    const QRgb pixel = qRgb(color.r, color.g, color.b);
    if (width > 1) {
        // A square pen (plans are made for one-pixel lines only). Should a pass be refused at
        // the device's edge, the painter draws the whole path over what the passes before drew,
        // in the same colour.
        const int low = -(width / 2);
        for (int dy = low; dy < low + width; ++dy) {
            for (int dx = low; dx < low + width; ++dx) {
                m_shifted.assign(points.begin(), points.end());
                for (DevPoint& p : m_shifted) p = {p.x + dx, p.y + dy};
                if (!strokeThinPath(pixels, m_shifted, closed, pixel, ink)) return false;
            }
        }
        return true;
    }
    if (plan == nullptr || !plan->fits(pixels))
        return strokeThinPath(pixels, points, closed, pixel, ink);
    if (!plan->exact()) return false;
    drawThinPath(pixels, *plan, pixel, ink);
    return true;
}

bool QtPainterSurface::sweptByPainter(std::span<const DevPoint> points, bool closed, Rgb color,
                                      int width) {
    // The general paths' square pen: what strokeThin draws on the image, through the painter.
    // A pass that strokeThinPath would refuse ends it there, as on the image: the caller's
    // painter draws the whole path over the passes before.
    if (!m_squarePens || width <= 1 || m_generalImage.isEmpty() || needsPainter()) return false;
    m_painter.setPen(linePen(color, 1));
    m_painter.setBrush(Qt::NoBrush);
    const int low = -(width / 2);
    for (int dy = low; dy < low + width; ++dy) {
        for (int dx = low; dx < low + width; ++dx) {
            m_shifted.assign(points.begin(), points.end());
            for (DevPoint& p : m_shifted) p = {p.x + dx, p.y + dy};
            if (!thinPathStrokable(m_generalImage.width(), m_generalImage.height(), m_shifted))
                return false;
            if (closed)
                m_painter.drawPolygon(toQPolygon(m_shifted), Qt::OddEvenFill);
            else
                m_painter.drawPolyline(toQPolygon(m_shifted));
        }
    }
    return true;
}

void QtPainterSurface::planHidingLine(std::span<const DevPoint> polygon, int outlineWidth,
                                      std::span<const DevPoint> curve, const Pen& pen,
                                      std::unique_ptr<LinePlan>& plan) const {
    // Only the image's own drawing of white fills and thin lines has anything to plan.
    if (m_planWidth <= 0 || outlineWidth > 1 || pen.width > 1 || polygon.size() < 3) {
        plan.reset();
        return;
    }
    auto* made = dynamic_cast<HidingPlan*>(plan.get());
    if (made == nullptr) {
        plan = std::make_unique<HidingPlan>();
        made = static_cast<HidingPlan*>(plan.get());
    }
    if (curve.data() == polygon.data() + 1 && curve.size() == polygon.size() - 2 &&
        planMeshLine(m_planWidth, m_planHeight, polygon, made->mesh))
        return;
    made->left = made->right = polygon[0].x;
    made->top = polygon[0].y;
    for (const DevPoint& p : polygon) {
        made->left = std::min<std::int64_t>(made->left, p.x);
        made->right = std::max<std::int64_t>(made->right, p.x);
        made->top = std::min<std::int64_t>(made->top, p.y);
    }
    (void)made->rows.plan(m_planWidth, m_planHeight, polygon, INT_MAX, made->scratch);
    (void)planThinPath(m_planWidth, m_planHeight, polygon, true, made->outline);
    (void)planThinPath(m_planWidth, m_planHeight, curve, false, made->curve);
}

void QtPainterSurface::hidingLine(std::span<const DevPoint> polygon, Rgb color, int outlineWidth,
                                  std::span<const DevPoint> curve, const Pen& pen,
                                  const LinePlan* plan) {
    const auto* made = dynamic_cast<const HidingPlan*>(plan);
    if (made == nullptr && drawnHere(polygon, color, outlineWidth, curve, pen)) return;
    if (made != nullptr && made->mesh.made()) {
        if (color == kWhite && m_ink.tracks() && made->mesh.fits(m_ink.pixels()) &&
            !needsPainter() && m_ink.known()) {
            drawPlannedMeshLine(m_ink.pixels(), made->mesh, polygon,
                                qRgb(pen.color.r, pen.color.g, pen.color.b), m_ink.bottoms());
            return;
        }
        DrawSurface::hidingLine(polygon, color, outlineWidth, curve, pen, nullptr);
        return;
    }
    if (made == nullptr || !m_ink.tracks() || !made->rows.fits(m_ink.pixels())) {
        // Through the virtual calls: a surface made from this one may draw them its own way.
        DrawSurface::hidingLine(polygon, color, outlineWidth, curve, pen, nullptr);
        return;
    }
    fill(polygon, color, outlineWidth, made);
    line(curve, pen, &made->curve);
}

bool QtPainterSurface::drawnHere(std::span<const DevPoint> polygon, Rgb color, int outlineWidth,
                                 std::span<const DevPoint> curve, const Pen& pen) {
    // A mesh line of thin white outline and thin curve on the image as it is: its fill, outline
    // and curve in one go. The curve must be the polygon's inside points, as the mesh passes it.
    // A surface whose painter clips (a band of a picture, which draws its own way) never gets
    // here.
    if (color != kWhite || outlineWidth > 1 || pen.width > 1 || !m_ink.tracks() ||
        polygon.size() < 4 || curve.data() != polygon.data() + 1 ||
        curve.size() != polygon.size() - 2 || needsPainter() || !m_ink.known())
        return false;
    return drawHidingLine(m_ink.pixels(), polygon, qRgb(pen.color.r, pen.color.g, pen.color.b),
                          m_ink.bottoms());
}

void QtPainterSurface::fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) {
    fill(points, color, outlineWidth, nullptr);
}

void QtPainterSurface::fill(std::span<const DevPoint> points, Rgb color, int outlineWidth,
                            const HidingPlan* plan) {
    if (points.empty()) return;
    const QPen outline = linePen(color, outlineWidth);
    if (color != kWhite || points.size() < 3 || needsPainter() || !m_ink.known()) {
        const QPolygon& polygon = toQPolygon(points);
        m_painter.setPen(outline);
        m_painter.setBrush(toQColor(color));
        m_painter.drawPolygon(polygon, Qt::OddEvenFill);
        if (color != kWhite) {
            const QRect box = polygon.boundingRect();
            m_ink.markLine({box.left(), box.top()}, {box.right(), box.bottom()}, outlineWidth);
        }
        return;
    }
    // White on white changes nothing: fill only the rows that may hold ink, then draw the
    // whole outline, which is what one drawPolygon with pen and brush does, pixel for pixel.
    std::int64_t left = points[0].x, right = left, top = points[0].y;
    if (plan != nullptr) {
        left = plan->left, right = plan->right, top = plan->top;
    } else {
        for (const DevPoint& p : points) {
            left = std::min<std::int64_t>(left, p.x);
            right = std::max<std::int64_t>(right, p.x);
            top = std::min<std::int64_t>(top, p.y);
        }
    }
    // A pixel is filled when its centre lies inside; one pixel more on each side is a margin.
    left = std::max<std::int64_t>(left - 1, 0);
    right = std::min<std::int64_t>(right + 1, m_ink.pixels().width - 1);
    top = std::max<std::int64_t>(top - 1, 0);
    const int bottom = m_ink.lowest(left, right);
    const auto filled = [&] {
        if (plan == nullptr)
            return fillPolygonRows(m_ink.pixels(), points, kWhitePixel, m_ink.bottoms(), m_fill);
        if (!plan->rows.onBuffer()) return false;
        plan->rows.fill(m_ink.pixels(), kWhitePixel, m_ink.bottoms());
        return true;
    };
    if (bottom >= top && !filled()) {
        const QPolygon& band = bandPolygon(points, bottom);
        if (band.size() >= 3) {
            m_painter.setClipRect(QRect(static_cast<int>(left), static_cast<int>(top),
                                        static_cast<int>(right - left + 1),
                                        static_cast<int>(bottom - top + 1)));
            m_painter.setPen(Qt::NoPen);
            m_painter.setBrush(toQColor(color));
            m_painter.drawPolygon(band, Qt::OddEvenFill);
            m_painter.setClipping(false);
        }
    }
    if (strokeThin(points, true, color, outlineWidth, plan != nullptr ? &plan->outline : nullptr) ||
        sweptByPainter(points, true, color, outlineWidth))
        return;
    m_painter.setPen(outline);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPolygon(toQPolygon(points), Qt::OddEvenFill);
}

void QtPainterSurface::polyline(std::span<const DevPoint> points, const Pen& pen) {
    line(points, pen, nullptr);
}

void QtPainterSurface::line(std::span<const DevPoint> points, const Pen& pen,
                            const ThinPathPlan* plan) {
    if (points.size() < 2) return;
    if (strokeThin(points, false, pen.color, pen.width, plan) ||
        sweptByPainter(points, false, pen.color, pen.width))
        return;
    m_painter.setPen(linePen(pen.color, pen.width));
    m_painter.drawPolyline(toQPolygon(points));
    if (m_ink.valid() && pen.color != kWhite)
        for (std::size_t i = 1; i < points.size(); ++i)
            m_ink.markLine(points[i - 1], points[i], pen.width);
}

void QtPainterSurface::strokePath(DevPoint start, std::span<const LineLeg> legs) {
    QPoint from(start.x, start.y);
    DevPoint at = start;
    const Pen* current = nullptr;
    for (const LineLeg& leg : legs) {
        if (current == nullptr || !(*current == leg.pen)) {
            m_painter.setPen(linePen(leg.pen.color, leg.pen.width));
            current = &leg.pen;
        }
        const QPoint to(leg.to.x, leg.to.y);
        m_painter.drawLine(from, to);
        if (leg.pen.color != kWhite) m_ink.markLine(at, leg.to, leg.pen.width);
        from = to;
        at = leg.to;
    }
}

void QtPainterSurface::selectFont(const FontSpec& font) {
    // The escapement turns the painter, not the font: one QFont serves every angle.
    const auto key = std::make_tuple(font.face, font.height, font.width);
    auto made = m_madeFonts.find(key);
    if (made == m_madeFonts.end()) {
        // A page uses a few dozen fonts; the bound only keeps a long session's list short.
        constexpr std::size_t kMaxMadeFonts = 1024;
        if (m_madeFonts.size() >= kMaxMadeFonts) m_madeFonts.clear();
        const QFont qfont = m_fonts.makeQFont(font, m_painter.device());
        made = m_madeFonts
                   .emplace(key, SelectedFont{qfont, QFontMetricsF(qfont, m_painter.device()), 0.0,
                                              isEmptyFont(font)})
                   .first;
    }
    SelectedFont selected = made->second;
    selected.escapementDegrees = font.escapement / 10.0;
    m_fontStack.push_back(std::move(selected));
}

void QtPainterSurface::restoreFont() {
    if (!m_fontStack.empty()) m_fontStack.pop_back();
}

const QtPainterSurface::SelectedFont* QtPainterSurface::currentFont() const {
    if (m_fontStack.empty() || m_fontStack.back().empty) return nullptr;
    return &m_fontStack.back();
}

void QtPainterSurface::drawText(DevPoint ref, std::string_view text) {
    const SelectedFont* font = currentFont();
    if (font == nullptr || text.empty()) return;
    m_painter.save();
    m_painter.translate(ref.x, ref.y);
    // Escapement turns counter-clockwise; the device's y axis points down.
    if (font->escapementDegrees != 0.0) m_painter.rotate(-font->escapementDegrees);
    m_painter.setPen(QPen(Qt::black));
    m_painter.setFont(font->font);
    if (text.size() <= kTextPieceBytes) {
        const QString qtext = toQString(text);
        m_painter.drawText(QPointF(0.0, font->metrics.ascent()), qtext);
        markTextInk(ref, *font, 0.0, font->metrics.horizontalAdvance(qtext));
    } else {
        drawLongText(ref, *font, text);
    }
    m_painter.restore();
}

void QtPainterSurface::drawLongText(DevPoint ref, const SelectedFont& font, std::string_view text) {
    // The device's rectangle seen along the baseline: x runs along the text from `ref`, y
    // across it. A glyph stays within its advance and two cell heights of its origin.
    const QPaintDevice* device = m_painter.device();
    bool invertible = false;
    const QTransform toText = m_painter.combinedTransform().inverted(&invertible);
    if (device == nullptr || !invertible) return;
    const QRectF seen = toText.mapRect(QRectF(0, 0, device->width(), device->height()));
    const double margin = 2.0 * (font.metrics.ascent() + font.metrics.descent());
    if (seen.bottom() < -margin || seen.top() > font.metrics.ascent() + margin) return;
    // Every piece is measured up to the last one that reaches the device, each is laid out
    // alone, and each that reaches the device is drawn at the advance of the text before it.
    double x = 0.0;
    for (std::size_t at = 0; at < text.size() && x - margin <= seen.right();) {
        const std::size_t end = textPieceEnd(text, at);
        const QString piece = toQString(text.substr(at, end - at));
        const double advance = font.metrics.horizontalAdvance(piece);
        if (x + advance + margin >= seen.left()) {
            // The toolkit places glyphs in a fixed-point type of 26 integer bits: a piece
            // near enough to `ref` is drawn from there, as the whole text would be, one
            // farther away from a painter moved along its baseline.
            constexpr double kFixedPointReach = 1 << 24;
            if (x + advance < kFixedPointReach) {
                m_painter.drawText(QPointF(x, font.metrics.ascent()), piece);
            } else {
                m_painter.save();
                m_painter.translate(x, 0.0);
                m_painter.drawText(QPointF(0.0, font.metrics.ascent()), piece);
                m_painter.restore();
            }
            markTextInk(ref, font, x, advance);
        }
        x += advance;
        at = end;
    }
}

void QtPainterSurface::markTextInk(DevPoint ref, const SelectedFont& font, double offset,
                                   double advance) {
    if (!m_ink.valid()) return;
    // Turned or not, the glyphs stay within their advance and two cell heights of where the
    // text's piece begins, `offset` along the baseline from `ref`.
    const double turn = font.escapementDegrees * std::numbers::pi / 180.0;
    const double x = ref.x + offset * std::cos(turn);
    const double y = ref.y - offset * std::sin(turn);
    const double cell = font.metrics.ascent() + font.metrics.descent();
    const double reach = std::ceil(advance + 2.0 * cell) + 2;
    constexpr double kFar = 1e15;  // beyond every picture, within std::int64_t
    const auto at = [&](double v) {
        return static_cast<std::int64_t>(std::clamp(std::floor(v), -kFar, kFar));
    };
    m_ink.mark(at(x - reach), at(x + reach), at(y + reach));
}

double QtPainterSurface::textWidth(std::string_view text) {
    const SelectedFont* font = currentFont();
    if (font == nullptr) return 0.0;
    if (text.size() <= kTextPieceBytes) return font->metrics.horizontalAdvance(toQString(text));
    double width = 0.0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = textPieceEnd(text, at);
        width += font->metrics.horizontalAdvance(toQString(text.substr(at, end - at)));
        at = end;
    }
    return width;
}

double QtPainterSurface::textHeight() {
    const SelectedFont* font = currentFont();
    return font == nullptr ? 0.0 : font->metrics.ascent() + font->metrics.descent();
}

DevRect QtPainterSurface::reach() const {
    const QPaintDevice* device = m_painter.device();
    if (device == nullptr) return kUnbounded;
    return {0, 0, device->width() - 1, device->height() - 1};
}

void QtPainterSurface::invertRectOutline(int left, int top, int right, int bottom, int thickness) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    const int t = std::max(1, thickness);
    m_painter.save();
    m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    // Four strips that share no pixel: a pixel inverted twice would vanish from the band.
    if (width <= 2 * t || height <= 2 * t) {
        m_painter.fillRect(left, top, width, height, Qt::white);
    } else {
        m_painter.fillRect(left, top, width, t, Qt::white);
        m_painter.fillRect(left, bottom - t + 1, width, t, Qt::white);
        m_painter.fillRect(left, top + t, t, height - 2 * t, Qt::white);
        m_painter.fillRect(right - t + 1, top + t, t, height - 2 * t, Qt::white);
    }
    m_painter.restore();
    m_ink.mark(left, right, bottom);
}

}  // namespace karvo::surface
