// SPDX-License-Identifier: MIT
// Saving the page to a file from the canvas window: the file types it offers, the dialog that
// asks for the file (behind a small interface, so that tests can answer it), and the texts of
// its failure.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string_view>

#include "output/page_files.h"

class QWidget;

namespace karvo::ui {

/// One type of page file the save dialog offers.
struct SaveType {
    std::string_view id;      ///< its name in the settings store
    std::string_view filter;  ///< the dialog's name filter
    output::PageFileKind kind;
    int printerDpi;  ///< Png: 0 for the page picture as shown, else the resolution drawn at
    /// Pdf, Svg: only the lines that are seen, or every line with the hidden ones painted over
    /// in white as on the screen
    render::LineMode lines = render::LineMode::Painted;
};

/// The types in the order the dialog lists them: the page picture as shown and at two sharper
/// resolutions, the printed page as PDF and the metafile as SVG, each with only the lines that
/// are seen (the first of its extension, so a name ".pdf" or ".svg" under another filter gets
/// it) and painted as on the screen, and the metafile as WMF (as the clipboard gets it).
inline constexpr std::array<SaveType, 8> kSaveTypes{{
    {"png", QT_TRANSLATE_NOOP("karvo", "PNG 画像・画面と同じ解像度 (*.png)"),
     output::PageFileKind::Png, 0},
    {"png300", QT_TRANSLATE_NOOP("karvo", "PNG 画像・300 dpi (*.png)"), output::PageFileKind::Png,
     300},
    {"png600", QT_TRANSLATE_NOOP("karvo", "PNG 画像・600 dpi (*.png)"), output::PageFileKind::Png,
     600},
    {"pdf", QT_TRANSLATE_NOOP("karvo", "PDF・印刷するページ・見える線だけ (*.pdf)"),
     output::PageFileKind::Pdf, 0, render::LineMode::Visible},
    {"pdf-painted", QT_TRANSLATE_NOOP("karvo", "PDF・印刷するページ・隠れた線を白で塗る (*.pdf)"),
     output::PageFileKind::Pdf, 0, render::LineMode::Painted},
    {"svg", QT_TRANSLATE_NOOP("karvo", "SVG・見える線だけ (*.svg)"), output::PageFileKind::Svg, 0,
     render::LineMode::Visible},
    {"svg-painted", QT_TRANSLATE_NOOP("karvo", "SVG・隠れた線を白で塗る (*.svg)"),
     output::PageFileKind::Svg, 0, render::LineMode::Painted},
    {"wmf", QT_TRANSLATE_NOOP("karvo", "WMF メタファイル (*.wmf)"), output::PageFileKind::Wmf, 0},
}};

/// The index in kSaveTypes of the type named `id`; 0 (PNG as shown) for any other name.
[[nodiscard]] std::size_t saveTypeIndex(const QString& id);

/// The dialog's question: the folder and the type it opens with, and the file name it offers.
struct SaveQuestion {
    QString folder;
    std::size_t type = 0;
    QString fileName;
};

/// The user's answer: the file as chosen and the type of the chosen filter.
struct SaveAnswer {
    QString path;
    std::size_t type = 0;
};

/// The file and the type a page is saved as, from the user's answer: a name whose extension
/// names a page file type keeps it (".svg" chosen under a PNG filter is an SVG, a ".png" under
/// a sharper PNG filter keeps that resolution); any other name gets the filter's extension.
[[nodiscard]] SaveAnswer resolveSaveAnswer(const SaveAnswer& answer);

/// Asks where to save the page.
class SaveDialog {
  public:
    virtual ~SaveDialog() = default;
    /// None when the user cancels.
    [[nodiscard]] virtual std::optional<SaveAnswer> ask(QWidget* parent,
                                                        const SaveQuestion& question) = 0;
};

/// The desktop's file dialog (QFileDialog), asking to save.
class FileSaveDialog : public SaveDialog {
  public:
    [[nodiscard]] std::optional<SaveAnswer> ask(QWidget* parent,
                                                const SaveQuestion& question) override;
};

/// The save dialog's caption.
inline constexpr auto kSaveCaption = QT_TRANSLATE_NOOP("karvo", "ページをファイルに保存");
/// The tooltip line that tells of saving, on the buttons that export the page.
inline constexpr auto kSaveTip = QT_TRANSLATE_NOOP(
    "karvo",
    "Ctrl+S：ページ（範囲を選んでいればその部分）を PNG・PDF・SVG・WMF のファイルに保存します"
    "（PDF・SVG は見える線だけ。隠れた線を白で塗る絵も選べます）。");

}  // namespace karvo::ui
