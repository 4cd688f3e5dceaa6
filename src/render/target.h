// SPDX-License-Identifier: MIT
// What differs between the screen, the printer and the metafile recorder, as data handed
// down by the drawing run: factors, pen rules, surfaces, where text is measured, messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "model/messages.h"
#include "render/arithmetic.h"
#include "surface/draw_surface.h"
#include "surface/page_units.h"

namespace karvo::render {

/// A pen width that depends on the format key LWD: perLwd·LWD + add, in 16-bit arithmetic.
struct PenRule {
    std::int16_t perLwd = 0;
    std::int16_t add = 1;
    [[nodiscard]] int width(std::int16_t lwd) const { return add16(mul16(perLwd, lwd), add); }
    friend bool operator==(const PenRule&, const PenRule&) = default;
};

/// How long one comment font lives.
enum class CommentFont {
    PerFile,  ///< one font for the whole file
    PerLine,  ///< fitted to the screen width of each input line
    PerRow,   ///< made for each row, and the row measured in a screen font
};

/// The per-target rules of the drawers.
struct TargetRules {
    bool reports = false;           ///< checks and stops are shown as messages
    PenRule frameAxis;              ///< the Z axis of the frame
    PenRule frameEdge;              ///< the X axis and the base edge
    PenRule meshLine;               ///< each mesh curve
    PenRule hideOutline;            ///< outline of the hiding polygon
    bool hideInBackground = false;  ///< hide in the surface's background colour (else white)
    /// The frame's base corners are computed from its top in double precision; otherwise
    /// as single-precision offsets from the current point, as the pictures draw them.
    bool frameEndsInDouble = false;
    /// Fonts are fitted so that text is as wide as on the screen (FSize), and the Y numbers
    /// use the device's own text height.
    bool fitFontsToScreen = false;
    /// Text is measured on the screen surface in a screen-size font, not on the page.
    bool measureOnScreen = false;
    CommentFont commentFont = CommentFont::PerFile;
    friend bool operator==(const TargetRules&, const TargetRules&) = default;
};

/// Screen: frame 2 px, mesh and hiding outline 1 px, hiding in the picture's background.
inline constexpr TargetRules kScreenRules{
    .reports = true,
    .frameAxis = {.perLwd = 0, .add = 2},
    .frameEdge = {.perLwd = 0, .add = 2},
    .meshLine = {.perLwd = 0, .add = 1},
    .hideOutline = {.perLwd = 0, .add = 1},
    .hideInBackground = true,
    .commentFont = CommentFont::PerFile,
};
/// The screen's rules at `ratio` device pixels per screen pixel: the pens as wide on the
/// screen as at a ratio of 1 (each width × ratio, rounded halves to even, at least 1 device
/// pixel). kScreenRules at a ratio of 1.
[[nodiscard]] TargetRules screenRules(float ratio);
/// Printer: frame LWD + 2 and LWD + 1 printer pixels, mesh LWD; fonts fitted to the screen.
inline constexpr TargetRules kPrinterRules{
    .reports = false,
    .frameAxis = {.perLwd = 1, .add = 2},
    .frameEdge = {.perLwd = 1, .add = 1},
    .meshLine = {.perLwd = 1, .add = 0},
    .hideOutline = {.perLwd = 1, .add = 0},
    .fitFontsToScreen = true,
    .commentFont = CommentFont::PerLine,
};
/// Metafile: frame LWD·5 + 4 and LWD·5 twips, mesh LWD·5 - 4; text measured on the screen.
inline constexpr TargetRules kMetafileRules{
    .reports = false,
    .frameAxis = {.perLwd = 5, .add = 4},
    .frameEdge = {.perLwd = 5, .add = 0},
    .meshLine = {.perLwd = 5, .add = -4},
    .hideOutline = {.perLwd = 5, .add = -4},
    .frameEndsInDouble = true,
    .measureOnScreen = true,
    .commentFont = CommentFont::PerRow,
};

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
    /// The same for a message about the file `file` (its path, empty when it is not a file on
    /// disk): the windows name it in the box's details. Shows the message alone by default.
    virtual void showAbout(const model::Message& message, const std::string& file) {
        (void)file;
        show(message);
    }
    /// A graph that a silent target did not draw, with the message the screen would show
    /// (its text and detail).
    virtual void graphSkipped(int slot, const model::Message& message) {
        (void)slot, (void)message;
    }
    /// A comment block that a silent target did not draw, or not to its end, though its graph
    /// is drawn, with the message the screen would show.
    virtual void commentsSkipped(int slot, const model::Message& message) {
        (void)slot, (void)message;
    }
    /// What a drawn page hides, on any target: `note` (its text) and `detail` (what to fix),
    /// in English, for a command line's standard error. The windows show no box for it.
    virtual void pageNote(int slot, const std::string& note, const std::string& detail) {
        (void)slot, (void)note, (void)detail;
    }
};

/// A device's twips per pixel, per direction: the resolution of surface/page_units.h.
using TwipsPerPixel = surface::Resolution;

/// How the mesh is drawn.
enum class LineMode {
    Painted,  ///< each curve hides what lies below it with a polygon, then is drawn
    Visible,  ///< only the runs of each curve that the painted drawing leaves seen are drawn
};

class PageInk;
class WorkerPool;
class NumericReadAhead;

/// One run's target: rules, factors and surfaces. Made by screenTarget, printerTarget or
/// metafileTarget, which fill every field; the surfaces belong to the caller and outlive it.
struct Target {
    TargetRules rules;
    Factors factors;
    surface::DrawSurface& page;                  ///< everything is drawn here
    surface::DrawSurface* meshMirror = nullptr;  ///< screen: the virtual canvas, mesh only
    /// A screen picture for text measured at screen size: the page picture itself on the
    /// screen, the page picture for the printer's font fitting, the virtual canvas for the
    /// metafile's measurements.
    surface::DrawSurface& screen;
    Factors screenFactors;  ///< pixels per millimetre of `screen`
    MessageSink* messages = nullptr;
    LineMode lines = LineMode::Painted;
    /// Visible lines: the page's ink so far (set by the drawing run), for the white cover
    /// that a graph's mesh still owes the earlier drawing below it.
    PageInk* ink = nullptr;

    /// The same target drawing on `surface` instead of `page`, with `pageInk` as its ink.
    [[nodiscard]] Target onPage(surface::DrawSurface& surface, PageInk* pageInk) const {
        return {rules,         factors,  surface, meshMirror, screen,
                screenFactors, messages, lines,   pageInk};
    }
};

/// Told on the drawing's thread after each line of a graph's mesh is drawn (for visible lines:
/// worked out, before the mesh's lines are drawn together): `done` of the mesh's `total` lines,
/// counted again from 1 for each graph.
using MeshLineProgress = std::function<void(int done, int total)>;

/// How a run is run, apart from what it draws on: the threads and the reading it may share
/// with other runs, and who hears of its lines. They belong to the caller; each may be nullptr.
struct RunResources {
    /// The threads that work out the mesh lines ahead of their drawing; nullptr: the process's
    /// shared pool (WorkerPool::shared).
    WorkerPool* workers = nullptr;
    /// The numeric data files of the run's slots, already being read ahead (started before
    /// the run, for the same slots); nullptr: the run reads ahead itself.
    NumericReadAhead* readAhead = nullptr;
    /// Told of each mesh line drawn; it may throw to end the run.
    const MeshLineProgress* meshLines = nullptr;
};

/// The screen target on a screen with `screen` twips per pixel: everything on the page
/// picture `picture`, the mesh also on `virtualCanvas` when given; checks and stops are
/// shown through `messages`. With a `ratio` above 1 both pictures are in the screen's device
/// pixels (see devicePixels), and the page looks as at a ratio of 1, drawn finer.
[[nodiscard]] Target screenTarget(TwipsPerPixel screen, surface::DrawSurface& picture,
                                  surface::DrawSurface* virtualCanvas,
                                  MessageSink* messages = nullptr, float ratio = 1);

/// The printer target: `printerPage` in printer pixels of `printer` twips per pixel, fonts
/// fitted to their width on `screenPicture` (a picture of the screen). Skipped graphs are
/// noted to `messages` when given.
[[nodiscard]] Target printerTarget(TwipsPerPixel screen, TwipsPerPixel printer,
                                   surface::DrawSurface& printerPage,
                                   surface::DrawSurface& screenPicture,
                                   MessageSink* messages = nullptr);

/// The metafile target: `recorder` in page twips, text measured on `measure` (a picture of
/// the screen, the virtual canvas) in screen-size fonts. Skipped graphs are noted to
/// `messages` when given.
[[nodiscard]] Target metafileTarget(TwipsPerPixel screen, surface::DrawSurface& recorder,
                                    surface::DrawSurface& measure, MessageSink* messages = nullptr);

}  // namespace karvo::render
