// What differs between the screen, the printer and the metafile recorder, as data handed
// down by the drawing run: factors, pen rules, surfaces, where text is measured, messages.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/messages.h"
#include "render/arithmetic.h"
#include "surface/draw_surface.h"

namespace karvo::render {

enum class TargetKind { Screen, Printer, Metafile };

/// A pen width that depends on the format key LWD: perLwd·LWD + add, in 16-bit arithmetic.
struct PenRule {
    std::int16_t perLwd = 0;
    std::int16_t add = 1;
    [[nodiscard]] int width(std::int16_t lwd) const { return add16(mul16(perLwd, lwd), add); }
};

/// The per-target rules of the drawers.
struct TargetRules {
    TargetKind kind = TargetKind::Screen;
    bool reports = false;       ///< checks and stops are shown as messages
    PenRule frameAxis;          ///< the Z axis of the frame
    PenRule frameEdge;          ///< the X axis and the base edge
    PenRule meshLine;           ///< each mesh curve
    PenRule hideOutline;        ///< outline of the hiding polygon
    bool hideInBackground = false;  ///< hide in the surface's background colour (else white)
};

/// Screen: frame 2 px, mesh and hiding outline 1 px, hiding in the picture's background.
inline constexpr TargetRules kScreenRules{TargetKind::Screen, true, {0, 2}, {0, 2}, {0, 1}, {0, 1}, true};
/// Printer: frame LWD + 2 and LWD + 1 printer pixels, mesh LWD.
inline constexpr TargetRules kPrinterRules{TargetKind::Printer, false, {1, 2}, {1, 1}, {1, 0}, {1, 0}, false};
/// Metafile: frame LWD·5 + 4 and LWD·5 twips, mesh LWD·5 - 4.
inline constexpr TargetRules kMetafileRules{TargetKind::Metafile, false, {5, 4}, {5, 0}, {5, -4}, {5, -4}, false};

/// The target's factors. devPerMm turns page millimetres into device units; devPerScrPx
/// turns a size in screen pixels into device units (1 on the screen).
struct Factors {
    float devPerMmX = 1, devPerMmY = 1;
    float devPerScrPxX = 1, devPerScrPxY = 1;
};

/// Receives what the drawing run has to say. The screen target shows messages; the other
/// targets show none but may note a graph they skipped.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    /// A message box of the screen target, in the order the program shows them.
    virtual void show(const model::Message& message) = 0;
    /// A graph that a silent target did not draw, with the text the screen would show.
    virtual void graphSkipped(int slot, std::string_view reason) { (void)slot, (void)reason; }
};

/// One run's target: rules, factors and surfaces.
struct Target {
    TargetRules rules;
    Factors factors;
    surface::DrawSurface* page = nullptr;        ///< everything is drawn here
    surface::DrawSurface* meshMirror = nullptr;  ///< screen: the virtual canvas, mesh only
    /// Where text is measured in a screen-size font (the metafile's virtual canvas);
    /// null: text is measured on `page` in the drawn font.
    surface::DrawSurface* measure = nullptr;
    MessageSink* messages = nullptr;
};

}  // namespace karvo::render
