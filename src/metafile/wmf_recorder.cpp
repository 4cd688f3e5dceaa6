// SPDX-License-Identifier: MIT
// The metafile recorder: records, the object table with its stock objects, the clipping to the
// 16-bit range a metafile can hold or to its window, and the window's marking.
#include "metafile/wmf_recorder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>

#include "japanese/cp932.h"
#include "metafile/cp932.h"
#include "metafile/wmf_stock.h"
#include "surface/page_units.h"

namespace karvo::surface {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int16_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int16_t>::max();
constexpr std::size_t kMaxPoints = kMax;
constexpr std::size_t kFaceBytes = 32;
constexpr std::int16_t kFontWeight = 500;

std::int32_t checked16(std::int64_t value, const char* what) {
    if (value < kMin || value > kMax)
        throw SurfaceError(std::string(what) +
                           " does not fit in 16 bits: " + std::to_string(value));
    return static_cast<std::int32_t>(value);
}

// The parameter WORDs of one record, in file order.
class Params {
  public:
    Params& i16(std::int32_t value) {
        m_words.push_back(static_cast<std::uint16_t>(static_cast<std::int16_t>(value)));
        return *this;
    }
    Params& u16(std::uint16_t value) {
        m_words.push_back(value);
        return *this;
    }
    // A point stored y first, as SETWINDOWORG, MOVETO, LINETO and TEXTOUT store it.
    Params& yx(DevPoint p) { return i16(p.y).i16(p.x); }
    // COLORREF: the bytes red, green, blue, 0.
    Params& color(Rgb c) { return u16(static_cast<std::uint16_t>(c.r | (c.g << 8))).u16(c.b); }
    // `data` padded with NULs to `size` bytes (an even number).
    Params& bytes(std::string_view data, std::size_t size) {
        for (std::size_t k = 0; k < size; k += 2) {
            const auto at = [&](std::size_t i) {
                return i < data.size() ? static_cast<unsigned char>(data[i]) : 0U;
            };
            u16(static_cast<std::uint16_t>(at(k) | (at(k + 1) << 8)));
        }
        return *this;
    }
    [[nodiscard]] const std::vector<std::uint16_t>& words() const { return m_words; }

  private:
    std::vector<std::uint16_t> m_words;
};

std::vector<std::uint16_t> penParams(const WmfPen& pen) {
    // The width is a point whose y is unused.
    return Params().u16(pen.style).i16(pen.width).i16(0).color(pen.color).words();
}

std::vector<std::uint16_t> brushParams(const WmfBrush& brush) {
    return Params().u16(brush.style).color(brush.color).u16(brush.hatch).words();
}

std::vector<std::uint16_t> fontParams(const WmfFont& f) {
    Params p;
    p.i16(f.height).i16(f.width).i16(f.escapement).i16(f.orientation).i16(f.weight);
    const std::string flags{static_cast<char>(f.italic),       static_cast<char>(f.underline),
                            static_cast<char>(f.strikeOut),    static_cast<char>(f.charset),
                            static_cast<char>(f.outPrecision), static_cast<char>(f.clipPrecision),
                            static_cast<char>(f.quality),      static_cast<char>(f.pitchAndFamily)};
    // The face (CP932) keeps a terminating NUL inside its 32 bytes.
    return p.bytes(flags, flags.size())
        .bytes(japanese::cp932Prefix(f.face, kFaceBytes - 1), kFaceBytes)
        .words();
}

// The program's solid pen; its width must fit the record. A pen under one device pixel is
// the cosmetic one (see kCosmeticBelowTwips).
WmfPen wmfPen(const Pen& pen) {
    const int width = pen.width < WmfRecorder::kCosmeticBelowTwips ? 0 : pen.width;
    return {0, static_cast<std::int16_t>(checked16(width, "pen width")), pen.color};
}

// A font as the program makes it (weight 500, the metafiles' character set, every other
// field 0); its sizes and escapement must fit the record.
WmfFont wmfFont(const FontSpec& font) {
    WmfFont f;
    f.height = static_cast<std::int16_t>(checked16(font.height, "font height"));
    f.width = static_cast<std::int16_t>(checked16(font.width, "font width"));
    f.escapement = static_cast<std::int16_t>(checked16(font.escapement, "font escapement"));
    f.weight = kFontWeight;
    f.charset = kShiftJisCharset;
    f.face = toCp932(font.face);
    return f;
}

// A clipping rectangle, its edges included.
struct Rect {
    std::int32_t left, top, right, bottom;
};

// What a metafile's coordinates can hold.
constexpr Rect kRange{kMin, kMin, kMax, kMax};

bool inside(DevPoint p, const Rect& r) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool allInside(std::span<const DevPoint> points, const Rect& r) {
    return std::all_of(points.begin(), points.end(), [&r](DevPoint p) { return inside(p, r); });
}

// The rectangle's edges.
enum Edge { kLeft, kRight, kTop, kBottom };

bool insideEdge(DevPoint p, int edge, const Rect& r) {
    switch (edge) {
        case kLeft:
            return p.x >= r.left;
        case kRight:
            return p.x <= r.right;
        case kTop:
            return p.y >= r.top;
        default:
            return p.y <= r.bottom;
    }
}

// num / den rounded to the nearest integer, halves to even. The operands need more than 64
// bits: the product of two 33-bit coordinate differences.
using Wide = __int128;
std::int64_t divideHalfEven(Wide num, Wide den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    Wide q = num / den;
    Wide r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && (q & 1) != 0)) ++q;
    return static_cast<std::int64_t>(q);
}

// Where the line through a and b crosses `edge` (a and b on different sides of it): on the edge
// exactly, the other coordinate rounded as a whole so that the point does not depend on the
// direction of a -> b.
DevPoint crossing(DevPoint a, DevPoint b, int edge, const Rect& r) {
    const Wide dx = Wide{b.x} - a.x;
    const Wide dy = Wide{b.y} - a.y;
    if (edge == kLeft || edge == kRight) {
        const std::int32_t x = edge == kLeft ? r.left : r.right;
        return {x, static_cast<std::int32_t>(
                       divideHalfEven(Wide{a.y} * dx + (x - Wide{a.x}) * dy, dx))};
    }
    const std::int32_t y = edge == kTop ? r.top : r.bottom;
    return {static_cast<std::int32_t>(divideHalfEven(Wide{a.x} * dy + (y - Wide{a.y}) * dx, dy)),
            y};
}

DevPoint clamped(DevPoint p, const Rect& r) {
    return {std::clamp(p.x, r.left, r.right), std::clamp(p.y, r.top, r.bottom)};
}

struct Segment {
    DevPoint from;
    DevPoint to;
};

// Liang-Barsky: the part of a -> b inside `r`, none when it misses it.
std::optional<Segment> clipSegment(DevPoint a, DevPoint b, const Rect& r) {
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(a.x) - r.left, r.right - static_cast<double>(a.x),
                         static_cast<double>(a.y) - r.top, r.bottom - static_cast<double>(a.y)};
    double enter = 0.0;
    double leave = 1.0;
    int enterEdge = -1;
    int leaveEdge = -1;
    for (int edge = 0; edge < 4; ++edge) {
        if (p[edge] == 0.0) {
            if (q[edge] < 0.0) return std::nullopt;
            continue;
        }
        const double t = q[edge] / p[edge];
        if (p[edge] < 0.0 && t > enter) {
            enter = t;
            enterEdge = edge;
        } else if (p[edge] > 0.0 && t < leave) {
            leave = t;
            leaveEdge = edge;
        }
    }
    if (enter > leave) return std::nullopt;
    // Near a corner the rounded crossing may land just beyond the neighbouring edge.
    return Segment{enterEdge < 0 ? a : clamped(crossing(a, b, enterEdge, r), r),
                   leaveEdge < 0 ? b : clamped(crossing(a, b, leaveEdge, r), r)};
}

// The visible runs of a polyline, each at least two points (the polyline is not clipped
// when it lies inside `r`).
std::vector<std::vector<DevPoint>> clipPolyline(std::span<const DevPoint> points, const Rect& r) {
    std::vector<std::vector<DevPoint>> runs;
    for (std::size_t k = 1; k < points.size(); ++k) {
        const auto segment = clipSegment(points[k - 1], points[k], r);
        if (!segment) continue;
        if (runs.empty() || runs.back().back() != segment->from) runs.push_back({segment->from});
        runs.back().push_back(segment->to);
    }
    return runs;
}

// Sutherland-Hodgman against the four edges of `r` in turn (the polygon is not clipped when
// it lies inside `r`). Points that the cut makes equal are one; empty when fewer than 3
// points are left.
std::vector<DevPoint> clipPolygon(std::span<const DevPoint> points, const Rect& r) {
    std::vector<DevPoint> out(points.begin(), points.end());
    for (int edge = 0; edge < 4 && !out.empty(); ++edge) {
        const std::vector<DevPoint> in = std::move(out);
        out.clear();
        DevPoint previous = in.back();
        const auto add = [&out](DevPoint p) {
            if (out.empty() || out.back() != p) out.push_back(p);
        };
        for (const DevPoint& p : in) {
            const bool pIn = insideEdge(p, edge, r);
            if (pIn != insideEdge(previous, edge, r)) add(crossing(previous, p, edge, r));
            if (pIn) add(p);
            previous = p;
        }
        while (out.size() > 1 && out.back() == out.front()) out.pop_back();
    }
    if (out.size() < 3) out.clear();
    return out;
}

// Whether the box {o + a·u + b·v : a0 <= a <= a1, b0 <= b <= b1}, u and v the unit directions
// along and across a turned text, meets `r` (edges touching count): no axis of either
// separates them.
bool boxMeets(const Rect& r, double ox, double oy, double rad, double a0, double a1, double b0,
              double b1) {
    const double ux = std::cos(rad), uy = -std::sin(rad);
    const double vx = -uy, vy = ux;
    const std::array<double, 4> boxX{ox + a0 * ux + b0 * vx, ox + a1 * ux + b0 * vx,
                                     ox + a0 * ux + b1 * vx, ox + a1 * ux + b1 * vx};
    const std::array<double, 4> boxY{oy + a0 * uy + b0 * vy, oy + a1 * uy + b0 * vy,
                                     oy + a0 * uy + b1 * vy, oy + a1 * uy + b1 * vy};
    const std::array<double, 4> winX{double(r.left), double(r.right), double(r.left),
                                     double(r.right)};
    const std::array<double, 4> winY{double(r.top), double(r.top), double(r.bottom),
                                     double(r.bottom)};
    // Rounding of the turned corners is no reason to drop a text.
    constexpr double kSlack = 1e-6;
    const auto separates = [&](double ax, double ay) {
        double boxLow = HUGE_VAL, boxHigh = -HUGE_VAL, winLow = HUGE_VAL, winHigh = -HUGE_VAL;
        for (std::size_t k = 0; k < 4; ++k) {
            const double b = boxX[k] * ax + boxY[k] * ay;
            const double w = winX[k] * ax + winY[k] * ay;
            boxLow = std::min(boxLow, b);
            boxHigh = std::max(boxHigh, b);
            winLow = std::min(winLow, w);
            winHigh = std::max(winHigh, w);
        }
        return boxHigh < winLow - kSlack || winHigh < boxLow - kSlack;
    };
    return !separates(1, 0) && !separates(0, 1) && !separates(ux, uy) && !separates(vx, vy);
}

void checkPointCount(std::span<const DevPoint> points) {
    if (points.size() > kMaxPoints)
        throw SurfaceError("a metafile polygon holds at most 32767 points");
}

// Room at the front of the recording for the two headers, filled when it is taken.
constexpr std::size_t kPlaceableBytes = 22;
constexpr std::size_t kHeaderBytes = 18;
constexpr std::size_t kHeadBytes = kPlaceableBytes + kHeaderBytes;

// One WORD, little-endian, at `b`, which moves past it.
void putWord(std::uint8_t*& b, std::uint16_t w) {
    *b++ = static_cast<std::uint8_t>(w & 0xFF);
    *b++ = static_cast<std::uint8_t>(w >> 8);
}

// A signed coordinate as its WORD.
std::uint16_t s16(std::int32_t v) {
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
}

// The records go to a sink in pieces of about this size.
constexpr std::size_t kPieceBytes = std::size_t{1} << 16;

// The EOF record that ends every metafile.
constexpr std::uint8_t kEofRecord[] = {3, 0, 0, 0, 0, 0};

// The window's marking (four records, 44 bytes) and the EOF record that follow the records.
constexpr std::size_t kTailBytes = 44 + sizeof kEofRecord;

// Appends a record of `function` with room for `paramWords` parameters to `file`; returns
// where the parameters go.
std::uint8_t* appendRecord(std::vector<std::uint8_t>& file, std::uint32_t& maxRecord,
                           WmfFunction function, std::size_t paramWords) {
    const auto size = static_cast<std::uint32_t>(3 + paramWords);
    const std::size_t at = file.size();
    file.resize(at + 2 * std::size_t{size});
    std::uint8_t* b = file.data() + at;
    putWord(b, static_cast<std::uint16_t>(size & 0xFFFF));
    putWord(b, static_cast<std::uint16_t>(size >> 16));
    putWord(b, static_cast<std::uint16_t>(function));
    maxRecord = std::max(maxRecord, size);
    return b;
}

// The rectangle a recording is clipped to: the 16-bit range, or the window.
Rect clipRectOf(const WmfClip& clip, DevPoint origin, DevPoint extent) {
    if (!clip.toWindow) return kRange;
    return {origin.x, origin.y, origin.x + extent.x, origin.y + extent.y};
}

// The pen style that draws nothing.
constexpr std::uint16_t kNullPenStyle = 5;

// Appends a POLYGON or POLYLINE record of `points` (inside the 16-bit range, at most 32767)
// to `file` as it is, without a list of its parameters first: the mesh's lines are long.
void appendPointRecord(std::vector<std::uint8_t>& file, std::uint32_t& maxRecord,
                       WmfFunction function, std::span<const DevPoint> points) {
    std::uint8_t* b = appendRecord(file, maxRecord, function, 1 + 2 * points.size());
    putWord(b, static_cast<std::uint16_t>(points.size()));
    if constexpr (std::endian::native == std::endian::little) {
        // The WORDs of a point in one store.
        for (const DevPoint& p : points) {
            const std::uint32_t words = s16(p.x) | (std::uint32_t{s16(p.y)} << 16);
            std::memcpy(b, &words, sizeof words);
            b += sizeof words;
        }
    } else {
        for (const DevPoint& p : points) {
            putWord(b, s16(p.x));
            putWord(b, s16(p.y));
        }
    }
}

}  // namespace

WmfRecorder::WmfRecorder(DevPoint origin, DevPoint extent, WmfClip clip, WmfRecordSink sink)
    : m_file(kHeadBytes), m_sink(std::move(sink)), m_clip(std::move(clip)) {
    setWindow(origin, extent);
}

void WmfRecorder::setWindow(DevPoint origin, DevPoint extent) {
    checked16(origin.x, "window origin");
    checked16(origin.y, "window origin");
    checked16(extent.x, "window extent");
    checked16(extent.y, "window extent");
    checked16(std::int64_t{origin.x} + extent.x, "window rectangle");
    checked16(std::int64_t{origin.y} + extent.y, "window rectangle");
    m_windowOrigin = origin;
    m_windowExtent = extent;
    record(WmfFunction::SetWindowOrg, Params().yx(origin).words());
    record(WmfFunction::SetWindowExt, Params().yx(extent).words());
}

void WmfRecorder::setBkMode(int mode) {
    if (mode != kTransparent && mode != kOpaque)
        throw std::invalid_argument("background mode " + std::to_string(mode));
    record(WmfFunction::SetBkMode, Params().i16(mode).words());
}

void WmfRecorder::record(WmfFunction function, const std::vector<std::uint16_t>& params) {
    checkNotTaken();
    std::uint8_t* b = appendRecord(m_file, m_maxRecord, function, params.size());
    for (const std::uint16_t w : params) putWord(b, w);
    handOver();
}

int WmfRecorder::createAndSelect(Kind kind, WmfFunction function,
                                 const std::vector<std::uint16_t>& params) {
    const auto free = std::find(m_slotUsed.begin(), m_slotUsed.end(), false);
    const auto slot = static_cast<int>(free - m_slotUsed.begin());
    if (free == m_slotUsed.end())
        m_slotUsed.push_back(true);
    else
        *free = true;
    record(function, params);
    const int previous = selected(kind);
    select(kind, slot);
    return previous;
}

void WmfRecorder::select(Kind kind, int slot) {
    record(WmfFunction::SelectObject, Params().u16(static_cast<std::uint16_t>(slot)).words());
    selected(kind) = slot;
}

void WmfRecorder::reselect(Kind kind, int previous) {
    if (previous != kStock) return select(kind, previous);
    switch (kind) {
        case Kind::Pen:
            createAndSelect(kind, WmfFunction::CreatePenIndirect, penParams(kStockPen));
            break;
        case Kind::Brush:
            createAndSelect(kind, WmfFunction::CreateBrushIndirect, brushParams(kStockBrush));
            break;
        case Kind::Font:
            createAndSelect(kind, WmfFunction::CreateFontIndirect, fontParams(kStockFont));
            break;
    }
}

void WmfRecorder::deleteObject(int slot) {
    record(WmfFunction::DeleteObject, Params().u16(static_cast<std::uint16_t>(slot)).words());
    m_slotUsed[static_cast<std::size_t>(slot)] = false;
}

int WmfRecorder::selectPen(const Pen& pen) {
    return createAndSelect(Kind::Pen, WmfFunction::CreatePenIndirect, penParams(wmfPen(pen)));
}

void WmfRecorder::fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) {
    // A shape inside the rectangle is recorded from the caller's points themselves.
    const Rect r = clipRectOf(m_clip, m_windowOrigin, m_windowExtent);
    const bool whole = allInside(points, r);
    const std::vector<DevPoint> cut = whole ? std::vector<DevPoint>() : clipPolygon(points, r);
    const std::span<const DevPoint> shape = whole ? points : std::span<const DevPoint>(cut);
    if (shape.empty()) return;
    checkPointCount(shape);
    const int previousPen = selectPen(Pen{color, outlineWidth});
    const int pen = selected(Kind::Pen);
    const int previousBrush =
        createAndSelect(Kind::Brush, WmfFunction::CreateBrushIndirect, brushParams({0, color, 0}));
    const int brush = selected(Kind::Brush);
    appendPointRecord(m_file, m_maxRecord, WmfFunction::Polygon, shape);
    handOver();
    reselect(Kind::Pen, previousPen);
    reselect(Kind::Brush, previousBrush);
    deleteObject(pen);
    deleteObject(brush);
}

void WmfRecorder::polyline(std::span<const DevPoint> points, const Pen& pen) {
    if (points.empty()) return;
    // A line inside the rectangle is one run, recorded from the caller's points.
    const Rect r = clipRectOf(m_clip, m_windowOrigin, m_windowExtent);
    const bool whole = allInside(points, r);
    const auto cut = whole ? std::vector<std::vector<DevPoint>>() : clipPolyline(points, r);
    if (!whole && cut.empty()) return;
    const int previous = selectPen(pen);
    const auto recordRun = [&](std::span<const DevPoint> run) {
        // Runs longer than a record holds continue from the last point of the record before.
        for (std::size_t first = 0;; first += kMaxPoints - 1) {
            const std::size_t count = std::min(kMaxPoints, run.size() - first);
            appendPointRecord(m_file, m_maxRecord, WmfFunction::Polyline,
                              run.subspan(first, count));
            handOver();
            if (first + count == run.size()) break;
        }
    };
    if (whole) recordRun(points);
    for (const std::vector<DevPoint>& run : cut) recordRun(run);
    const int made = selected(Kind::Pen);
    reselect(Kind::Pen, previous);
    deleteObject(made);
}

void WmfRecorder::strokePath(DevPoint start, std::span<const LineLeg> legs) {
    const Rect r = clipRectOf(m_clip, m_windowOrigin, m_windowExtent);
    std::optional<Pen> pen;      // the pen of the legs recorded so far
    std::optional<DevPoint> at;  // the current point as recorded
    int previous = kStock;
    DevPoint from = start;
    for (const LineLeg& leg : legs) {
        const auto segment = clipSegment(from, leg.to, r);
        from = leg.to;
        if (!segment) continue;
        if (!pen) {
            previous = selectPen(leg.pen);
        } else if (*pen != leg.pen) {
            // Deleted while still selected, so that the new pen takes its slot.
            deleteObject(selected(Kind::Pen));
            selectPen(leg.pen);
        }
        pen = leg.pen;
        if (at != segment->from) record(WmfFunction::MoveTo, Params().yx(segment->from).words());
        record(WmfFunction::LineTo, Params().yx(segment->to).words());
        at = segment->to;
    }
    if (!pen) return;
    const int made = selected(Kind::Pen);
    reselect(Kind::Pen, previous);
    deleteObject(made);
}

void WmfRecorder::selectFont(const FontSpec& font) {
    m_fontsBefore.push_back(
        createAndSelect(Kind::Font, WmfFunction::CreateFontIndirect, fontParams(wmfFont(font))));
    m_fonts.push_back(font);
}

void WmfRecorder::restoreFont() {
    if (m_fontsBefore.empty()) throw std::logic_error("restoreFont without selectFont");
    const int made = selected(Kind::Font);
    reselect(Kind::Font, m_fontsBefore.back());
    m_fontsBefore.pop_back();
    m_fonts.pop_back();
    deleteObject(made);
}

bool WmfRecorder::textReaches(DevPoint ref, std::string_view text, std::size_t bytes) const {
    if (!inside(ref, kRange)) return false;  // a point the record cannot hold
    const Rect r = clipRectOf(m_clip, m_windowOrigin, m_windowExtent);
    if (inside(ref, r)) return true;
    // The stock SYSTEM_FONT when no font of the program is selected.
    const FontSpec font = m_fonts.empty() ? FontSpec{kStockFont.face, kStockFont.height,
                                                     kStockFont.width, kStockFont.escapement}
                                          : m_fonts.back();
    const double measured =
        m_clip.advance ? m_clip.advance(font, text) : static_cast<double>(bytes) * font.width;
    const double advance = std::isfinite(measured) ? std::max(measured, 0.0) : 0.0;
    const double h = std::abs(font.height);
    const double rad = font.escapement / 10.0 * std::numbers::pi / 180.0;
    return boxMeets(r, ref.x, ref.y, rad, -h / 2, 1.25 * advance + h / 2, -h / 2, 1.5 * h);
}

void WmfRecorder::drawText(DevPoint ref, std::string_view text) {
    if (text.empty()) return;
    const std::string bytes = toCp932(text);
    if (!textReaches(ref, text, bytes.size())) return;
    if (bytes.size() > kMaxPoints) throw SurfaceError("a metafile text holds at most 32767 bytes");
    Params p;
    p.u16(static_cast<std::uint16_t>(bytes.size()))
        .bytes(bytes, bytes.size() + bytes.size() % 2)
        .yx(ref);
    record(WmfFunction::TextOut, p.words());
}

double WmfRecorder::textWidth(std::string_view) { return 0.0; }

double WmfRecorder::textHeight() { return 0.0; }

// Only the range: against a window, the fonts of the texts left out are still recorded.
DevRect WmfRecorder::reach() const {
    return {kRange.left, kRange.top, kRange.right, kRange.bottom};
}

WmfRecorder::Counts WmfRecorder::appendTail(std::vector<std::uint8_t>& file) const {
    // The window's marking: a null pen in the lowest free slot, left selected, and a line
    // across the window with it.
    Counts counts{m_maxRecord, 0};
    const auto free = std::find(m_slotUsed.begin(), m_slotUsed.end(), false);
    const auto slot = static_cast<std::size_t>(free - m_slotUsed.begin());
    counts.noObjects = std::max(m_slotUsed.size(), slot + 1);
    std::uint8_t* b = appendRecord(file, counts.maxRecord, WmfFunction::CreatePenIndirect, 5);
    for (const std::uint16_t w :
         {kNullPenStyle, std::uint16_t{0}, std::uint16_t{0}, std::uint16_t{0}, std::uint16_t{0}})
        putWord(b, w);
    b = appendRecord(file, counts.maxRecord, WmfFunction::SelectObject, 1);
    putWord(b, static_cast<std::uint16_t>(slot));
    b = appendRecord(file, counts.maxRecord, WmfFunction::MoveTo, 2);
    putWord(b, s16(m_windowOrigin.y));
    putWord(b, s16(m_windowOrigin.x));
    b = appendRecord(file, counts.maxRecord, WmfFunction::LineTo, 2);
    putWord(b, s16(m_windowOrigin.y + m_windowExtent.y));
    putWord(b, s16(m_windowOrigin.x + m_windowExtent.x));
    file.insert(file.end(), std::begin(kEofRecord), std::end(kEofRecord));
    return counts;
}

void WmfRecorder::writeHeads(std::uint8_t* placeable, std::uint8_t* header,
                             std::uint64_t recordBytes, const Counts& counts) const {
    if (placeable != nullptr) {
        const std::uint16_t words[10] = {
            static_cast<std::uint16_t>(kWmfPlaceableKey & 0xFFFF),
            static_cast<std::uint16_t>(kWmfPlaceableKey >> 16),
            0,  // hmf
            s16(m_windowOrigin.x),
            s16(m_windowOrigin.y),
            s16(m_windowOrigin.x + m_windowExtent.x),
            s16(m_windowOrigin.y + m_windowExtent.y),
            static_cast<std::uint16_t>(kTwipsPerInch),  // units per inch: twips
            0,
            0,  // reserved
        };
        std::uint16_t checksum = 0;
        for (const std::uint16_t w : words) {
            putWord(placeable, w);
            checksum ^= w;
        }
        putWord(placeable, checksum);
    }
    // mtSize counts the header, the records and the EOF record; the writers keep within it
    // (fitsHeader).
    const auto size = static_cast<std::uint32_t>((kHeaderBytes + recordBytes) / 2);
    putWord(header, 1);  // type
    putWord(header, 9);
    putWord(header, 0x0300);
    putWord(header, static_cast<std::uint16_t>(size & 0xFFFF));
    putWord(header, static_cast<std::uint16_t>(size >> 16));
    putWord(header, static_cast<std::uint16_t>(counts.noObjects));
    putWord(header, static_cast<std::uint16_t>(counts.maxRecord & 0xFFFF));
    putWord(header, static_cast<std::uint16_t>(counts.maxRecord >> 16));
    putWord(header, 0);
}

void WmfRecorder::handOver(bool always) {
    if (!m_sink || (!always && keptBytes() < kPieceBytes) || keptBytes() == 0) return;
    m_sink(std::span<const std::uint8_t>(m_file).subspan(kHeadBytes));
    m_handedBytes += keptBytes();
    m_file.resize(kHeadBytes);
}

std::size_t WmfRecorder::keptBytes() const { return m_file.size() - kHeadBytes; }

void WmfRecorder::checkNotTaken() const {
    if (m_taken) throw std::logic_error("the metafile recording was taken");
}

std::vector<std::uint8_t> WmfRecorder::bytes(bool placeable) const {
    checkNotTaken();
    if (m_sink) throw std::logic_error("the metafile recording goes to its sink");
    const std::size_t header = placeable ? kPlaceableBytes : 0;
    std::vector<std::uint8_t> out(header + kHeaderBytes);
    out.reserve(out.size() + keptBytes() + kTailBytes);
    out.insert(out.end(), m_file.begin() + kHeadBytes, m_file.end());
    const Counts counts = appendTail(out);
    writeHeads(placeable ? out.data() : nullptr, out.data() + header,
               out.size() - header - kHeaderBytes, counts);
    return out;
}

std::vector<std::uint8_t> WmfRecorder::takeBytes(bool placeable) {
    checkNotTaken();
    if (m_sink) throw std::logic_error("the metafile recording goes to its sink");
    m_file.reserve(m_file.size() + kTailBytes);
    const Counts counts = appendTail(m_file);
    writeHeads(placeable ? m_file.data() : nullptr, m_file.data() + kPlaceableBytes,
               m_file.size() - kHeadBytes, counts);
    if (!placeable) m_file.erase(m_file.begin(), m_file.begin() + kPlaceableBytes);
    std::vector<std::uint8_t> out = std::move(m_file);
    m_taken = true;
    return out;
}

std::vector<std::uint8_t> WmfRecorder::finishRecords(bool placeable) {
    checkNotTaken();
    if (!m_sink) throw std::logic_error("the metafile recording has no sink");
    const Counts counts = appendTail(m_file);
    const std::uint64_t recordBytes = m_handedBytes + keptBytes();
    m_taken = true;
    handOver(true);
    std::vector<std::uint8_t> heads((placeable ? kPlaceableBytes : 0) + kHeaderBytes);
    writeHeads(placeable ? heads.data() : nullptr, heads.data() + (placeable ? kPlaceableBytes : 0),
               recordBytes, counts);
    return heads;
}

}  // namespace karvo::surface
