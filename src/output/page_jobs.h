// SPDX-License-Identifier: MIT
// The three ways a page is drawn: on the screen's page picture and virtual canvas, on a
// printer page, and into a metafile recording of the whole page or of a selection.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "metafile/wmf_recorder.h"
#include "painter/qt_printer_surface.h"
#include "painter/qt_raster_surface.h"
#include "render/page_run.h"
#include "render/page_scale.h"

namespace karvo::output {

/// The screen page: the page picture (mesh, frame, text) and the virtual canvas (mesh).
struct ScreenPage {
    std::unique_ptr<surface::QtRasterSurface> picture;
    /// Null where no window shows it (a page drawn straight to a file): the mesh is then
    /// drawn on the page picture alone, which looks the same.
    std::unique_ptr<surface::QtRasterSurface> virtualCanvas;
    render::PageResult result;
    /// Device pixels of both pictures per screen pixel (1, or above 1 on a HiDPI screen).
    float pixelRatio = 1;
};

/// One white page-sized picture of a screen with `screen` twips per pixel, in its device
/// pixels at `ratio` device pixels per pixel (see render::devicePixels): the page's size in
/// pixels × `ratio`, each side rounded (halves up, as the toolkit sizes a widget in device
/// pixels); its resolution is that of the device pixels.
[[nodiscard]] std::unique_ptr<surface::QtRasterSurface> makeScreenPicture(
    render::TwipsPerPixel screen, float ratio = 1);

/// Makes the two page-sized pictures of a screen with `screen` twips per pixel, in its device
/// pixels at `ratio` device pixels per pixel.
[[nodiscard]] ScreenPage makeScreenPage(render::TwipsPerPixel screen, float ratio = 1);

/// In the runs below, `readAhead`, when given, holds the slots' numeric data files already
/// being read (see render::Target::readAhead), and `beforeSlot` is called before each slot
/// (it may throw to end the run).

/// The drawing run on the screen target: every check is shown through `messages`.
/// `beforeSlot` is called for each slot A..F before it is drawn (the stock files).
/// `lines` chooses how the meshes are drawn (painted, the program's own drawing, by default).
/// The page is drawn at its own pixel ratio.
void drawScreenPage(ScreenPage& page, const render::PageSlots& slots, render::TwipsPerPixel screen,
                    render::MessageSink* messages, const render::BeforeSlot& beforeSlot = {},
                    render::LineMode lines = render::LineMode::Painted,
                    render::NumericReadAhead* readAhead = nullptr);

/// The page drawn again as the canvas window draws a page that follows its files or is
/// turned: the page picture cleared to white and the slots drawn on it alone (the virtual
/// canvas keeps what it holds), every check shown through `messages`.
void redrawScreenPicture(ScreenPage& page, const render::PageSlots& slots,
                         render::TwipsPerPixel screen, render::MessageSink* messages);

/// The print run on `printer` (any surface in printer pixels), whose resolution gives
/// `printerTpp` twips per pixel. Printer fonts are fitted to their width on
/// `screenPicture`, the page picture. Shows no message; skipped graphs are noted to
/// `messages` when given.
render::PageResult printPage(surface::DrawSurface& printer, const render::PageSlots& slots,
                             render::TwipsPerPixel screen, render::TwipsPerPixel printerTpp,
                             surface::DrawSurface& screenPicture,
                             render::MessageSink* messages = nullptr,
                             render::LineMode lines = render::LineMode::Painted,
                             render::NumericReadAhead* readAhead = nullptr,
                             const render::BeforeSlot& beforeSlot = {});

/// A metafile recording larger than its header can count (surface::WmfRecorder::kMostWords).
class MetafileTooLarge : public std::runtime_error {
  public:
    MetafileTooLarge();
};

/// A finished metafile recording.
struct Metafile {
    std::vector<std::uint8_t> wmf;  ///< with its placeable header
    render::MetaWindow window;      ///< origin and extent in twips (MetaExtX, MetaExtY)
    render::PageResult result;
};

/// The advance in twips of a metafile text in the recorded font, measured as the drawers
/// measure the metafile's texts: on `measure`, a screen picture with `screen` twips per pixel,
/// in the screen font of the recorded one (its height and width in pixels, rounded).
/// `measure` outlives the result.
[[nodiscard]] surface::TextAdvance screenTextAdvance(surface::DrawSurface& measure,
                                                     render::TwipsPerPixel screen);

/// The metafile run for `selection` (the whole page when it has no area). Text is measured
/// on `measure`, the virtual canvas, in screen-size fonts. With a selection the recording is
/// clipped to its window, a text kept when it reaches into it (WmfClip); the window is
/// marked in either case (WmfRecorder). `progress`, when given, is called at short intervals
/// while the page is recorded; what it throws goes on to the caller.
[[nodiscard]] Metafile recordMetafile(const render::PageSlots& slots,
                                      const render::Selection& selection,
                                      render::TwipsPerPixel screen, surface::DrawSurface& measure,
                                      render::MessageSink* messages = nullptr,
                                      render::LineMode lines = render::LineMode::Painted,
                                      const std::function<void()>& progress = {});

/// A metafile recording handed over while it was made.
struct StreamedMetafile {
    /// The placeable header and the header, which go before all the records handed over.
    std::vector<std::uint8_t> heads;
    render::MetaWindow window;  ///< origin and extent in twips (MetaExtX, MetaExtY)
    render::PageResult result;
};

/// The metafile run of recordMetafile with its records handed to `records` as they are made
/// (see WmfRecorder's sink), the window's marking and the EOF record last: the heads and then
/// the records are the bytes of recordMetafile's metafile. The window is
/// render::MetaScl(selection) from the start. `meshLines`, when given, is told of each mesh
/// line recorded.
[[nodiscard]] StreamedMetafile streamMetafile(
    const render::PageSlots& slots, const render::Selection& selection,
    render::TwipsPerPixel screen, surface::DrawSurface& measure,
    const surface::WmfRecordSink& records, render::MessageSink* messages = nullptr,
    render::LineMode lines = render::LineMode::Painted,
    render::NumericReadAhead* readAhead = nullptr, const render::BeforeSlot& beforeSlot = {},
    const std::function<void()>& progress = {},
    const render::MeshLineProgress* meshLines = nullptr);

/// The suggested size of a metafile picture in hundredths of a millimetre: an extent in
/// twips × 2540 ÷ 1440, rounded to the nearest integer.
[[nodiscard]] std::int32_t twipsToHimetric(std::int32_t twips);

}  // namespace karvo::output
