// The three targets, each assembled from its rules, its factors and its surfaces.
#include "render/target.h"

#include "render/page_scale.h"

namespace karvo::render {

Target screenTarget(TwipsPerPixel screen, surface::DrawSurface& picture,
                    surface::DrawSurface* virtualCanvas, MessageSink* messages) {
    const Factors factors = screenFactors(screen);
    return Target{.rules = kScreenRules,
                  .factors = factors,
                  .page = picture,
                  .meshMirror = virtualCanvas,
                  .screen = picture,
                  .screenFactors = factors,
                  .messages = messages};
}

Target printerTarget(TwipsPerPixel screen, TwipsPerPixel printer, surface::DrawSurface& printerPage,
                     surface::DrawSurface& screenPicture, MessageSink* messages) {
    return Target{.rules = kPrinterRules,
                  .factors = printerFactors(screen, printer),
                  .page = printerPage,
                  .meshMirror = nullptr,
                  .screen = screenPicture,
                  .screenFactors = screenFactors(screen),
                  .messages = messages};
}

Target metafileTarget(TwipsPerPixel screen, surface::DrawSurface& recorder,
                      surface::DrawSurface& measure, MessageSink* messages) {
    return Target{.rules = kMetafileRules,
                  .factors = metafileFactors(screen),
                  .page = recorder,
                  .meshMirror = nullptr,
                  .screen = measure,
                  .screenFactors = screenFactors(screen),
                  .messages = messages};
}

}  // namespace karvo::render
