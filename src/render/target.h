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

/// How long one comment font lives.
enum class CommentFont {
    PerFile,  ///< one font for the whole file
    PerLine,  ///< fitted to the screen width of each input line
    PerRow,   ///< made for each row, and the row measured in a screen font
};

/// The per-target rules of the drawers.
struct TargetRules {
    TargetKind kind = TargetKind::Screen;
    bool reports = false;           ///< checks and stops are shown as messages
    PenRule frameAxis;              ///< the Z axis of the frame
    PenRule frameEdge;              ///< the X axis and the base edge
    PenRule meshLine;               ///< each mesh curve
    PenRule hideOutline;            ///< outline of the hiding polygon
    bool hideInBackground = false;  ///< hide in the surface's background colour (else white)
    /// Fonts are fitted so that text is as wide as on the screen (FSize), and the Y numbers
    /// use the device's own text height.
    bool fitFontsToScreen = false;
    /// Text is measured on the screen surface in a screen-size font, not on the page.
    bool measureOnScreen = false;
    CommentFont commentFont = CommentFont::PerFile;
};

/// Screen: frame 2 px, mesh and hiding outline 1 px, hiding in the picture's background.
inline constexpr TargetRules kScreenRules{
    TargetKind::Screen,  true, {0, 2}, {0, 2}, {0, 1}, {0, 1}, true, false, false,
    CommentFont::PerFile};
/// Printer: frame LWD + 2 and LWD + 1 printer pixels, mesh LWD; fonts fitted to the screen.
inline constexpr TargetRules kPrinterRules{
    TargetKind::Printer, false, {1, 2}, {1, 1}, {1, 0}, {1, 0}, false, true, false,
    CommentFont::PerLine};
/// Metafile: frame LWD·5 + 4 and LWD·5 twips, mesh LWD·5 - 4; text measured on the screen.
inline constexpr TargetRules kMetafileRules{
    TargetKind::Metafile, false, {5, 4}, {5, 0}, {5, -4}, {5, -4}, false, false, true,
    CommentFont::PerRow};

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
    /// A screen picture for text measured at screen size: the page picture for the
    /// printer's font fitting, the virtual canvas for the metafile's measurements.
    surface::DrawSurface* screen = nullptr;
    Factors screenFactors;  ///< pixels per millimetre of `screen`
    MessageSink* messages = nullptr;
};

}  // namespace karvo::render
