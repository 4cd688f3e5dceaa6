// SPDX-License-Identifier: MIT
// The printout of the manual: each file line cut into printed lines by the break rule, laid
// out down pages in printer millimetres, and printed in "ＭＳ 明朝" on a printer.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QPrinter;

namespace karvo::ui {

/// The page layout of the manual printout, in printer millimetres.
inline constexpr double kManualTopMm = 20;       ///< first line of each page
inline constexpr double kManualLeftMm = 15;      ///< left edge of every line
inline constexpr double kManualWidthMm = 180;    ///< width limit of a printed line
inline constexpr double kManualPageEndMm = 277;  ///< a new page when the position is below
inline constexpr int kManualFirstBreak = 50;     ///< characters of the first break tried
/// The manual's font cell in printer device units, and the resolution the printout is drawn
/// at: 36 × 24 units are 2.5 mm high there, so that 50 full-width characters fit in 180 mm.
inline constexpr int kManualFontHeight = 36;
inline constexpr int kManualFontWidth = 24;
inline constexpr int kManualPrintDpi = 360;

/// Measures text in the manual's printer font.
class ManualMeasurer {
  public:
    virtual ~ManualMeasurer() = default;
    /// Printed width of `text` in millimetres.
    [[nodiscard]] virtual double widthMm(const QString& text) = 0;
    /// How far the print position moves down for one printed line, in millimetres.
    [[nodiscard]] virtual double lineHeightMm() = 0;
};

/// One printed line: its page (0 first), the top of its line and its text. Every line starts
/// at kManualLeftMm.
struct ManualLine {
    int page = 0;
    double topMm = 0;
    QString text;
    friend bool operator==(const ManualLine&, const ManualLine&) = default;
};

/// The printed pieces of one file line by the break rule: from the rest of the line, the
/// shortest start of at least 50 characters whose width reaches 180 mm, or the whole rest
/// when it is narrower. Characters are counted as characters (a Japanese character is one),
/// and lines are cut anywhere. An empty line is one empty piece.
[[nodiscard]] QStringList breakManualLine(const QString& line, ManualMeasurer& measurer);

/// The printout of the file lines `lines`: 20 mm from the top of the first page, one line
/// height down per printed line, and a new page, again 20 mm from its top, as soon as the
/// position after a line is below 277 mm.
[[nodiscard]] std::vector<ManualLine> layoutManual(const QStringList& lines,
                                                   ManualMeasurer& measurer);

/// Prints `lines` on `printer` (made by the caller, which chooses the printer or a file) in
/// the manual's font and layout. The reason when the printer cannot start or finish.
[[nodiscard]] std::optional<QString> printManual(const QStringList& lines, QPrinter& printer);

}  // namespace karvo::ui
