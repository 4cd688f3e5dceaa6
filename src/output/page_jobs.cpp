// The screen, printer and metafile runs of a page.
#include "output/page_jobs.h"

#include <cmath>

#include "output/window_clip.h"
#include "surface/wmf_recorder.h"

namespace karvo::output {

std::unique_ptr<surface::QtRasterSurface> makeScreenPicture(render::TwipsPerPixel screen) {
    return std::make_unique<surface::QtRasterSurface>(surface::pagePixelSize(screen.x, screen.y),
                                                      1440.0 / screen.x, 1440.0 / screen.y);
}

ScreenPage makeScreenPage(render::TwipsPerPixel screen) {
    ScreenPage page;
    page.picture = makeScreenPicture(screen);
    page.virtualCanvas = makeScreenPicture(screen);
    return page;
}

void drawScreenPage(ScreenPage& page, const render::PageSlots& slots, render::TwipsPerPixel screen,
                    render::MessageSink* messages, const render::BeforeSlot& beforeSlot) {
    const render::Target t =
        render::screenTarget(screen, *page.picture, page.virtualCanvas.get(), messages);
    page.result = render::drawPage(slots, t, beforeSlot);
}

render::PageResult printPage(surface::DrawSurface& printer, const render::PageSlots& slots,
                             render::TwipsPerPixel screen, render::TwipsPerPixel printerTpp,
                             surface::DrawSurface& screenPicture, render::MessageSink* messages) {
    return render::drawPage(
        slots, render::printerTarget(screen, printerTpp, printer, screenPicture, messages));
}

Metafile recordMetafile(const render::PageSlots& slots, const render::Selection& selection,
                        render::TwipsPerPixel screen, surface::DrawSurface& measure,
                        render::MessageSink* messages) {
    Metafile out;
    out.window = render::MetaScl(selection);
    surface::WmfRecorder recorder(out.window.origin, {out.window.extX, out.window.extY});
    // Text is written transparently, as on the screen's page picture.
    recorder.setBkMode(surface::WmfRecorder::kTransparent);
    // With a selected rectangle, nothing outside it is recorded and the window itself is
    // marked by an invisible line: programs that size a metafile by its drawing then show
    // exactly the selection, as those that map its window do. The whole page is recorded as
    // it is drawn, every point in page twips.
    const bool selected = selection.x1 != selection.x2 && selection.y1 != selection.y2;
    WindowClip clip(recorder, out.window, measure, screen);
    const render::Target t = render::metafileTarget(
        screen, selected ? static_cast<surface::DrawSurface&>(clip) : recorder, measure, messages);
    out.result = render::drawPage(slots, t);
    out.wmf = recorder.takeBytes(true);
    if (selected) markWindow(out.wmf, out.window);
    return out;
}

std::int32_t twipsToHimetric(std::int32_t twips) {
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(twips) * 2540.0 / 1440.0));
}

}  // namespace karvo::output
