// SPDX-License-Identifier: MIT
// The printer page on a QPrinter: page set-up, start on a printer or a PDF file, and the end
// of the document.
#include "painter/qt_printer_surface.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "painter/redundant_points.h"

namespace karvo::surface {
namespace {

void setError(QString* error, const QString& text) {
    if (error != nullptr) *error = text;
}

bool checkResolution(int dpi, QString* error) {
    if (dpi > 0) return true;
    setError(error,
             QStringLiteral("The printer resolution must be positive, not %1 dpi.").arg(dpi));
    return false;
}

QString targetName(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                         : printer.printerName();
}

}  // namespace

namespace {

// A mesh line's points as the printer gets them.
struct PrinterLinePlan final : LinePlan {
    std::vector<DevPoint> polygon;
    std::vector<DevPoint> curve;
    // Their paths' text in the page stream (appendPdfPath), when it is written straight.
    std::string polygonPath;
    std::string curvePath;
};

}  // namespace

void QtPrinterSurface::planHidingLine(std::span<const DevPoint> polygon, int outlineWidth,
                                      std::span<const DevPoint> curve, const Pen& pen,
                                      std::unique_ptr<LinePlan>& plan) const {
    (void)outlineWidth, (void)pen;
    auto* made = dynamic_cast<PrinterLinePlan*>(plan.get());
    if (made == nullptr) {
        plan = std::make_unique<PrinterLinePlan>();
        made = static_cast<PrinterLinePlan*>(plan.get());
    }
    dropRedundantPoints(polygon, made->polygon);
    dropRedundantPoints(curve, made->curve);
    made->polygonPath.clear();
    made->curvePath.clear();
    if (!m_paths.direct()) return;
    appendPdfPath(made->polygon, true, made->polygonPath);
    appendPdfPath(made->curve, false, made->curvePath);
}

void QtPrinterSurface::hidingLine(std::span<const DevPoint> polygon, Rgb color, int outlineWidth,
                                  std::span<const DevPoint> curve, const Pen& pen,
                                  const LinePlan* plan) {
    const auto* made = dynamic_cast<const PrinterLinePlan*>(plan);
    if (made == nullptr) {
        // Through the virtual fillPolygon and polyline, as without plans.
        QtPainterSurface::hidingLine(polygon, color, outlineWidth, curve, pen, nullptr);
        return;
    }
    paintPolygon(made->polygon, made->polygonPath, color, outlineWidth);
    paintLine(made->curve, made->curvePath, pen);
}

void QtPrinterSurface::fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) {
    dropRedundantPoints(points, m_points);
    paintPolygon(m_points, {}, color, outlineWidth);
}

void QtPrinterSurface::polyline(std::span<const DevPoint> points, const Pen& pen) {
    dropRedundantPoints(points, m_points);
    paintLine(m_points, {}, pen);
}

void QtPrinterSurface::paintPolygon(std::span<const DevPoint> points, std::string_view path,
                                    Rgb color, int outlineWidth) {
    if (!m_paths.direct()) {
        QtPainterSurface::fillPolygon(points, color, outlineWidth);
        return;
    }
    // The painter calls of QtPainterSurface::fillPolygon on a device that is no image.
    if (points.empty()) return;
    m_devicePainter.setPen(linePen(color, outlineWidth));
    m_devicePainter.setBrush(QColor(color.r, color.g, color.b));
    m_paths.drawPolygon(points, path);
}

void QtPrinterSurface::paintLine(std::span<const DevPoint> points, std::string_view path,
                                 const Pen& pen) {
    if (!m_paths.direct()) {
        QtPainterSurface::polyline(points, pen);
        return;
    }
    // Those of QtPainterSurface::polyline.
    if (points.size() < 2) return;
    m_devicePainter.setPen(linePen(pen.color, pen.width));
    m_paths.drawPolyline(points, path);
}

detail::PrinterTarget::PrinterTarget(std::unique_ptr<QPrinter> owned, QPrinter& printer)
    : m_ownedPrinter(std::move(owned)), m_printer(printer) {
    m_devicePainter.begin(&m_printer);
}

detail::PrinterTarget::~PrinterTarget() {
    if (!m_devicePainter.isActive()) return;
    // The page given up (its drawing ran out of memory, say) still ends its document, and
    // Qt's ending writes and compresses the whole page. A destructor must not throw: when
    // that ending cannot have its memory, the engine is made inactive, so that the painter's
    // own destructor does not end it again.
    try {
        m_devicePainter.end();
    } catch (const std::bad_alloc&) {
        if (QPaintEngine* engine = m_devicePainter.paintEngine()) engine->setActive(false);
    }
}

QtPrinterSurface::QtPrinterSurface(std::unique_ptr<QPrinter> owned, QPrinter& printer)
    : detail::PrinterTarget(std::move(owned), printer),
      QtPainterSurface(m_devicePainter),
      m_paths(m_devicePainter) {}

void QtPrinterSurface::setUpPage(QPrinter& printer, int dpi) {
    printer.setResolution(dpi);
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    // The page is drawn to its edges; what the printer cannot reach is its own affair.
    layout.setMode(QPageLayout::FullPageMode);
    printer.setPageLayout(layout);
    printer.setFullPage(true);
}

std::unique_ptr<QtPrinterSurface> QtPrinterSurface::start(std::unique_ptr<QPrinter> owned,
                                                          QPrinter& printer, QString* error) {
    std::unique_ptr<QtPrinterSurface> surface(new QtPrinterSurface(std::move(owned), printer));
    if (surface->m_devicePainter.isActive()) {
        // On Qt's PDF engine (a PDF file, and CUPS's print jobs), the page's paths wait for
        // the page's end in a file instead of in memory, where they would take up several
        // times what the document does; elsewhere this does nothing.
        movePageStreamToFile(surface->m_devicePainter);
        return surface;
    }
    setError(error, QStringLiteral("Cannot start printing on \"%1\".").arg(targetName(printer)));
    return nullptr;
}

std::unique_ptr<QtPrinterSurface> QtPrinterSurface::open(QPrinter& printer, QString* error) {
    return start(nullptr, printer, error);
}

std::unique_ptr<QtPrinterSurface> QtPrinterSurface::toPdf(const QString& path, int dpi,
                                                          QString* error) {
    if (!checkResolution(dpi, error)) return nullptr;
    // Qt's PDF engine only says that it did not start; the file itself says why.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
        return nullptr;
    }
    file.close();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setCreator(QStringLiteral("KARVO"));
    setUpPage(*printer, dpi);
    QPrinter& target = *printer;
    return start(std::move(printer), target, error);
}

bool QtPrinterSurface::finish(QString* error) {
    if (!m_finished) {
        m_finished = true;
        const bool ended = m_devicePainter.end();
        const QPrinter::PrinterState state = m_printer.printerState();
        const bool written = m_printer.outputFormat() != QPrinter::PdfFormat ||
                             QFileInfo(m_printer.outputFileName()).size() > 0;
        if (!ended || state == QPrinter::Error || state == QPrinter::Aborted || !written) {
            m_finishError =
                QStringLiteral("Cannot finish printing on \"%1\".").arg(targetName(m_printer));
        }
    }
    if (m_finishError.isEmpty()) return true;
    setError(error, m_finishError);
    return false;
}

}  // namespace karvo::surface
