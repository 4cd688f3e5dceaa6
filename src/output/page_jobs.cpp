// SPDX-License-Identifier: MIT
// The screen, printer and metafile runs of a page.
#include "output/page_jobs.h"

#include <QDateTime>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "metafile/wmf_recorder.h"
#include "output/progress_surface.h"
#include "surface/page_units.h"

namespace karvo::output {

std::unique_ptr<surface::QtRasterSurface> makeScreenPicture(render::TwipsPerPixel screen,
                                                            float ratio) {
    const render::TwipsPerPixel device = render::devicePixels(screen, ratio);
    QSize size = surface::pagePixelSize(screen.x, screen.y);
    // The window shows the page in whole pixels of the screen: its device pixels are those
    // pixels' device pixels (794 × 1123 at 96 dpi, 1588 × 2246 at a ratio of 2), rounded as
    // the toolkit rounds a widget's size to device pixels (halves up), so that the picture
    // covers the widget that shows it.
    const auto devicePixels = [ratio](int pixels) {
        return static_cast<int>(std::floor(pixels * static_cast<double>(ratio) + 0.5));
    };
    if (ratio == 1)
        return std::make_unique<surface::QtRasterSurface>(size, device.dpiX(), device.dpiY());
    auto picture = std::make_unique<surface::QtRasterSurface>(
        QSize(devicePixels(size.width()), devicePixels(size.height())), device.dpiX(),
        device.dpiY());
    // Every line of the screen is wider than one device pixel here: square pens draw them at
    // a fraction of the painter's cost.
    picture->setSquarePens(true);
    return picture;
}

ScreenPage makeScreenPage(render::TwipsPerPixel screen, float ratio) {
    ScreenPage page;
    page.picture = makeScreenPicture(screen, ratio);
    page.virtualCanvas = makeScreenPicture(screen, ratio);
    page.pixelRatio = ratio;
    return page;
}

void drawScreenPage(ScreenPage& page, const render::PageSlots& slots, render::TwipsPerPixel screen,
                    render::MessageSink* messages, const render::BeforeSlot& beforeSlot,
                    render::LineMode lines, render::NumericReadAhead* readAhead) {
    render::Target t = render::screenTarget(screen, *page.picture, page.virtualCanvas.get(),
                                            messages, page.pixelRatio);
    t.lines = lines;
    page.result = render::drawPage(slots, t, beforeSlot, {.readAhead = readAhead});
}

void redrawScreenPicture(ScreenPage& page, const render::PageSlots& slots,
                         render::TwipsPerPixel screen, render::MessageSink* messages) {
    page.picture->image().fill(Qt::white);
    const render::Target t =
        render::screenTarget(screen, *page.picture, nullptr, messages, page.pixelRatio);
    page.result = render::drawPage(slots, t);
}

render::PageResult printPage(surface::DrawSurface& printer, const render::PageSlots& slots,
                             render::TwipsPerPixel screen, render::TwipsPerPixel printerTpp,
                             surface::DrawSurface& screenPicture, render::MessageSink* messages,
                             render::LineMode lines, render::NumericReadAhead* readAhead,
                             const render::BeforeSlot& beforeSlot) {
    render::Target t = render::printerTarget(screen, printerTpp, printer, screenPicture, messages);
    t.lines = lines;
    return render::drawPage(slots, t, beforeSlot, {.readAhead = readAhead});
}

surface::TextAdvance screenTextAdvance(surface::DrawSurface& measure,
                                       render::TwipsPerPixel screen) {
    return [&measure, screen](const surface::FontSpec& font, std::string_view text) {
        // The screen font of the recorded one, as the drawers measure the metafile's text.
        const surface::FontSpec screenFont{
            font.face, static_cast<int>(std::nearbyint(font.height / screen.y)),
            static_cast<int>(std::nearbyint(font.width / screen.x)), font.escapement};
        measure.selectFont(screenFont);
        const double width = measure.textWidth(text) * screen.x;
        measure.restoreFont();
        return width;
    };
}

namespace {

// With a selected rectangle nothing outside it is recorded but the texts that reach into it,
// so that programs which size a metafile by its drawing show the selection as those that map
// its window do. The whole page is recorded as it is drawn, every point in page twips.
surface::WmfClip clipOf(const render::Selection& selection, render::TwipsPerPixel screen,
                        surface::DrawSurface& measure) {
    const bool selected = selection.x1 != selection.x2 && selection.y1 != selection.y2;
    if (!selected) return {};
    return {true, screenTextAdvance(measure, screen)};
}

render::PageResult recordPage(surface::WmfRecorder& recorder, const render::PageSlots& slots,
                              render::TwipsPerPixel screen, surface::DrawSurface& measure,
                              render::MessageSink* messages, render::LineMode lines,
                              render::NumericReadAhead* readAhead = nullptr,
                              const std::function<void()>& progress = {},
                              const render::BeforeSlot& beforeSlot = {},
                              const render::MeshLineProgress* meshLines = nullptr) {
    // Text is written transparently, as on the screen's page picture.
    recorder.setBkMode(surface::WmfRecorder::kTransparent);
    std::optional<ProgressSurface> watched;
    if (progress)
        watched.emplace(recorder, progress, [] { return QDateTime::currentMSecsSinceEpoch(); });
    surface::DrawSurface& target =
        watched ? static_cast<surface::DrawSurface&>(*watched) : recorder;
    render::Target t = render::metafileTarget(screen, target, measure, messages);
    t.lines = lines;
    return render::drawPage(slots, t, beforeSlot, {.readAhead = readAhead, .meshLines = meshLines});
}

// The placeable header and the metafile's header, before its records.
constexpr std::size_t kPlaceableHeadBytes = 22;
constexpr std::size_t kWmfHeaderBytes = 18;

}  // namespace

Metafile recordMetafile(const render::PageSlots& slots, const render::Selection& selection,
                        render::TwipsPerPixel screen, surface::DrawSurface& measure,
                        render::MessageSink* messages, render::LineMode lines,
                        const std::function<void()>& progress) {
    Metafile out;
    out.window = render::MetaScl(selection);
    surface::WmfRecorder recorder(out.window.origin, {out.window.extX, out.window.extY},
                                  clipOf(selection, screen, measure));
    out.result = recordPage(recorder, slots, screen, measure, messages, lines, nullptr, progress);
    out.wmf = recorder.takeBytes(true);
    if (!surface::WmfRecorder::fitsHeader(out.wmf.size() - kPlaceableHeadBytes - kWmfHeaderBytes))
        throw MetafileTooLarge();
    return out;
}

MetafileTooLarge::MetafileTooLarge()
    : std::runtime_error(
          "the metafile would be larger than the 8 GiB (4294967295 words) its header can count") {}

StreamedMetafile streamMetafile(const render::PageSlots& slots, const render::Selection& selection,
                                render::TwipsPerPixel screen, surface::DrawSurface& measure,
                                const surface::WmfRecordSink& records,
                                render::MessageSink* messages, render::LineMode lines,
                                render::NumericReadAhead* readAhead,
                                const render::BeforeSlot& beforeSlot,
                                const std::function<void()>& progress,
                                const render::MeshLineProgress* meshLines) {
    StreamedMetafile out;
    out.window = render::MetaScl(selection);
    surface::WmfRecorder recorder(out.window.origin, {out.window.extX, out.window.extY},
                                  clipOf(selection, screen, measure), records);
    out.result = recordPage(recorder, slots, screen, measure, messages, lines, readAhead, progress,
                            beforeSlot, meshLines);
    out.heads = recorder.finishRecords(true);
    return out;
}

std::int32_t twipsToHimetric(std::int32_t twips) {
    return static_cast<std::int32_t>(
        std::nearbyint(static_cast<double>(twips) * 2540.0 / surface::kTwipsPerInch));
}

}  // namespace karvo::output
