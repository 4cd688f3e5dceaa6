// SPDX-License-Identifier: MIT
// The three targets, each assembled from its rules, its factors and its surfaces.
#include "render/target.h"

#include <algorithm>
#include <cmath>

#include "render/page_scale.h"

namespace karvo::render {

// Builds the Target that a drawing run hands to its drawers, one function per kind of output. Each
// pairs a rule set with the factors of its page and of the surface where text is measured. Only
// the screen's rules depend on a ratio; the other two take their constants as they stand.
TargetRules screenRules(float ratio) {
    TargetRules rules = kScreenRules;
    if (ratio == 1) return rules;
    const auto scaled = [ratio](PenRule pen) {
        // Scaling `add` alone is enough because the screen pens have a perLwd of 0. At a ratio of
        // 1.25 a width of 2 gives 2.5, which rounds to 2; at 1.5 it gives 3. The clamp keeps a pen
        // from vanishing and the cast within 16 bits.
        const double width = std::nearbyint(static_cast<double>(pen.add) * ratio);
        pen.add = static_cast<std::int16_t>(std::clamp(width, 1.0, 32767.0));
        return pen;
    };
    rules.frameAxis = scaled(rules.frameAxis);
    rules.frameEdge = scaled(rules.frameEdge);
    rules.meshLine = scaled(rules.meshLine);
    rules.hideOutline = scaled(rules.hideOutline);
    return rules;
}

Target screenTarget(TwipsPerPixel screen, surface::DrawSurface& picture,
                    surface::DrawSurface* virtualCanvas, MessageSink* messages, float ratio) {
    // Page and measuring surface are the same picture here, so one set of factors, ratio included,
    // serves both.
    const Factors factors = screenFactors(screen, ratio);
    return Target{.rules = screenRules(ratio),
                  .factors = factors,
                  .page = picture,
                  .meshMirror = virtualCanvas,
                  .screen = picture,
                  .screenFactors = factors,
                  .messages = messages};
}

Target printerTarget(TwipsPerPixel screen, TwipsPerPixel printer, surface::DrawSurface& printerPage,
                     surface::DrawSurface& screenPicture, MessageSink* messages) {
    // FSize compares millimetres measured on both surfaces, so each needs the factors of its own
    // resolution.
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
