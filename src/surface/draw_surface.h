// SPDX-License-Identifier: MIT
// The drawing target of every drawer: device-unit primitives with their whole state per call.
// Realisations: the page picture and virtual canvas (QImage), the printer page, the metafile
// recorder, and the recording surface of the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace karvo::surface {

/// A point in the surface's device units (pixels, printer pixels or twips).
struct DevPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const DevPoint&, const DevPoint&) = default;
};

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

/// A rectangle of device units, edges included.
struct DevRect {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
    friend bool operator==(const DevRect&, const DevRect&) = default;
};

/// A rectangle that holds every device point.
inline constexpr DevRect kUnbounded{INT64_MIN / 4, INT64_MIN / 4, INT64_MAX / 4, INT64_MAX / 4};

/// A solid pen: colour and width in device units.
struct Pen {
    Rgb color;
    int width = 1;
    friend bool operator==(const Pen&, const Pen&) = default;
};

/// One straight line of a connected path: from the current point to `to`, drawn with `pen`.
struct LineLeg {
    DevPoint to;
    Pen pen;
    friend bool operator==(const LineLeg&, const LineLeg&) = default;
};

/// A font as the program makes it: cell height and average character width in device
/// units, escapement in tenths of a degree (counter-clockwise), weight 500. `face` is one of
/// the program's own four face names ("ＭＳ Ｐ明朝", "ＭＳ Ｐゴシック", "ＭＳ 明朝",
/// "ＭＳ ゴシック": japanese/faces.h), in UTF-8; realisations resolve it to an installed face.
struct FontSpec {
    std::string face;
    int height = 0;
    int width = 0;
    int escapement = 0;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

/// What a surface cannot record or draw: a value beyond its range (a metafile polygon or text
/// of more than 32767 points or bytes, a pen width, font size or coordinate beyond 16 bits),
/// or a text it cannot encode (no CP932 converter). The only exception a realisation throws
/// from a drawing call; the drawing run ends the graph or comment block being drawn, and what
/// was drawn before stays. Misuse of a surface (a restore without a select) is a logic error.
class SurfaceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// What a surface works out ahead for one hiding line (see DrawSurface::planHidingLine).
class LinePlan {
  public:
    virtual ~LinePlan() = default;
};

/// The target the drawers draw on. Coordinates are device units, already rounded by the
/// drawer (halves to even). Fonts follow the platform's select / restore discipline: a
/// drawer selects one font, writes and measures with it, then restores the previous one.
class DrawSurface {
  public:
    virtual ~DrawSurface() = default;

    /// Fills the closed polygon `points`, outline and interior in `color`, the outline
    /// `outlineWidth` device units wide.
    virtual void fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) = 0;

    /// Draws the open polyline through `points`.
    virtual void polyline(std::span<const DevPoint> points, const Pen& pen) = 0;

    /// Draws connected lines: a move to `start`, then each leg from the current point to its
    /// end with its own pen. The current point ends at the last leg's end.
    virtual void strokePath(DevPoint start, std::span<const LineLeg> legs) = 0;

    /// Works out ahead, into `plan` (made or reused), what the surface needs to draw the hiding
    /// line of hidingLine with these points and widths: only from the points and what the
    /// surface was made with, so that it may run on another thread while the surface draws.
    /// Leaves `plan` empty when the surface has nothing to work out ahead (the default).
    virtual void planHidingLine(std::span<const DevPoint> polygon, int outlineWidth,
                                std::span<const DevPoint> curve, const Pen& pen,
                                std::unique_ptr<LinePlan>& plan) const {
        (void)polygon, (void)outlineWidth, (void)curve, (void)pen;
        plan.reset();
    }

    /// A mesh line: fillPolygon(polygon, color, outlineWidth), then polyline(curve, pen), drawn
    /// with the `plan` planHidingLine made for the same points and widths (or nullptr).
    virtual void hidingLine(std::span<const DevPoint> polygon, Rgb color, int outlineWidth,
                            std::span<const DevPoint> curve, const Pen& pen, const LinePlan* plan) {
        (void)plan;
        fillPolygon(polygon, color, outlineWidth);
        polyline(curve, pen);
    }

    /// The surface's background colour (the colour that hides a farther mesh line).
    [[nodiscard]] virtual Rgb backgroundColor() const { return kWhite; }

    /// Makes `font` the current font, remembering the previous one.
    virtual void selectFont(const FontSpec& font) = 0;

    /// Selects the remembered font again and deletes the one made by `selectFont`.
    virtual void restoreFont() = 0;

    /// Writes `text` (UTF-8) with the current font, the top-left corner of its first
    /// character cell at `ref` before turning by the font's escapement.
    virtual void drawText(DevPoint ref, std::string_view text) = 0;

    /// Width of `text` in the current font along its baseline, in device units.
    [[nodiscard]] virtual double textWidth(std::string_view text) = 0;

    /// Height of a text line in the current font (ascent + descent), in device units.
    [[nodiscard]] virtual double textHeight() = 0;

    /// Where drawing can show: nothing drawn wholly outside this rectangle is seen or
    /// recorded, so a drawer may leave such things out (and save their cost). Every point
    /// unless the surface says otherwise.
    [[nodiscard]] virtual DevRect reach() const { return kUnbounded; }
};

/// A surface in front of another that hands every call through to it unchanged; a surface
/// that wraps another derives from it and overrides only what it adds. The hiding line goes
/// through its own fillPolygon and polyline, without a plan: a wrapper that hands plans
/// through overrides planHidingLine and hidingLine.
class ForwardingSurface : public DrawSurface {
  public:
    /// Forwards to `target`, which outlives this surface.
    explicit ForwardingSurface(DrawSurface& target) : m_target(target) {}

    void fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) override {
        m_target.fillPolygon(points, color, outlineWidth);
    }
    void polyline(std::span<const DevPoint> points, const Pen& pen) override {
        m_target.polyline(points, pen);
    }
    void strokePath(DevPoint start, std::span<const LineLeg> legs) override {
        m_target.strokePath(start, legs);
    }
    [[nodiscard]] Rgb backgroundColor() const override { return m_target.backgroundColor(); }
    void selectFont(const FontSpec& font) override { m_target.selectFont(font); }
    void restoreFont() override { m_target.restoreFont(); }
    void drawText(DevPoint ref, std::string_view text) override { m_target.drawText(ref, text); }
    [[nodiscard]] double textWidth(std::string_view text) override {
        return m_target.textWidth(text);
    }
    [[nodiscard]] double textHeight() override { return m_target.textHeight(); }
    [[nodiscard]] DevRect reach() const override { return m_target.reach(); }

  protected:
    /// The surface drawn on.
    [[nodiscard]] DrawSurface& target() const { return m_target; }

  private:
    DrawSurface& m_target;
};

/// A font selected on a surface for one scope: `font` is selected when it is made and the
/// previous font restored when it ends, however the scope ends.
class ScopedFont {
  public:
    ScopedFont(DrawSurface& surface, const FontSpec& font) : m_surface(surface) {
        m_surface.selectFont(font);
    }
    ~ScopedFont() { m_surface.restoreFont(); }
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;

  private:
    DrawSurface& m_surface;
};

}  // namespace karvo::surface
