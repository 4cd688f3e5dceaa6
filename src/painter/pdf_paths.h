// SPDX-License-Identifier: MIT
// Polygons and polylines of integer points on Qt's own PDF engine, written straight into its
// page stream in the bytes the engine writes for the same painter calls.
#pragma once

#include <QPainter>
#include <QPolygon>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "surface/draw_surface.h"

class QPdfEnginePrivate;

namespace karvo::surface {

/// Appends to `out` the path operators Qt's PDF engine writes for a polygon (`closed`) or a
/// polyline of `points` drawn with a simple pen and no transform, without the painting
/// operator: the first point with "m", each point that differs from the one before with "l",
/// for a polygon the first point again when the last differs from it, and "h" when the path
/// ends where it began. Numbers are written in decimal with a space after each. Nothing for
/// fewer than two points.
void appendPdfPath(std::span<const DevPoint> points, bool closed, std::string& out);

/// On Qt's own PDF engine of the Qt version the program was built with (see PdfPathWriter),
/// moves the page stream the engine has begun on `painter` from memory into an unnamed file in
/// the temporary folder, which the engine reads back, a piece at a time, when it compresses the
/// page at its end: its memory then no longer grows with what the page draws (a mesh of 10^8
/// heights writes half a gigabyte of paths). The document's bytes are the same. False, with the
/// stream left in memory, on any other engine or when no such file can be had.
bool movePageStreamToFile(QPainter& painter);

/// Draws polygons and polylines on a painter as QPainter::drawPolygon(Qt::OddEvenFill) and
/// QPainter::drawPolyline do, with the painter's pen and brush. On Qt's own PDF engine of the
/// Qt version the program was built with, the painter's pending state goes to the engine as
/// the painter would send it, and the path's text (appendPdfPath) goes straight into the page
/// stream, so that the page is byte for byte the one of the painter's calls; any other engine,
/// a pen the engine does not stroke natively, a transform or a state the text does not stand
/// for goes through the painter.
class PdfPathWriter {
  public:
    /// Draws on `painter`, active on its device for the writer's lifetime.
    explicit PdfPathWriter(QPainter& painter);

    /// True when the painter's engine is the one whose page stream is written straight.
    [[nodiscard]] bool direct() const { return m_engine != nullptr; }
    /// With `on` false every call goes through the painter (the page is the same).
    void setDirect(bool on);
    /// How many paths were written straight into the page stream so far.
    [[nodiscard]] std::size_t pathsWritten() const { return m_written; }

    /// As QPainter::drawPolygon(points, Qt::OddEvenFill). `path` is appendPdfPath(points,
    /// true) when the caller has it, else empty (then worked out here).
    void drawPolygon(std::span<const DevPoint> points, std::string_view path = {});
    /// As QPainter::drawPolyline(points); `path` as for drawPolygon, of an open path.
    void drawPolyline(std::span<const DevPoint> points, std::string_view path = {});

  private:
    // Writes the path into the page stream; false when the painter must draw it.
    bool drawDirect(std::span<const DevPoint> points, bool closed, std::string_view path);
    const QPolygon& toQPolygon(std::span<const DevPoint> points);

    QPainter& m_painter;
    QPdfEnginePrivate* m_engine = nullptr;   // set while writing straight
    QPdfEnginePrivate* m_reached = nullptr;  // the engine found when the writer was made
    std::size_t m_written = 0;
    std::string m_path;
    QPolygon m_polygon;
};

}  // namespace karvo::surface
