// SPDX-License-Identifier: MIT
// The recorded drawing calls of a banded picture and the band's filter of calls.
#include "painter/banded_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace karvo::surface {
namespace {

// What each recorded call begins with.
enum class Call : std::uint8_t { Fill = 1, Polyline, Path, SelectFont, RestoreFont, Text };

// Serves both as the recorder's threshold for handing over and as the reader's buffer size. The
// two need not line up, since the reader refills in the middle of a value.
constexpr std::size_t kPieceBytes = std::size_t{1} << 16;

// The recorded bytes read back through their source, a buffer at a time.
class CallReader {
  public:
    // Keeps a reference to the source, which must outlive the reader. The buffer starts as used up
    // (m_at equals m_end), so the first read asks the source.
    explicit CallReader(const DrawCallSource& source) : m_source(source), m_buffer(kPieceBytes) {}

    // False at the end of the bytes, before a call.
    bool next(Call& call) {
        std::uint8_t kind = 0;
        if (!fill(&kind, 1, false)) return false;
        // The byte is not checked here; a value outside the enumeration ends up in the default
        // case of playDrawCalls.
        call = static_cast<Call>(kind);
        return true;
    }

    void get(void* into, std::size_t size) { fill(into, size, true); }

    // Takes the raw bytes as putValue wrote them, so T must be trivially copyable and have the
    // same size on both sides.
    template <class T>
    T value() {
        T v{};
        get(&v, sizeof v);
        return v;
    }

    std::size_t count() { return static_cast<std::size_t>(value<std::uint64_t>()); }

    DevPoint point() {
        const auto x = value<std::int32_t>();
        return {x, value<std::int32_t>()};
    }

    // Colour first, then a 32-bit width: the order in which polyline and strokePath record a pen's
    // fields.
    Pen pen() {
        Rgb c;
        get(&c, sizeof c);
        return {c, value<std::int32_t>()};
    }

    // The length comes before the characters, so a text may hold zero bytes. An empty one reads
    // nothing further from the source.
    std::string text() {
        std::string s(count(), '\0');
        get(s.data(), s.size());
        return s;
    }

  private:
    // Copies `size` bytes; false when the bytes end before the first of them (and `inside` is
    // false), an error when they end after it.
    bool fill(void* into, std::size_t size, bool inside) {
        auto* out = static_cast<std::uint8_t*>(into);
        while (size > 0) {
            // Refills only when the buffer is used up. With 3 bytes left and 8 asked for, the
            // first round copies 3, the second refills and copies the other 5.
            if (m_at == m_end) {
                m_at = 0;
                m_end = m_source(m_buffer);
                if (m_end == 0) {
                    if (!inside) return false;
                    throw std::runtime_error("the recorded drawing ends inside a call");
                }
            }
            const std::size_t n = std::min(size, m_end - m_at);
            std::memcpy(out, m_buffer.data() + m_at, n);
            m_at += n;
            out += n;
            size -= n;
            // Once a part has been copied, running out of bytes is an error, whatever the caller
            // passed.
            inside = true;
        }
        return true;
    }

    const DrawCallSource& m_source;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_at = 0;
    std::size_t m_end = 0;
};

}  // namespace

DrawCallRecorder::DrawCallRecorder(DrawSurface& target, DrawCallSink sink)
    : ForwardingSurface(target), m_sink(std::move(sink)) {
    m_kept.reserve(kPieceBytes);
}

// Throws before anything is kept. As each call is recorded before it is forwarded, a drawing call
// made after finish() does not reach the target either.
void DrawCallRecorder::put(const void* data, std::size_t size) {
    if (m_finished) throw std::logic_error("the drawing calls were finished");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_kept.insert(m_kept.end(), bytes, bytes + size);
}

// Widened to 64 bits to match CallReader::count, whatever the size of std::size_t.
void DrawCallRecorder::putCount(std::size_t count) { putValue(static_cast<std::uint64_t>(count)); }

// Drawing calls come here after their last field, so a piece holds whole calls and may exceed the
// threshold: 65535 bytes wait, 65536 go. The sink sees m_kept itself, which is cleared right
// afterwards, so it must use or copy the bytes before it returns.
void DrawCallRecorder::handOver(bool always) {
    if (m_kept.empty() || (!always && m_kept.size() < kPieceBytes)) return;
    m_sink(m_kept);
    m_kept.clear();
}

// The fields must keep the order and widths that the Fill case of playDrawCalls reads: count,
// points, colour, outline width. Coordinates are written at their own size and read back as 32
// bits.
void DrawCallRecorder::fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) {
    putValue(Call::Fill);
    putCount(points.size());
    for (const DevPoint& p : points) {
        putValue(p.x);
        putValue(p.y);
    }
    put(&color, sizeof color);
    putValue(static_cast<std::int32_t>(outlineWidth));
    handOver();
    ForwardingSurface::fillPolygon(points, color, outlineWidth);
}

void DrawCallRecorder::polyline(std::span<const DevPoint> points, const Pen& pen) {
    putValue(Call::Polyline);
    putCount(points.size());
    for (const DevPoint& p : points) {
        putValue(p.x);
        putValue(p.y);
    }
    // Colour and width are put one by one, so padding inside Pen does not enter the recording.
    put(&pen.color, sizeof pen.color);
    putValue(static_cast<std::int32_t>(pen.width));
    handOver();
    ForwardingSurface::polyline(points, pen);
}

// The count covers the legs without the start point, and every leg carries its own pen.
void DrawCallRecorder::strokePath(DevPoint start, std::span<const LineLeg> legs) {
    putValue(Call::Path);
    putValue(start.x);
    putValue(start.y);
    putCount(legs.size());
    for (const LineLeg& leg : legs) {
        putValue(leg.to.x);
        putValue(leg.to.y);
        put(&leg.pen.color, sizeof leg.pen.color);
        putValue(static_cast<std::int32_t>(leg.pen.width));
    }
    handOver();
    ForwardingSurface::strokePath(start, legs);
}

// A field added to FontSpec must be written here and read at the same place in playDrawCalls, or
// the played font keeps the default for it.
void DrawCallRecorder::selectFont(const FontSpec& font) {
    putValue(Call::SelectFont);
    putCount(font.face.size());
    put(font.face.data(), font.face.size());
    putValue(static_cast<std::int32_t>(font.height));
    putValue(static_cast<std::int32_t>(font.width));
    putValue(static_cast<std::int32_t>(font.escapement));
    handOver();
    ForwardingSurface::selectFont(font);
}

void DrawCallRecorder::restoreFont() {
    putValue(Call::RestoreFont);
    handOver();
    ForwardingSurface::restoreFont();
}

void DrawCallRecorder::drawText(DevPoint ref, std::string_view text) {
    putValue(Call::Text);
    putValue(ref.x);
    putValue(ref.y);
    putCount(text.size());
    put(text.data(), text.size());
    handOver();
    ForwardingSurface::drawText(ref, text);
}

// Must be called explicitly, as no destructor hands over the last partial piece. The flag is set
// after the sink returns, so a sink that throws leaves the recorder unfinished; a second call
// after success does nothing.
void DrawCallRecorder::finish() {
    if (m_finished) return;
    handOver(true);
    m_finished = true;
}

void playDrawCalls(const DrawCallSource& source, DrawSurface& target) {
    CallReader in(source);
    // Kept outside the loop so that their memory is reused from call to call; each use resizes
    // them and overwrites every element.
    std::vector<DevPoint> points;
    std::vector<LineLeg> legs;
    Call call{};
    const auto readPoints = [&] {
        points.resize(in.count());
        for (DevPoint& p : points) p = in.point();
    };
    while (in.next(call)) {
        // A call that the surface refused while it was recorded is refused again here, where
        // it ended then; the drawing run went on after it.
        try {
            // Each case reads all of its fields before it calls the target. When the target then
            // throws SurfaceError, the reader already stands at the next call and the loop can go
            // on.
            switch (call) {
                case Call::Fill: {
                    readPoints();
                    Rgb color;
                    in.get(&color, sizeof color);
                    const auto width = in.value<std::int32_t>();
                    target.fillPolygon(points, color, width);
                    break;
                }
                case Call::Polyline: {
                    readPoints();
                    target.polyline(points, in.pen());
                    break;
                }
                case Call::Path: {
                    const DevPoint start = in.point();
                    legs.resize(in.count());
                    for (LineLeg& leg : legs) {
                        leg.to = in.point();
                        leg.pen = in.pen();
                    }
                    target.strokePath(start, legs);
                    break;
                }
                case Call::SelectFont: {
                    FontSpec font;
                    font.face = in.text();
                    font.height = in.value<std::int32_t>();
                    font.width = in.value<std::int32_t>();
                    font.escapement = in.value<std::int32_t>();
                    target.selectFont(font);
                    break;
                }
                case Call::RestoreFont:
                    target.restoreFont();
                    break;
                case Call::Text: {
                    // Read in a statement of its own, because the order in which function
                    // arguments are evaluated is not fixed and the point was recorded before the
                    // text.
                    const DevPoint ref = in.point();
                    target.drawText(ref, in.text());
                    break;
                }
                default:
                    // The length of an unknown call cannot be told, so it cannot be skipped. This
                    // is not a SurfaceError, so it passes the handler below and ends the playing.
                    throw std::runtime_error("the recorded drawing holds an unknown call");
            }
        } catch (const SurfaceError&) {
        }
    }
}

BandRows::BandRows(DrawSurface& target, int top, int bottom)
    : ForwardingSurface(target), m_top(top), m_bottom(bottom) {}

// For a band of rows 100 to 199 and a reach of 4, a line on row 96 still meets it (96 + 4 = 100)
// and one on row 95 does not. The 64-bit sums keep coordinates near the int limits from
// overflowing.
bool BandRows::meets(std::int64_t low, std::int64_t high, std::int64_t reach) const {
    return high + reach >= m_top && low - reach <= m_bottom;
}

// A width of 5 gives a reach of 12; widths below 1 count as 1 and give 4. Without points there is
// nothing to draw, and the call is dropped.
bool BandRows::pointsMeet(std::span<const DevPoint> points, int width) const {
    if (points.empty()) return false;
    // The whole range between lowest and highest point counts, so a polygon that covers the band
    // without a corner in it is kept.
    const auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                                 [](DevPoint a, DevPoint b) { return a.y < b.y; });
    // A square cap reaches half the width beyond an end, a miter join (Qt's limit of 2) the
    // width beyond a corner; one pixel more for the rounding of either.
    return meets(low->y, high->y, 2 * std::int64_t{std::max(width, 1)} + 2);
}

void BandRows::fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) {
    if (pointsMeet(points, outlineWidth))
        ForwardingSurface::fillPolygon(points, color, outlineWidth);
}

void BandRows::polyline(std::span<const DevPoint> points, const Pen& pen) {
    if (pointsMeet(points, pen.width)) ForwardingSurface::polyline(points, pen);
}

// The path is kept or dropped as one, judged by all its rows and its widest pen; dropping single
// legs would change how the rest join.
void BandRows::strokePath(DevPoint start, std::span<const LineLeg> legs) {
    std::int64_t low = start.y;
    std::int64_t high = start.y;
    int width = 1;
    for (const LineLeg& leg : legs) {
        low = std::min<std::int64_t>(low, leg.to.y);
        high = std::max<std::int64_t>(high, leg.to.y);
        width = std::max(width, leg.pen.width);
    }
    if (meets(low, high, 2 * std::int64_t{width} + 2)) ForwardingSurface::strokePath(start, legs);
}

// Measures with the font now selected on the target, which is why font calls must pass in every
// band. A width of 120.5 and a height of 20 give a reach of 163 rows on either side of `ref`.
void BandRows::drawText(DevPoint ref, std::string_view text) {
    // Turned or not, the glyphs stay within their advance and two cell heights of `ref`.
    const double reach = std::ceil(std::abs(textWidth(text)) + 2.0 * std::abs(textHeight())) + 2;
    constexpr double kFar = 1e12;  // beyond every page
    // Tested before the cast, since converting a double that is not finite or does not fit into 64
    // bits is undefined. Such a text is drawn rather than left out.
    if (!std::isfinite(reach) || reach > kFar ||
        meets(ref.y, ref.y, static_cast<std::int64_t>(reach)))
        ForwardingSurface::drawText(ref, text);
}

// Uses the reach of BandRows, so the span covers every row for which that filter lets the call
// through. Rows 40 to 60 with a width of 3 have a reach of 8 and are noted as 32 to 68.
void ClipBoundRows::noteWide(std::span<const DevPoint> points, int width) {
    if (width <= 1 || points.empty()) return;
    const auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                                 [](DevPoint a, DevPoint b) { return a.y < b.y; });
    const std::int64_t reach = 2 * std::int64_t{width} + 2;
    m_spans.push_back({low->y - reach, high->y + reach});
}

void ClipBoundRows::fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) {
    noteWide(points, outlineWidth);
    ForwardingSurface::fillPolygon(points, color, outlineWidth);
}

void ClipBoundRows::polyline(std::span<const DevPoint> points, const Pen& pen) {
    noteWide(points, pen.width);
    ForwardingSurface::polyline(points, pen);
}

// Legs are noted one by one, unlike in BandRows, so that thin legs hold no rows together. Wide
// legs that follow each other share a corner row and are merged again by bandStarts.
void ClipBoundRows::strokePath(DevPoint start, std::span<const LineLeg> legs) {
    DevPoint from = start;
    for (const LineLeg& leg : legs) {
        if (leg.pen.width > 1) {
            // The square caps and the rounding of the line's corners, as for BandRows.
            const std::int64_t reach = 2 * std::int64_t{leg.pen.width} + 2;
            m_spans.push_back({std::min<std::int64_t>(from.y, leg.to.y) - reach,
                               std::max<std::int64_t>(from.y, leg.to.y) + reach});
        }
        // Moves on after thin legs too, as the next wide leg starts where they ended.
        from = leg.to;
    }
    ForwardingSurface::strokePath(start, legs);
}

// For rows 0 to 99, bands of 40 and a span 30 to 50, row 40 would cut the span, so the second band
// starts at 30 and the third at 70. With a span 30 to 80 the starts are 0, 30 and 81, and the
// middle band grows to 51 rows.
std::vector<int> bandStarts(int first, int last, int bandRows,
                            std::vector<ClipBoundRows::Span> whole) {
    // With zero or a negative size the start would not advance and the loop below would not end.
    bandRows = std::max(bandRows, 1);
    // The spans merged into rows that no band edge may cut.
    std::sort(whole.begin(), whole.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ClipBoundRows::Span> merged;
    for (const auto& s : whole) {
        // Only spans that share a row are joined: 0 to 10 and 11 to 20 stay apart, and a band may
        // start at 11. The maximum keeps the longer end when one span lies inside another.
        if (!merged.empty() && s.first <= merged.back().last)
            merged.back().last = std::max(merged.back().last, s.last);
        else
            merged.push_back(s);
    }
    // A band starting at row `start` cuts the span that holds both start - 1 and start.
    const auto cutting = [&](std::int64_t start) -> const ClipBoundRows::Span* {
        // Merged spans are sorted and disjoint, so the last one that begins at or before row start
        // - 1 is the only one that can hold that row.
        const auto after =
            std::upper_bound(merged.begin(), merged.end(), start - 1,
                             [](std::int64_t row, const auto& span) { return row < span.first; });
        if (after == merged.begin()) return nullptr;
        const auto& span = *std::prev(after);
        return span.first < start && start <= span.last ? &span : nullptr;
    };
    std::vector<int> starts;
    // Counts in 64 bits so that adding bandRows cannot overflow near the end of int. When `first`
    // lies after `last`, the result is empty.
    for (std::int64_t start = first; start <= last;) {
        starts.push_back(static_cast<int>(start));
        std::int64_t next = start + bandRows;
        if (next > last) break;
        // Ends the band before the span if the span begins later than the band does, otherwise
        // takes the span in whole. Either new start lies at the edge of a merged span and cuts no
        // other, so it needs no second test; one past `last` ends the loop.
        if (const auto* span = cutting(next))
            next = span->first > start ? span->first : span->last + 1;
        start = next;
    }
    return starts;
}

}  // namespace karvo::surface
