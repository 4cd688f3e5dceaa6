// SPDX-License-Identifier: MIT
// The printer page: one A4 portrait page on a QPrinter (the default printer or a PDF file) in
// printer pixels, origin at the page's top-left corner, drawn through QtPainterSurface.
#pragma once

#include <QPainter>
#include <QPrinter>
#include <QString>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "painter/pdf_paths.h"
#include "painter/qt_painter_surface.h"

namespace karvo::surface {

namespace detail {
/// The printer and its painter, built before the QtPainterSurface that draws with them.
struct PrinterTarget {
    PrinterTarget(std::unique_ptr<QPrinter> owned, QPrinter& printer);
    /// Ends a document that was not finished; when memory runs out while the page is written
    /// then, the painter is let go without its ending.
    ~PrinterTarget();
    PrinterTarget(const PrinterTarget&) = delete;
    PrinterTarget& operator=(const PrinterTarget&) = delete;
    std::unique_ptr<QPrinter> m_ownedPrinter;
    QPrinter& m_printer;
    QPainter m_devicePainter;
};
}  // namespace detail

/// One page on a printer; made by open or toPdf. The document ends with
/// finish, or when the surface is destroyed.
class QtPrinterSurface : private detail::PrinterTarget, public QtPainterSurface {
  public:
    /// Sets `printer` (made with QPrinter::HighResolution) up for the program's page: `dpi`
    /// printer pixels per inch, A4 portrait, full page without margins, so that device units
    /// are printer pixels from the page's top-left corner.
    static void setUpPage(QPrinter& printer, int dpi);

    /// Starts the page on `printer`, set up by the caller (see setUpPage) and outliving the
    /// surface. nullptr, with `*error` set when given, when the printer does not start.
    [[nodiscard]] static std::unique_ptr<QtPrinterSurface> open(QPrinter& printer, QString* error);

    /// Starts the page as a PDF file at `path` with `dpi` printer pixels per inch; its text
    /// stays text, with the fonts embedded. nullptr, with `*error` set when given, when `dpi`
    /// is not positive or the file cannot be written.
    [[nodiscard]] static std::unique_ptr<QtPrinterSurface> toPdf(const QString& path, int dpi,
                                                                 QString* error);

    /// Ends the document: the file is complete or the job is sent. False, with `*error` set
    /// when given, when that fails. Nothing may be drawn afterwards; a second call returns the
    /// first call's result.
    bool finish(QString* error = nullptr);

    /// The printer drawn on.
    [[nodiscard]] const QPrinter& printer() const { return m_printer; }

    /// Lines and polygons go to the printer without the points that change nothing printed
    /// (see dropRedundantPoints): a mesh line of 32767 points, most of them on the same few
    /// printer pixels, is sent as the few thousand that make its shape. On Qt's PDF engine
    /// their paths are written straight into the page stream (PdfPathWriter), in the bytes
    /// the painter's calls would write.
    void fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) override;
    void polyline(std::span<const DevPoint> points, const Pen& pen) override;

    /// A mesh line's points without those that change nothing printed, worked out on the
    /// thread that makes the line, so that the drawing thread only hands them to the printer.
    void planHidingLine(std::span<const DevPoint> polygon, int outlineWidth,
                        std::span<const DevPoint> curve, const Pen& pen,
                        std::unique_ptr<LinePlan>& plan) const override;
    /// The fill and the polyline of fillPolygon and polyline, from the plan's points (and,
    /// on Qt's PDF engine, their paths' text) when there is one.
    void hidingLine(std::span<const DevPoint> polygon, Rgb color, int outlineWidth,
                    std::span<const DevPoint> curve, const Pen& pen, const LinePlan* plan) override;

    /// With `on` false, every path goes through the painter, as on any other engine (the page
    /// is the same); on by default.
    void setDirectPaths(bool on) { m_paths.setDirect(on); }

  private:
    QtPrinterSurface(std::unique_ptr<QPrinter> owned, QPrinter& printer);

    // fillPolygon and polyline of points already thinned; `path` is their text or empty.
    void paintPolygon(std::span<const DevPoint> points, std::string_view path, Rgb color,
                      int outlineWidth);
    void paintLine(std::span<const DevPoint> points, std::string_view path, const Pen& pen);

    static std::unique_ptr<QtPrinterSurface> start(std::unique_ptr<QPrinter> owned,
                                                   QPrinter& printer, QString* error);

    bool m_finished = false;
    QString m_finishError;
    std::vector<DevPoint> m_points;  // the points sent, reused from call to call
    PdfPathWriter m_paths;
};

}  // namespace karvo::surface
