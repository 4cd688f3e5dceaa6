// The metafile recorder: records, the object table with its stock objects, and the clipping of
// coordinates to the 16-bit range a metafile can hold.
#include "surface/wmf_recorder.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "surface/cp932.h"

namespace karvo::surface {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int16_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int16_t>::max();
constexpr std::size_t kMaxPoints = kMax;
constexpr std::size_t kFaceBytes = 32;
constexpr int kFontWeight = 500;
// The texts and face names are CP932 bytes; a font that says so is read right by every
// receiver, not only by one whose own code page happens to be CP932.
constexpr std::uint8_t kShiftJisCharset = 128;

std::int32_t checked16(std::int64_t value, const char* what) {
    if (value < kMin || value > kMax)
        throw std::out_of_range(std::string(what) +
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

std::vector<std::uint16_t> penParams(const Pen& pen) {
    // Style 0 (solid); the width is a point whose y is unused.
    return Params().u16(0).i16(checked16(pen.width, "pen width")).i16(0).color(pen.color).words();
}

std::vector<std::uint16_t> brushParams(Rgb color) {
    return Params().u16(0).color(color).u16(0).words();  // solid, no hatch
}

struct LogFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t weight = 0;
    std::uint8_t charset = 0;
    std::string face;  // CP932
};

std::vector<std::uint16_t> fontParams(const LogFont& f) {
    Params p;
    p.i16(checked16(f.height, "font height")).i16(checked16(f.width, "font width"));
    p.i16(checked16(f.escapement, "font escapement")).i16(0).i16(f.weight);
    // Italic, underline, strike-out; charset; out and clip precision, quality, pitch and
    // family all default (0).
    const std::string flags{'\0', '\0', '\0', static_cast<char>(f.charset), '\0', '\0', '\0', '\0'};
    // The face keeps a terminating NUL inside its 32 bytes.
    return p.bytes(flags, flags.size())
        .bytes(cp932Prefix(f.face, kFaceBytes - 1), kFaceBytes)
        .words();
}

bool inside(DevPoint p) { return p.x >= kMin && p.x <= kMax && p.y >= kMin && p.y <= kMax; }

bool allInside(std::span<const DevPoint> points) {
    return std::all_of(points.begin(), points.end(), inside);
}

// The rectangle's edges: x = kMin, x = kMax, y = kMin, y = kMax.
enum Edge { kLeft, kRight, kTop, kBottom };

bool insideEdge(DevPoint p, int edge) {
    switch (edge) {
        case kLeft:
            return p.x >= kMin;
        case kRight:
            return p.x <= kMax;
        case kTop:
            return p.y >= kMin;
        default:
            return p.y <= kMax;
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
DevPoint crossing(DevPoint a, DevPoint b, int edge) {
    const Wide dx = Wide{b.x} - a.x;
    const Wide dy = Wide{b.y} - a.y;
    if (edge == kLeft || edge == kRight) {
        const std::int32_t x = edge == kLeft ? kMin : kMax;
        return {x, static_cast<std::int32_t>(
                       divideHalfEven(Wide{a.y} * dx + (x - Wide{a.x}) * dy, dx))};
    }
    const std::int32_t y = edge == kTop ? kMin : kMax;
    return {static_cast<std::int32_t>(divideHalfEven(Wide{a.x} * dy + (y - Wide{a.y}) * dx, dy)),
            y};
}

DevPoint clamped(DevPoint p) { return {std::clamp(p.x, kMin, kMax), std::clamp(p.y, kMin, kMax)}; }

struct Segment {
    DevPoint from;
    DevPoint to;
};

// Liang-Barsky: the part of a -> b inside the rectangle, none when it misses it.
std::optional<Segment> clipSegment(DevPoint a, DevPoint b) {
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(a.x) - kMin, kMax - static_cast<double>(a.x),
                         static_cast<double>(a.y) - kMin, kMax - static_cast<double>(a.y)};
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
    return Segment{enterEdge < 0 ? a : clamped(crossing(a, b, enterEdge)),
                   leaveEdge < 0 ? b : clamped(crossing(a, b, leaveEdge))};
}

// The visible runs of a polyline, each at least two points unless the polyline is given
// inside the rectangle as it is.
std::vector<std::vector<DevPoint>> clipPolyline(std::span<const DevPoint> points) {
    if (allInside(points)) return {std::vector<DevPoint>(points.begin(), points.end())};
    std::vector<std::vector<DevPoint>> runs;
    for (std::size_t k = 1; k < points.size(); ++k) {
        const auto segment = clipSegment(points[k - 1], points[k]);
        if (!segment) continue;
        if (runs.empty() || runs.back().back() != segment->from) runs.push_back({segment->from});
        runs.back().push_back(segment->to);
    }
    return runs;
}

// Sutherland-Hodgman against the four edges in turn; empty when fewer than 3 points are left.
std::vector<DevPoint> clipPolygon(std::span<const DevPoint> points) {
    std::vector<DevPoint> out(points.begin(), points.end());
    if (allInside(points)) return out;
    for (int edge = 0; edge < 4 && !out.empty(); ++edge) {
        const std::vector<DevPoint> in = std::move(out);
        out.clear();
        DevPoint previous = in.back();
        for (const DevPoint& p : in) {
            const bool pIn = insideEdge(p, edge);
            if (pIn != insideEdge(previous, edge)) out.push_back(crossing(previous, p, edge));
            if (pIn) out.push_back(p);
            previous = p;
        }
    }
    if (out.size() < 3) out.clear();
    return out;
}

void checkPointCount(std::span<const DevPoint> points) {
    if (points.size() > kMaxPoints)
        throw std::length_error("a metafile polygon holds at most 32767 points");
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

// The EOF record that ends every metafile.
constexpr std::uint8_t kEofRecord[] = {3, 0, 0, 0, 0, 0};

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

// Appends a POLYGON or POLYLINE record of `points` (inside the 16-bit range, at most 32767)
// to `file` as it is, without a list of its parameters first: the mesh's lines are long.
void appendPointRecord(std::vector<std::uint8_t>& file, std::uint32_t& maxRecord,
                       WmfFunction function, std::span<const DevPoint> points) {
    std::uint8_t* b = appendRecord(file, maxRecord, function, 1 + 2 * points.size());
    putWord(b, static_cast<std::uint16_t>(points.size()));
    for (const DevPoint& p : points) {
        putWord(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(p.x)));
        putWord(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(p.y)));
    }
}

}  // namespace

WmfRecorder::WmfRecorder(DevPoint origin, DevPoint extent) : m_file(kHeadBytes) {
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
            createAndSelect(kind, WmfFunction::CreatePenIndirect, penParams(Pen{kBlack, 0}));
            break;
        case Kind::Brush:
            createAndSelect(kind, WmfFunction::CreateBrushIndirect, brushParams(kWhite));
            break;
        case Kind::Font:
            createAndSelect(kind, WmfFunction::CreateFontIndirect,
                            fontParams({16, 7, 0, 700, kShiftJisCharset, "System"}));
            break;
    }
}

void WmfRecorder::deleteObject(int slot) {
    record(WmfFunction::DeleteObject, Params().u16(static_cast<std::uint16_t>(slot)).words());
    m_slotUsed[static_cast<std::size_t>(slot)] = false;
}

int WmfRecorder::selectPen(const Pen& pen) {
    return createAndSelect(Kind::Pen, WmfFunction::CreatePenIndirect, penParams(pen));
}

void WmfRecorder::fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) {
    // A shape inside the 16-bit range is recorded from the caller's points themselves.
    const bool whole = allInside(points);
    const std::vector<DevPoint> cut = whole ? std::vector<DevPoint>() : clipPolygon(points);
    const std::span<const DevPoint> shape = whole ? points : std::span<const DevPoint>(cut);
    if (shape.empty()) return;
    checkPointCount(shape);
    const int previousPen = selectPen(Pen{color, outlineWidth});
    const int pen = selected(Kind::Pen);
    const int previousBrush =
        createAndSelect(Kind::Brush, WmfFunction::CreateBrushIndirect, brushParams(color));
    const int brush = selected(Kind::Brush);
    appendPointRecord(m_file, m_maxRecord, WmfFunction::Polygon, shape);
    reselect(Kind::Pen, previousPen);
    reselect(Kind::Brush, previousBrush);
    deleteObject(pen);
    deleteObject(brush);
}

void WmfRecorder::polyline(std::span<const DevPoint> points, const Pen& pen) {
    if (points.empty()) return;
    // A line inside the 16-bit range is one run, recorded from the caller's points.
    const bool whole = allInside(points);
    const auto cut = whole ? std::vector<std::vector<DevPoint>>() : clipPolyline(points);
    if (!whole && cut.empty()) return;
    const int previous = selectPen(pen);
    const auto recordRun = [&](std::span<const DevPoint> run) {
        // Runs longer than a record holds continue from the last point of the record before.
        for (std::size_t first = 0;; first += kMaxPoints - 1) {
            const std::size_t count = std::min(kMaxPoints, run.size() - first);
            appendPointRecord(m_file, m_maxRecord, WmfFunction::Polyline,
                              run.subspan(first, count));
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
    std::optional<Pen> pen;      // the pen of the legs recorded so far
    std::optional<DevPoint> at;  // the current point as recorded
    int previous = kStock;
    DevPoint from = start;
    for (const LineLeg& leg : legs) {
        const auto segment = clipSegment(from, leg.to);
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
    const LogFont f{font.height, font.width,       font.escapement,
                    kFontWeight, kShiftJisCharset, toCp932(font.face)};
    m_fontsBefore.push_back(
        createAndSelect(Kind::Font, WmfFunction::CreateFontIndirect, fontParams(f)));
}

void WmfRecorder::restoreFont() {
    if (m_fontsBefore.empty()) throw std::logic_error("restoreFont without selectFont");
    const int made = selected(Kind::Font);
    reselect(Kind::Font, m_fontsBefore.back());
    m_fontsBefore.pop_back();
    deleteObject(made);
}

void WmfRecorder::drawText(DevPoint ref, std::string_view text) {
    if (text.empty() || !inside(ref)) return;
    const std::string bytes = toCp932(text);
    if (bytes.size() > kMaxPoints)
        throw std::length_error("a metafile text holds at most 32767 bytes");
    Params p;
    p.u16(static_cast<std::uint16_t>(bytes.size()))
        .bytes(bytes, bytes.size() + bytes.size() % 2)
        .yx(ref);
    record(WmfFunction::TextOut, p.words());
}

double WmfRecorder::textWidth(std::string_view) { return 0.0; }

double WmfRecorder::textHeight(std::string_view) { return 0.0; }

void WmfRecorder::writeHead(std::uint8_t* placeable, std::uint8_t* header) const {
    const auto s16 = [](std::int32_t v) {
        return static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    };
    if (placeable != nullptr) {
        const std::uint16_t words[10] = {
            static_cast<std::uint16_t>(kWmfPlaceableKey & 0xFFFF),
            static_cast<std::uint16_t>(kWmfPlaceableKey >> 16),
            0,  // hmf
            s16(m_windowOrigin.x),
            s16(m_windowOrigin.y),
            s16(m_windowOrigin.x + m_windowExtent.x),
            s16(m_windowOrigin.y + m_windowExtent.y),
            1440,  // units per inch: twips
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
    // mtSize counts the header, the records and the EOF record.
    const auto size = static_cast<std::uint32_t>((kHeaderBytes + recordBytes()) / 2 + 3);
    putWord(header, 1);  // type
    putWord(header, 9);
    putWord(header, 0x0300);
    putWord(header, static_cast<std::uint16_t>(size & 0xFFFF));
    putWord(header, static_cast<std::uint16_t>(size >> 16));
    putWord(header, static_cast<std::uint16_t>(m_slotUsed.size()));
    putWord(header, static_cast<std::uint16_t>(m_maxRecord & 0xFFFF));
    putWord(header, static_cast<std::uint16_t>(m_maxRecord >> 16));
    putWord(header, 0);
}

std::size_t WmfRecorder::recordBytes() const { return m_file.size() - kHeadBytes; }

void WmfRecorder::checkNotTaken() const {
    if (m_taken) throw std::logic_error("the metafile recording was taken");
}

std::vector<std::uint8_t> WmfRecorder::bytes(bool placeable) const {
    checkNotTaken();
    std::vector<std::uint8_t> out((placeable ? kPlaceableBytes : 0) + kHeaderBytes);
    writeHead(placeable ? out.data() : nullptr, out.data() + out.size() - kHeaderBytes);
    out.reserve(out.size() + recordBytes() + sizeof kEofRecord);
    out.insert(out.end(), m_file.begin() + kHeadBytes, m_file.end());
    out.insert(out.end(), std::begin(kEofRecord), std::end(kEofRecord));
    return out;
}

std::vector<std::uint8_t> WmfRecorder::takeBytes(bool placeable) {
    checkNotTaken();
    writeHead(placeable ? m_file.data() : nullptr, m_file.data() + kPlaceableBytes);
    m_file.insert(m_file.end(), std::begin(kEofRecord), std::end(kEofRecord));
    if (!placeable) m_file.erase(m_file.begin(), m_file.begin() + kPlaceableBytes);
    std::vector<std::uint8_t> out = std::move(m_file);
    m_taken = true;
    return out;
}

}  // namespace karvo::surface
