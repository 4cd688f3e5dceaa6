// SPDX-License-Identifier: MIT
// The manual's break rule, page layout and printing.
#include "ui/help_print.h"

#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <string>

#include "japanese/faces.h"
#include "painter/qt_printer_surface.h"

namespace karvo::ui {

namespace {

// `n` may exceed the length: it is clamped, so a short rest comes back whole. Working on UCS-4
// values keeps a cut from splitting a surrogate pair.
QString prefix(const QList<uint>& chars, qsizetype n) {
    n = std::min(n, chars.size());
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), n);
}

// Measures in the font selected on a printer surface drawn at `dpi`.
class SurfaceMeasurer : public ManualMeasurer {
  public:
    SurfaceMeasurer(surface::DrawSurface& surface, int dpi)
        : m_surface(surface), m_unitsPerMm(dpi / 25.4) {}
    double widthMm(const QString& text) override {
        return m_surface.textWidth(text.toStdString()) / m_unitsPerMm;
    }
    double lineHeightMm() override { return m_surface.textHeight() / m_unitsPerMm; }

  private:
    surface::DrawSurface& m_surface;
    double m_unitsPerMm;
};

}  // namespace

// Each pass starts at 50 characters and adds one at a time until the width reaches 180 mm or the
// rest runs out. If every character were 3 mm wide, a line of 130 would give pieces of 60, 60 and
// 10.
QStringList breakManualLine(const QString& line, ManualMeasurer& measurer) {
    QStringList pieces;
    QList<uint> rest = line.toUcs4();
    for (;;) {
        qsizetype n = kManualFirstBreak;
        QString piece = prefix(rest, n);
        while (measurer.widthMm(piece) < kManualWidthMm && n < rest.size())
            piece = prefix(rest, ++n);
        pieces.push_back(piece);
        // `n` stays at 50 for a shorter rest, so the signed difference can be negative. The test
        // comes after the push, which gives an empty line its one piece.
        if (rest.size() - n < 1) break;
        rest = rest.mid(n);
    }
    return pieces;
}

std::vector<ManualLine> layoutManual(const QStringList& lines, ManualMeasurer& measurer) {
    std::vector<ManualLine> out;
    const double lineHeight = measurer.lineHeightMm();
    int page = 0;
    double y = kManualTopMm;
    for (const QString& line : lines) {
        for (const QString& piece : breakManualLine(line, measurer)) {
            out.push_back({page, y, piece});
            y += lineHeight;
            // The position is tested after a line is placed, so a line may start at up to 277 mm
            // and extend below it. With 5 mm lines, tops run from 20 to 275, 52 lines, and the
            // next goes to a new page.
            if (y > kManualPageEndMm) {
                ++page;
                y = kManualTopMm;
            }
        }
    }
    return out;
}

std::optional<QString> printManual(const QStringList& lines, QPrinter& printer) {
    surface::QtPrinterSurface::setUpPage(printer, kManualPrintDpi);
    QString error;
    const auto page = surface::QtPrinterSurface::open(printer, &error);
    if (!page) return error;
    // The font must be selected before the layout, because the measurer reads widths and line
    // height from this same surface.
    page->selectFont({std::string(japanese::kFaceMincho), kManualFontHeight, kManualFontWidth, 0});
    SurfaceMeasurer measurer(*page, kManualPrintDpi);
    const double unitsPerMm = kManualPrintDpi / 25.4;
    int printedPage = 0;
    for (const ManualLine& line : layoutManual(lines, measurer)) {
        // A page is started only for a line that is printed on it: no empty last page.
        for (; printedPage < line.page; ++printedPage) printer.newPage();
        // Millimetres become whole device units: the 15 mm left edge is 212.6 units at 360 dpi,
        // drawn at 213.
        page->drawText({static_cast<std::int32_t>(std::nearbyint(kManualLeftMm * unitsPerMm)),
                        static_cast<std::int32_t>(std::nearbyint(line.topMm * unitsPerMm))},
                       line.text.toStdString());
    }
    page->restoreFont();
    if (!page->finish(&error)) return error;
    return std::nullopt;
}

}  // namespace karvo::ui
