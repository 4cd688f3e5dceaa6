// Clipping of the metafile's drawing to its window.
#include "output/window_clip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "surface/wmf_reader.h"

namespace karvo::output {
namespace {

// Cuts drawing to a rectangle and, as a separate step on the finished bytes, marks that rectangle
// in a metafile. Shapes whose points all lie inside go to the target as they came; others are cut
// in doubles, rounded back to whole units and sent as what remains, possibly in several pieces.
// Fonts are recorded on a stack as they pass to the target, because a text is judged by the box
// its current font gives it. markWindow shares no state with the surface and needs the complete
// file, its end record included.
struct PointD {
    double x;
    double y;
};

struct Rect {
    double left, top, right, bottom;
};

// Liang–Barsky: the part [t0, t1] of the segment a→b inside `r`; false when none.
bool clipSegment(PointD a, PointD b, const Rect& r, double& t0, double& t1) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    // For the edges left, right, top and bottom, the point at t is inside where p * t <= q. From
    // (-10, 5) to (10, 5) with the left edge at 0, p is -20 and q is -10, so the visible part
    // starts at t = 0.5.
    const std::array<double, 4> p{-dx, dx, -dy, dy};
    const std::array<double, 4> q{a.x - r.left, r.right - a.x, a.y - r.top, r.bottom - a.y};
    t0 = 0;
    t1 = 1;
    for (std::size_t i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so it is wholly on one side and there is nothing
        // to divide by. A segment of zero length comes here for all four edges and is kept when
        // its point is inside.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment comes in across this edge, which can only raise t0; a
        // positive one means it goes out, which can only lower t1. Once the two would pass each
        // other nothing is left; a mere touch, with t0 equal to t1, still counts as inside.
        if (p[i] < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    return true;
}

// A point on the window's edge, rounded and kept on the window.
surface::DevPoint onWindow(PointD p, const Rect& r) {
    // The clamp catches a cut point that floating-point error put just past an edge. It needs left
    // <= right and top <= bottom, so the window's extents must not be negative.
    const double x = std::clamp(std::nearbyint(p.x), r.left, r.right);
    const double y = std::clamp(std::nearbyint(p.y), r.top, r.bottom);
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

PointD toD(surface::DevPoint p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

PointD along(PointD a, PointD b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// Sutherland–Hodgman against one edge of the window: `inside` tells a point's side, `cut`
// where the edge crosses a segment.
template <typename Inside, typename Cut>
std::vector<PointD> clipEdge(const std::vector<PointD>& polygon, Inside inside, Cut cut) {
    std::vector<PointD> out;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PointD cur = polygon[i];
        // For the first point this is the last one, so the closing side is cut as well. With an
        // empty polygon the loop is not entered and n is never a divisor of 0.
        const PointD prev = polygon[(i + n - 1) % n];
        const bool curIn = inside(cur), prevIn = inside(prev);
        if (curIn) {
            // On the way in the crossing comes before the point itself, which keeps the outline in
            // order; on the way out only the crossing is added.
            if (!prevIn) out.push_back(cut(prev, cur));
            out.push_back(cur);
        } else if (prevIn) {
            out.push_back(cut(prev, cur));
        }
    }
    return out;
}

// The division is sound only because clipEdge cuts between points on different sides of the edge,
// so their coordinates differ. From x = -10 to x = 30 with the edge at 0, t is 0.25.
PointD atX(PointD a, PointD b, double x) { return along(a, b, (x - a.x) / (b.x - a.x)); }
PointD atY(PointD a, PointD b, double y) { return along(a, b, (y - a.y) / (b.y - a.y)); }

}  // namespace

WindowClip::WindowClip(surface::DrawSurface& target, const render::MetaWindow& window,
                       surface::DrawSurface& measure, render::TwipsPerPixel screen)
    : m_target(target),
      m_measure(measure),
      m_screen(screen),
      m_left(window.origin.x),
      m_top(window.origin.y),
      m_right(window.origin.x + window.extX),
      m_bottom(window.origin.y + window.extY) {}

bool WindowClip::inside(surface::DevPoint p) const {
    return m_left <= p.x && p.x <= m_right && m_top <= p.y && p.y <= m_bottom;
}

void WindowClip::fillPolygon(std::span<const surface::DevPoint> points, surface::Rgb color,
                             int outlineWidth) {
    // The window is convex, so when all corners are inside the whole polygon is, and the caller's
    // own points can be passed on without rounding.
    if (std::all_of(points.begin(), points.end(),
                    [this](surface::DevPoint p) { return inside(p); })) {
        m_target.fillPolygon(points, color, outlineWidth);
        return;
    }
    const Rect r{double(m_left), double(m_top), double(m_right), double(m_bottom)};
    std::vector<PointD> poly;
    poly.reserve(points.size());
    for (const surface::DevPoint p : points) poly.push_back(toD(p));
    // Each pass cuts the result of the one before, so after four passes the polygon lies within
    // all edges. A concave shape that falls into several parts stays one polygon, its parts joined
    // along the window's edge.
    poly = clipEdge(
        poly, [&](PointD p) { return p.x >= r.left; },
        [&](PointD a, PointD b) { return atX(a, b, r.left); });
    poly = clipEdge(
        poly, [&](PointD p) { return p.x <= r.right; },
        [&](PointD a, PointD b) { return atX(a, b, r.right); });
    poly = clipEdge(
        poly, [&](PointD p) { return p.y >= r.top; },
        [&](PointD a, PointD b) { return atY(a, b, r.top); });
    poly = clipEdge(
        poly, [&](PointD p) { return p.y <= r.bottom; },
        [&](PointD a, PointD b) { return atY(a, b, r.bottom); });
    std::vector<surface::DevPoint> out;
    for (const PointD p : poly) {
        const surface::DevPoint d = onWindow(p, r);
        // Rounding can bring neighbouring points together; repeats are dropped here and, across
        // the closing side, below.
        if (out.empty() || !(out.back() == d)) out.push_back(d);
    }
    while (out.size() > 1 && out.back() == out.front()) out.pop_back();
    // Fewer than three points enclose no area. A polygon wholly outside ends here with none.
    if (out.size() >= 3) m_target.fillPolygon(out, color, outlineWidth);
}

void WindowClip::polyline(std::span<const surface::DevPoint> points, const surface::Pen& pen) {
    if (std::all_of(points.begin(), points.end(),
                    [this](surface::DevPoint p) { return inside(p); })) {
        m_target.polyline(points, pen);
        return;
    }
    const Rect r{double(m_left), double(m_top), double(m_right), double(m_bottom)};
    std::vector<surface::DevPoint> run;
    const auto flush = [&] {
        if (run.size() >= 2) m_target.polyline(run, pen);
        run.clear();
    };
    // In a window from 0 to 20, the points (-10, 5), (10, 5), (30, 5) give one run (0, 5), (10,
    // 5), (20, 5): the first segment is cut at its start, the second continues the run and ends
    // it.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const PointD a = toD(points[i]), b = toD(points[i + 1]);
        double t0 = 0, t1 = 1;
        if (!clipSegment(a, b, r, t0, t1)) {
            flush();
            continue;
        }
        // A segment that enters the window starts a new run; one that leaves it ends the run.
        if (t0 > 0 || run.empty()) {
            flush();
            run.push_back(t0 > 0 ? onWindow(along(a, b, t0), r) : points[i]);
        }
        // An end that was not cut is taken from the input, so inner points keep their exact values
        // and join up with the next segment.
        run.push_back(t1 < 1 ? onWindow(along(a, b, t1), r) : points[i + 1]);
        if (t1 < 1) flush();
    }
    flush();
}

void WindowClip::strokePath(surface::DevPoint start, std::span<const surface::LineLeg> legs) {
    const bool allInside =
        inside(start) && std::all_of(legs.begin(), legs.end(), [this](const surface::LineLeg& leg) {
            return inside(leg.to);
        });
    if (allInside) {
        m_target.strokePath(start, legs);
        return;
    }
    const Rect r{double(m_left), double(m_top), double(m_right), double(m_bottom)};
    surface::DevPoint runStart{};
    std::vector<surface::LineLeg> run;
    // A run of legs holds only end points and pens, so its start is kept apart; this tells whether
    // runStart belongs to the current run.
    bool open = false;
    const auto flush = [&] {
        if (!run.empty()) m_target.strokePath(runStart, run);
        run.clear();
        open = false;
    };
    surface::DevPoint from = start;
    for (const surface::LineLeg& leg : legs) {
        const surface::DevPoint legStart = from;
        const PointD a = toD(legStart), b = toD(leg.to);
        // Moved on before the clipping, because a leg outside the window skips the rest of the
        // loop and the next leg must still start at its end.
        from = leg.to;
        double t0 = 0, t1 = 1;
        if (!clipSegment(a, b, r, t0, t1)) {
            flush();
            continue;
        }
        if (t0 > 0 || !open) {
            flush();
            runStart = t0 > 0 ? onWindow(along(a, b, t0), r) : legStart;
            open = true;
        }
        // A shortened leg keeps its own pen, so pens may change within a run.
        run.push_back({t1 < 1 ? onWindow(along(a, b, t1), r) : leg.to, leg.pen});
        if (t1 < 1) flush();
    }
    flush();
}

surface::Rgb WindowClip::backgroundColor() const { return m_target.backgroundColor(); }

void WindowClip::selectFont(const surface::FontSpec& font) {
    // Kept in step with the target's selections, so that restoreFont brings back the enclosing
    // font for textInside too.
    m_fonts.push_back(font);
    m_target.selectFont(font);
}

void WindowClip::restoreFont() {
    if (!m_fonts.empty()) m_fonts.pop_back();
    m_target.restoreFont();
}

bool WindowClip::textInside(surface::DevPoint ref, std::string_view text) {
    double width = 0, height = 0, degrees = 0;
    // Without a selected font the box shrinks to the reference point, and only that point decides.
    if (!m_fonts.empty()) {
        const surface::FontSpec& f = m_fonts.back();
        // Measured as the drawers measure the metafile's text: in the screen font of that size.
        const surface::FontSpec screenFont{
            f.face, static_cast<int>(std::nearbyint(f.height / m_screen.y)),
            static_cast<int>(std::nearbyint(f.width / m_screen.x)), f.escapement};
        m_measure.selectFont(screenFont);
        width = m_measure.textWidth(text) * m_screen.x;
        m_measure.restoreFont();
        height = f.height;
        // The escapement is in tenths of a degree, so 900 is a quarter turn.
        degrees = f.escapement / 10.0;
    }
    // The text runs along (cos e, −sin e) on the page; its cells hang below that line.
    const double rad = degrees * std::numbers::pi / 180.0;
    const PointD dir{std::cos(rad), -std::sin(rad)};
    // With y growing downwards, a text at 90 degrees has dir (0, -1), running up the page, and
    // down (1, 0), its cells reaching to the right.
    const PointD down{std::sin(rad), std::cos(rad)};
    const PointD o = toD(ref);
    const std::array<PointD, 4> corners{
        o, PointD{o.x + dir.x * width, o.y + dir.y * width},
        PointD{o.x + down.x * height, o.y + down.y * height},
        PointD{o.x + dir.x * width + down.x * height, o.y + dir.y * width + down.y * height}};
    // Four corners are enough, since a rectangle with its corners in a convex window lies wholly
    // in it. Corners on the edge count as inside.
    return std::all_of(corners.begin(), corners.end(), [this](PointD p) {
        return m_left <= p.x && p.x <= m_right && m_top <= p.y && p.y <= m_bottom;
    });
}

void WindowClip::drawText(surface::DevPoint ref, std::string_view text) {
    if (textInside(ref, text)) m_target.drawText(ref, text);
}

// Asks the target and not m_measure, so callers get the same widths as when they draw on the
// target directly.
double WindowClip::textWidth(std::string_view text) { return m_target.textWidth(text); }

double WindowClip::textHeight(std::string_view text) { return m_target.textHeight(text); }

void markWindow(std::vector<std::uint8_t>& wmf, const render::MetaWindow& window) {
    using surface::WmfFunction;
    // Parsed before the first change, so a file that cannot be read throws while wmf is still
    // untouched. The old header values used at the end come from here too.
    const surface::WmfFile file = surface::readWmf(wmf);
    // The slot the next object takes: the lowest one free after the last record.
    std::vector<bool> used;
    // A player puts each new object into the lowest free slot, so the pen's index has to be worked
    // out by replaying the creations and deletions. After three creations and the deletion of slot
    // 1, the next object takes 1; with no slot free the table grows by one.
    const auto take = [&used] {
        const auto free = std::find(used.begin(), used.end(), false);
        const std::size_t slot = static_cast<std::size_t>(free - used.begin());
        if (free == used.end())
            used.push_back(true);
        else
            *free = true;
        return slot;
    };
    for (const surface::WmfRecord& r : file.records) {
        if (r.is(WmfFunction::CreatePenIndirect) || r.is(WmfFunction::CreateBrushIndirect) ||
            r.is(WmfFunction::CreateFontIndirect)) {
            take();
        } else if (r.is(WmfFunction::DeleteObject) && r.u16(0) < used.size()) {
            used[r.u16(0)] = false;
        }
    }
    const std::size_t slot = take();

    // Keeps the low 16 bits of a signed coordinate: -100 becomes 0xFF9C. The window's corners must
    // fit into -32768 to 32767, or they would wrap.
    const auto s16 = [](std::int32_t v) {
        return static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    };
    const std::uint16_t kNullPen = 5;
    // Four records, each opening with its length in WORDs, low half first: 8 + 4 + 5 + 5 = 22.
    // MoveTo and LineTo take y before x. A changed record needs its length changed with it.
    const std::vector<std::uint16_t> words{
        8,
        0,
        static_cast<std::uint16_t>(WmfFunction::CreatePenIndirect),
        kNullPen,
        0,
        0,
        0,
        0,
        4,
        0,
        static_cast<std::uint16_t>(WmfFunction::SelectObject),
        static_cast<std::uint16_t>(slot),
        5,
        0,
        static_cast<std::uint16_t>(WmfFunction::MoveTo),
        s16(window.origin.y),
        s16(window.origin.x),
        5,
        0,
        static_cast<std::uint16_t>(WmfFunction::LineTo),
        s16(window.origin.y + window.extY),
        s16(window.origin.x + window.extX),
    };
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t w : words) {
        // Metafile words are stored low byte first, whatever the machine's own order.
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    // Before the EOF record, the last 3 WORDs.
    wmf.insert(wmf.end() - 6, bytes.begin(), bytes.end());

    // A placeable header takes 22 bytes in front of the standard one, which shifts all the offsets
    // below.
    const std::size_t header = file.placeable ? 22 : 0;
    const auto get16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(wmf[at] | (wmf[at + 1] << 8));
    };
    const auto put16 = [&](std::size_t at, std::uint16_t v) {
        wmf[at] = static_cast<std::uint8_t>(v & 0xFF);
        wmf[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, static_cast<std::uint16_t>(v & 0xFFFF));
        put16(at + 2, static_cast<std::uint16_t>(v >> 16));
    };
    // The file size is counted in WORDs, as is words.size(), so the 22 new words are added without
    // conversion.
    put32(header + 6, file.header.size + static_cast<std::uint32_t>(words.size()));
    // The object count must cover the new pen's slot: slot 3 needs at least 4. A reused slot
    // leaves a larger count as it was.
    put16(header + 10,
          std::max<std::uint16_t>(get16(header + 10), static_cast<std::uint16_t>(slot + 1)));
    // The longest record added is the pen's with 8 WORDs, so the maximum rises only when the file
    // had shorter ones.
    put32(header + 12, std::max<std::uint32_t>(file.header.maxRecord, 8));
}

}  // namespace karvo::output
