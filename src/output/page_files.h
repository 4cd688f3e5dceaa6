// SPDX-License-Identifier: MIT
// Page files: the page drawn for one output (PNG picture, PDF printer page, WMF or SVG
// metafile) and written to a path, the way every file of the program is written: beside its
// place first, and put there only when it is complete.
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "render/page_run.h"
#include "render/page_scale.h"

namespace karvo::output {

/// The kinds of page file.
enum class PageFileKind {
    Png,  ///< a page picture: the screen target's, or the printer target's
    Pdf,  ///< the printed page (the printer target)
    Wmf,  ///< the metafile recording, a placeable Windows Metafile
    Svg,  ///< the same recording as SVG
};

/// The kind that a file name's extension names (".png", ".pdf", ".wmf", ".svg", in any case);
/// none for any other name.
[[nodiscard]] std::optional<PageFileKind> pageFileKindOf(std::string_view path);

/// The lines a page file draws when none are asked for: visible for a PDF and an SVG (as the
/// window's save draws them), painted for a PNG and a WMF (as the screen, the clipboard and the
/// printer draw them).
[[nodiscard]] render::LineMode defaultLines(PageFileKind kind);

/// The largest printer picture drawn whole: a 600 dpi page (139 MB) is, a 1200 dpi page
/// (557 MB) is drawn in four bands.
inline constexpr std::size_t kPrinterBandBytes = std::size_t{136} << 20;

/// What is drawn into a page file.
struct PageFileOptions {
    PageFileKind kind = PageFileKind::Png;
    /// Png: the printer target's page at `printerDpi` (at most 1200 dpi) instead of the
    /// screen target's page picture.
    bool printerPicture = false;
    render::TwipsPerPixel screen;  ///< the screen's twips per pixel
    int printerDpi = 600;          ///< the printer's resolution: Pdf, and Png of the printer
    /// Png of the printer target: a picture of more bytes than this (4 per pixel) is drawn in
    /// bands of rows of at most this many bytes (at least one row), each written to the file
    /// before the next is drawn: the drawing calls are recorded on the disk while the first
    /// band is drawn and played again for each other band. The pixels are the same.
    std::size_t printerBandBytes = kPrinterBandBytes;
    /// Wmf and Svg: the selected rectangle in page millimetres; one without area records the
    /// whole page.
    render::Selection selection;
    /// How the meshes are drawn: painted, as the program draws, or only their visible
    /// lines (an SVG then writes them as paths of relative steps).
    render::LineMode lines = render::LineMode::Painted;
    /// Png: only the part of the page that the metafile window of `selection` shows (the whole
    /// page for a selection without area), at the picture's resolution.
    bool pictureOfSelection = false;
    /// Png of the screen target: the page picture already drawn (the canvas window's), written
    /// as it is. When null, the screen's drawing run draws it, with its messages.
    const QImage* picture = nullptr;
    /// The slots' numeric data files already being read ahead (karvo-render starts that
    /// before the toolkit); nullptr: the run reads ahead itself.
    render::NumericReadAhead* readAhead = nullptr;
    /// Png of the screen target: its device pixels per screen pixel, those of `picture` when
    /// one is given (see render::devicePixels). The other kinds do not depend on it.
    float pixelRatio = 1;
    /// Called before each slot A..F is drawn; it may throw to end the run (the page is then
    /// not written, and the exception goes on to the caller).
    render::BeforeSlot beforeSlot;
    /// Wmf and Svg: called at short intervals while the page is recorded; it may throw to end
    /// the run, as beforeSlot.
    std::function<void()> progress;
    /// Wmf and Svg: told of each mesh line recorded (render::MeshLineProgress); it may throw
    /// to end the run, as beforeSlot.
    render::MeshLineProgress meshLines;
};

/// Reasons of writePageFile besides those of the file written (model::FileReplacement): alone,
/// or before the system's reason ("no room for the PDF: Cannot allocate memory").
inline constexpr std::string_view kNoMemoryForPage = "there is not enough memory for the page";
inline constexpr std::string_view kNoRoomForPdf = "no room for the PDF";
inline constexpr std::string_view kNoTemporaryRoom = "no room in the temporary folder";

/// Draws the page of `slots` as `options` say and writes it to `path`; "-" is standard output.
/// The file is opened before anything is drawn, so that an output that cannot be written costs
/// no drawing. The new content goes to a file beside the old one (beside a link's target, so
/// that a link stays a link) and takes its place only when complete and on the disk; a FIFO or
/// device is written into directly. A new page gets 0666 less the umask; a replaced one keeps
/// its permissions. The screen run's messages, and the other runs' notes of graphs they could
/// not draw, go to `messages`. None when the page was written; else why not, in English (for
/// example "No space left on device"), and the old file is as it was, with nothing beside it.
/// Needs the application object (fonts).
[[nodiscard]] std::optional<std::string> writePageFile(const std::string& path,
                                                       const render::PageSlots& slots,
                                                       const PageFileOptions& options,
                                                       render::MessageSink* messages = nullptr);

/// Draws the page of `slots` as writePageFile does and puts its bytes in `bytes` (what it held
/// before is dropped): the bytes that writePageFile writes to a file for the same slots and
/// options. None when the page was drawn; else why not, and `bytes` is empty. Needs the
/// application object (fonts).
[[nodiscard]] std::optional<std::string> drawPageBytes(std::string& bytes,
                                                       const render::PageSlots& slots,
                                                       const PageFileOptions& options,
                                                       render::MessageSink* messages = nullptr);

/// Records the Wmf or Svg page of `slots` as `options` say into `bytes` (what it held before is
/// dropped): the bytes that writePageFile writes for them. Throws what stops the run:
/// std::bad_alloc, MetafileTooLarge, or what `options`' beforeSlot or progress throws.
void recordPageBytes(QByteArray& bytes, const render::PageSlots& slots,
                     const PageFileOptions& options);

}  // namespace karvo::output
