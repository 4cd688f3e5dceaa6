// DrawSurface over a QPainter: polygons, lines and turned text in device pixels.
#include "surface/qt_painter_surface.h"

#include <QColor>
#include <QPen>
#include <QPolygon>
#include <QString>
#include <algorithm>

namespace karvo::surface {
namespace {

// Carries out the drawing calls on a QPainter in integer device pixels. Geometry calls bring their
// colours and widths as arguments and set the painter's pen or brush from them before drawing, so
// they rely on nothing an earlier call left there. Text depends on a stack instead: selectFont
// pushes a font with its metrics, measuring and writing read the top entry, and restoreFont pops
// it.
QColor toQColor(Rgb color) { return QColor(color.r, color.g, color.b); }

QPolygon toQPolygon(std::span<const DevPoint> points) {
    QPolygon polygon(static_cast<qsizetype>(points.size()));
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        polygon.setPoint(i, points[static_cast<std::size_t>(i)].x,
                         points[static_cast<std::size_t>(i)].y);
    }
    return polygon;
}

// A negative width becomes 0, which Qt draws as a one-pixel cosmetic line.
QPen linePen(Rgb color, int width) {
    const int w = std::max(0, width);
    // A one-pixel line leaves out its last pixel, as GDI's do; wider lines get square ends so
    // that the corners of a path drawn leg by leg stay closed. Sharp miters fall back to bevels.
    return QPen(QBrush(toQColor(color)), w, Qt::SolidLine, w <= 1 ? Qt::FlatCap : Qt::SquareCap,
                Qt::MiterJoin);
}

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QtPainterSurface::QtPainterSurface(QPainter& painter) : m_painter(painter) {
    if (m_painter.isActive()) {
        // GDI fills and strokes whole pixels; only text is smoothed.
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    }
}

void QtPainterSurface::fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) {
    if (points.empty()) return;
    m_painter.setPen(linePen(color, outlineWidth));
    m_painter.setBrush(toQColor(color));
    // Under the odd-even rule, an area the outline encloses twice stays unfilled, such as the
    // middle of a five-pointed star drawn in one stroke.
    m_painter.drawPolygon(toQPolygon(points), Qt::OddEvenFill);
}

void QtPainterSurface::polyline(std::span<const DevPoint> points, const Pen& pen) {
    if (points.size() < 2) return;
    m_painter.setPen(linePen(pen.color, pen.width));
    m_painter.drawPolyline(toQPolygon(points));
}

void QtPainterSurface::strokePath(DevPoint start, std::span<const LineLeg> legs) {
    QPoint from(start.x, start.y);
    const Pen* current = nullptr;
    for (const LineLeg& leg : legs) {
        // The pen is set only when it differs from the previous leg's: pens A, A, B cost two
        // changes. The null pointer forces the first one.
        if (current == nullptr || !(*current == leg.pen)) {
            m_painter.setPen(linePen(leg.pen.color, leg.pen.width));
            current = &leg.pen;
        }
        const QPoint to(leg.to.x, leg.to.y);
        m_painter.drawLine(from, to);
        from = to;
    }
}

void QtPainterSurface::selectFont(const FontSpec& font) {
    // Font and metrics are made for the same device, so that measured widths fit what is drawn on
    // it.
    const QFont qfont = m_fonts.makeQFont(font, m_painter.device());
    m_fontStack.push_back(SelectedFont{qfont, QFontMetricsF(qfont, m_painter.device()),
                                       font.escapement / 10.0, isEmptyFont(font)});
}

void QtPainterSurface::restoreFont() {
    if (!m_fontStack.empty()) m_fontStack.pop_back();
}

const QtPainterSurface::SelectedFont* QtPainterSurface::currentFont() const {
    // An empty font on top hides the fonts below it; text does not fall back to them.
    if (m_fontStack.empty() || m_fontStack.back().empty) return nullptr;
    return &m_fontStack.back();
}

void QtPainterSurface::drawText(DevPoint ref, std::string_view text) {
    const SelectedFont* font = currentFont();
    if (font == nullptr || text.empty()) return;
    // Keeps the shift, turn, pen and font of the text from reaching later geometry calls.
    m_painter.save();
    m_painter.translate(ref.x, ref.y);
    // Escapement turns counter-clockwise; the device's y axis points down.
    if (font->escapementDegrees != 0.0) m_painter.rotate(-font->escapementDegrees);
    m_painter.setPen(QPen(Qt::black));
    m_painter.setFont(font->font);
    // Qt places text by its baseline, hence the ascent, which is applied in turned coordinates:
    // with ref (100, 200), ascent 12 and escapement 900, the baseline starts at (112, 200) and
    // runs upwards.
    m_painter.drawText(QPointF(0.0, font->metrics.ascent()), toQString(text));
    m_painter.restore();
}

double QtPainterSurface::textWidth(std::string_view text) {
    const SelectedFont* font = currentFont();
    return font == nullptr ? 0.0 : font->metrics.horizontalAdvance(toQString(text));
}

double QtPainterSurface::textHeight(std::string_view /*text*/) {
    const SelectedFont* font = currentFont();
    return font == nullptr ? 0.0 : font->metrics.ascent() + font->metrics.descent();
}

}  // namespace karvo::surface
