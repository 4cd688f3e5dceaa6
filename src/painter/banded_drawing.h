// SPDX-License-Identifier: MIT
// Drawing a picture one band of rows at a time: the drawing calls recorded once, while the
// first band is drawn, and played again for each other band; calls that cannot reach a band
// left out of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "surface/draw_surface.h"

namespace karvo::surface {

/// Receives the recorded calls as bytes, in order, in pieces of about 64 KiB.
using DrawCallSink = std::function<void(std::span<const std::uint8_t> bytes)>;

/// Hands the recorded bytes back in order: fills `into` with up to its size and returns how
/// many bytes it gave; 0 at the end.
using DrawCallSource = std::function<std::size_t(std::span<std::uint8_t> into)>;

/// A surface in front of another that records every drawing call (polygons, lines, paths,
/// fonts, texts) for playDrawCalls while handing it on unchanged. A call is recorded before it
/// is handed on, so that a call that ends the drawing midway (SurfaceError) ends it midway when
/// played as well. Measuring is handed on and not recorded: it changes no pixel.
class DrawCallRecorder final : public ForwardingSurface {
  public:
    /// Records into `sink`; `target` outlives the recorder.
    DrawCallRecorder(DrawSurface& target, DrawCallSink sink);

    void fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) override;
    void polyline(std::span<const DevPoint> points, const Pen& pen) override;
    void strokePath(DevPoint start, std::span<const LineLeg> legs) override;
    void selectFont(const FontSpec& font) override;
    void restoreFont() override;
    void drawText(DevPoint ref, std::string_view text) override;

    /// Hands the bytes not yet handed to the sink; nothing may be recorded afterwards.
    void finish();

  private:
    void put(const void* data, std::size_t size);
    template <class T>
    void putValue(const T& value) {
        put(&value, sizeof value);
    }
    void putCount(std::size_t count);
    // Hands the bytes kept to the sink once they fill a piece.
    void handOver(bool always = false);

    DrawCallSink m_sink;
    std::vector<std::uint8_t> m_kept;
    bool m_finished = false;
};

/// Plays the calls that a DrawCallRecorder recorded, read from `source`, on `target`, in their
/// order. A call that throws SurfaceError is left as it ends, as it ended when recorded, and
/// the playing goes on with the next one. Throws std::runtime_error when the bytes end inside
/// a call.
void playDrawCalls(const DrawCallSource& source, DrawSurface& target);

/// A surface in front of a band of rows (top .. bottom, both included) of another that leaves
/// out the polygons, lines, paths and texts that cannot touch a pixel of those rows: their
/// rows, widened by their pens (square caps and miter joins included) and, for a text, by its
/// advance and two cell heights of its font on the target, lie wholly above or below the band.
/// Everything else, fonts and measuring included, is handed on.
class BandRows final : public ForwardingSurface {
  public:
    BandRows(DrawSurface& target, int top, int bottom);

    void fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) override;
    void polyline(std::span<const DevPoint> points, const Pen& pen) override;
    void strokePath(DevPoint start, std::span<const LineLeg> legs) override;
    void drawText(DevPoint ref, std::string_view text) override;

  private:
    // True when rows low .. high, widened by `reach` rows, meet the band.
    [[nodiscard]] bool meets(std::int64_t low, std::int64_t high, std::int64_t reach) const;
    [[nodiscard]] bool pointsMeet(std::span<const DevPoint> points, int width) const;

    std::int64_t m_top;
    std::int64_t m_bottom;
};

/// A surface in front of another that notes the rows of the calls whose pixels Qt may work
/// out from the clip and not only from the device, so that bands are cut between them
/// (bandStarts): every line, outline or path leg of a pen wider than one pixel (Qt cuts a
/// wide line at the clip's edge before it fills it). Thin lines are cut at the device's edge
/// and fills clipped pixel by pixel, whatever the clip. Everything is handed on unchanged.
class ClipBoundRows final : public ForwardingSurface {
  public:
    using ForwardingSurface::ForwardingSurface;

    void fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) override;
    void polyline(std::span<const DevPoint> points, const Pen& pen) override;
    void strokePath(DevPoint start, std::span<const LineLeg> legs) override;

    /// Rows first .. last (both included) that one band must hold whole, in the order met.
    struct Span {
        std::int64_t first;
        std::int64_t last;
    };
    [[nodiscard]] const std::vector<Span>& spans() const { return m_spans; }

  private:
    void noteWide(std::span<const DevPoint> points, int width);

    std::vector<Span> m_spans;
};

/// The first rows of the bands of rows first .. last: each band at most `bandRows` rows
/// (at least one) unless a span that must stay whole in one band makes it longer, and no band
/// edge inside such a span (between two of its rows).
[[nodiscard]] std::vector<int> bandStarts(int first, int last, int bandRows,
                                          std::vector<ClipBoundRows::Span> whole);

}  // namespace karvo::surface
