// SPDX-License-Identifier: MIT
// Qt's raster engine's rules for thin aliased lines and odd-even fills, so that a surface may
// draw them on the pixels itself, without the engine's cost per edge, and give its pixels.
#include "painter/qt_raster_rules.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace karvo::surface {
namespace {

// Directions of the last leg; a leg running against the last one gets a half-pixel cap.
enum Direction : int {
    kNoDirection = 0,
    kTopToBottom = 1,
    kBottomToTop = 2,
    kVertical = kTopToBottom | kBottomToTop,
    kLeftToRight = 4,
    kRightToLeft = 8,
    kHorizontal = kLeftToRight | kRightToLeft,
};

enum Caps : int { kNoCaps = 0, kCapBegin = 1, kCapEnd = 2 };

constexpr std::uint32_t kWhitePixel = 0xFFFFFFFFu;

// The last pixel's x when there is none to join to.
constexpr int kNone = INT_MIN;

struct Pixel {
    int x = 0;
    int y = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Joins a run of pixels, `first` to its far end, to the pixel the path drew last: a run that
// starts on that pixel leaves it out; one that turns away from the last run's direction with a
// gap after that pixel (a diagonal step between two axis-aligned runs, or more than one pixel)
// gets one pixel more at its start. `a`..`as` is the run along its major axis, `b` the other
// coordinate in 16.16 with `inc` a step; a swapped run starts at `as`.
struct RunJoin {
    Pixel last{kNone, kNone};
    int lastDir = 0;
    bool lastAxisAligned = false;

    void join(Pixel first, int dir, bool axisAligned, bool swapped, int& a, int& as, int& b,
              int inc) const {
        if (last.x == kNone) return;
        if (first == last) {
            if (swapped)
                --as;
            else
                ++a, b += inc;
        } else if (lastDir != dir &&
                   ((axisAligned && lastAxisAligned && last.x != first.x && last.y != first.y) ||
                    std::abs(last.x - first.x) > 1 || std::abs(last.y - first.y) > 1)) {
            if (swapped)
                ++as;
            else
                --a, b -= inc;
        }
    }
};

int swapCaps(int caps) { return ((caps & kCapBegin) << 1) | ((caps & kCapEnd) >> 1); }

// 26.6 fixed point, truncated as a C cast truncates.
int toFixed6(double v) { return static_cast<int>(v * 64.0); }

// a / b in 16.16 fixed point, truncated toward zero; wide operands divide in 64 bits.
int divide16(int a, int b) {
    if (std::abs(a) > 0x7fff) return static_cast<int>((static_cast<long long>(a) << 16) / b);
    return (a << 16) / b;
}

// Keeps the runs of a stroke, for a plan.
struct RecordRuns {
    std::vector<ThinPathPlan::Run>& runs;
    bool muted = false;
    void run(int a, int end, int b, int inc, bool alongY) const {
        if (!muted) runs.push_back({a, end, b, inc, alongY});
    }
};

// Puts the pixels of a run in `color`: what is drawn in a colour raises the ink; white below
// the ink is white already and is left alone.
void putRun(const PixelBuffer& target, std::uint32_t color, std::vector<int>* ink,
            std::vector<int>* clean, int a, int end, int b, int inc, bool alongY) {
    const auto put = [&](int x, int y) {
        if (x < 0 || x >= target.width || y < 0 || y >= target.height) return;
        if (clean != nullptr && y > (*clean)[static_cast<std::size_t>(x)]) return;
        target.pixels[x + target.pixelsPerRow * y] = color;
        if (ink != nullptr) {
            int& bottom = (*ink)[static_cast<std::size_t>(x)];
            if (bottom < y) bottom = y;
        }
    };
    if (alongY) {
        // A white column ends where the ink ends; what lies below it is white.
        const int column = b >> 16;
        if (inc == 0 && clean != nullptr && column >= 0 && column < target.width)
            end = std::min(end, std::max(a + 1, (*clean)[static_cast<std::size_t>(column)] + 1));
        do {
            put(b >> 16, a);
            b += inc;
        } while (++a < end);
    } else {
        do {
            put(a, b >> 16);
            b += inc;
        } while (++a < end);
    }
}

// Draws the runs of a stroke as they come, with drawThinPath's rules; nothing while muted.
struct DrawRuns {
    const PixelBuffer& target;
    std::uint32_t color;
    std::vector<int>* ink;
    std::vector<int>* clean;
    bool muted = false;

    DrawRuns(const PixelBuffer& t, std::uint32_t c, std::vector<int>* inkBottom)
        : target(t),
          color(c),
          ink(c != kWhitePixel ? inkBottom : nullptr),
          clean(c == kWhitePixel ? inkBottom : nullptr) {}

    void run(int a, int end, int b, int inc, bool alongY) const {
        if (!muted) putRun(target, color, ink, clean, a, end, b, inc, alongY);
    }
};

// One stroke of a path: the state that joins its legs, and the runs of pixels it hands to
// its sink.
template <class Sink>
class ThinStroke {
  public:
    // `onDevice`: every point of the paths to come lies on the device, so no leg is cut.
    ThinStroke(int width, int height, Sink& sink, bool onDevice)
        : m_width(width),
          m_height(height),
          m_sink(sink),
          m_xmin(-1.0),
          m_xmax(width + 1.0),
          m_ymin(-1.0),
          m_ymax(height + 1.0),
          m_onDevice(onDevice) {}

    void path(std::span<const DevPoint> points, bool implicitClose) {
        const std::size_t n = points.size();
        DevPoint p = points[0];
        m_last = {kNone, kNone};
        const bool closed = implicitClose || points[0] == points[n - 1];
        // A closed outline starts as if its closing leg had just been drawn; a path that
        // returns to its start closes with its last leg.
        if (closed) {
            const DevPoint from =
                points[n - 1] == points[0] && n > 2 ? points[n - 2] : points[n - 1];
            lastPixelOf(from.x, from.y, p.x, p.y);
        }
        for (std::size_t i = 1; i < n; ++i) {
            // A leg too short to draw leaves its start for the next, except at the ends.
            if (leg(p, points[i]) || i == 1 || i == n - 1) p = points[i];
        }
        if (implicitClose) leg(p, points[0]);
    }

    // A closed outline's start: as if its closing leg, from `from` to `start`, had been drawn.
    void startClosed(DevPoint from, DevPoint start) {
        m_last = {kNone, kNone};
        lastPixelOf(from.x, from.y, start.x, start.y);
    }

    // Draws the leg from a to b; false when it was too short to count as drawn.
    bool leg(DevPoint a, DevPoint b) {
        // Legs within the widened device rectangle are not cut: whole pixels in 26.6 exactly.
        if (m_onDevice || (within(a) && within(b)))
            return legFixed(a.x * 64, a.y * 64, b.x * 64, b.y * 64, kNoCaps, a != b);
        double rx1 = a.x, ry1 = a.y, rx2 = b.x, ry2 = b.y;
        const bool drawn = std::abs(rx2 - rx1) + std::abs(ry2 - ry1) >= 1.0;
        if (clip(rx1, ry1, rx2, ry2)) return true;
        return legFixed(toFixed6(rx1), toFixed6(ry1), toFixed6(rx2), toFixed6(ry2), kNoCaps, drawn);
    }

  private:
    // Cuts the leg to the device rectangle widened by a pixel; true when nothing is left.
    bool clip(double& x1, double& y1, double& x2, double& y2) {
        if (x1 < m_xmin) {
            if (x2 <= m_xmin) return clippedAway();
            y1 += (y2 - y1) / (x2 - x1) * (m_xmin - x1);
            x1 = m_xmin;
        } else if (x1 > m_xmax) {
            if (x2 >= m_xmax) return clippedAway();
            y1 += (y2 - y1) / (x2 - x1) * (m_xmax - x1);
            x1 = m_xmax;
        }
        if (x2 < m_xmin) {
            m_last.x = kNone;
            y2 += (y2 - y1) / (x2 - x1) * (m_xmin - x2);
            x2 = m_xmin;
        } else if (x2 > m_xmax) {
            m_last.x = kNone;
            y2 += (y2 - y1) / (x2 - x1) * (m_xmax - x2);
            x2 = m_xmax;
        }
        if (y1 < m_ymin) {
            if (y2 <= m_ymin) return clippedAway();
            x1 += (x2 - x1) / (y2 - y1) * (m_ymin - y1);
            y1 = m_ymin;
        } else if (y1 > m_ymax) {
            if (y2 >= m_ymax) return clippedAway();
            x1 += (x2 - x1) / (y2 - y1) * (m_ymax - y1);
            y1 = m_ymax;
        }
        if (y2 < m_ymin) {
            m_last.x = kNone;
            x2 += (x2 - x1) / (y2 - y1) * (m_ymin - y2);
            y2 = m_ymin;
        } else if (y2 > m_ymax) {
            m_last.x = kNone;
            x2 += (x2 - x1) / (y2 - y1) * (m_ymax - y2);
            y2 = m_ymax;
        }
        return false;
    }

    bool clippedAway() {
        m_last.x = kNone;
        return true;
    }

    // The last pixel and direction the leg would leave, without drawing it.
    void lastPixelOf(double rx1, double ry1, double rx2, double ry2) {
        m_last = {kNone, kNone};
        if (clip(rx1, ry1, rx2, ry2)) return;
        int x1 = toFixed6(rx1), y1 = toFixed6(ry1), x2 = toFixed6(rx2), y2 = toFixed6(ry2);
        if (std::abs(x2 - x1) < std::abs(y2 - y1)) {
            const bool swapped = y1 > y2;
            if (swapped) std::swap(x1, x2), std::swap(y1, y2);
            const int xinc = divide16(x2 - x1, y2 - y1);
            int x = x1 * 1024;
            const int y = (y1 + 32) >> 6, ys = (y2 + 32) >> 6;
            if (y == ys) return;
            x += (((y << 6) + (xinc > 0 ? 32 : 0) - y1) * xinc) >> 6;
            m_last = swapped ? Pixel{x >> 16, y} : Pixel{(x + (ys - y - 1) * xinc) >> 16, ys - 1};
            m_lastDir = swapped ? kBottomToTop : kTopToBottom;
            m_lastAxisAligned = std::abs(xinc) < (1 << 14);
        } else {
            if (x1 == x2) return;
            const bool swapped = x1 > x2;
            if (swapped) std::swap(x1, x2), std::swap(y1, y2);
            const int yinc = divide16(y2 - y1, x2 - x1);
            int y = y1 * 1024;
            const int x = (x1 + 32) >> 6, xs = (x2 + 32) >> 6;
            if (x == xs) return;
            y += (((x << 6) + (yinc > 0 ? 32 : 0) - x1) * yinc) >> 6;
            m_last = swapped ? Pixel{x, y >> 16} : Pixel{xs - 1, (y + (xs - x - 1) * yinc) >> 16};
            m_lastDir = swapped ? kRightToLeft : kLeftToRight;
            m_lastAxisAligned = std::abs(yinc) < (1 << 14);
        }
    }

    // Whether the leg's first pixel misses the last leg's last one by a gap to be filled.
    bool within(DevPoint p) const {
        return p.x >= -1 && p.x <= m_width + 1 && p.y >= -1 && p.y <= m_height + 1;
    }

    // The leg between two points in 26.6 fixed point, already within the device rectangle.
    bool legFixed(int x1, int y1, int x2, int y2, int caps, bool drawn) {
        if (std::abs(x2 - x1) < std::abs(y2 - y1))
            return legAlong<Axis::Y>(y1, x1, y2, x2, caps, drawn);
        if (x1 == x2) return true;
        return legAlong<Axis::X>(x1, y1, x2, y2, caps, drawn);
    }

    // The axis a leg is walked along, one pixel per step; the other one moves in 16.16.
    enum class Axis { X, Y };

    template <Axis kMajor>
    static Pixel pixelAt(int major, int minor) {
        if constexpr (kMajor == Axis::Y)
            return {minor, major};
        else
            return {major, minor};
    }

    // legFixed with the coordinates named by the axis walked along (a, the major one) and the
    // other (b): the engine's one rule for steep and flat legs, mirrored.
    template <Axis kMajor>
    bool legAlong(int a1, int b1, int a2, int b2, int caps, bool drawn) {
        constexpr int kForward = kMajor == Axis::Y ? kTopToBottom : kLeftToRight;
        constexpr int kBackward = kMajor == Axis::Y ? kBottomToTop : kRightToLeft;
        constexpr int kBoth = kMajor == Axis::Y ? kVertical : kHorizontal;
        Pixel last = m_last;
        int dir = kForward;
        const bool swapped = a1 > a2;
        if (swapped) {
            std::swap(a1, a2), std::swap(b1, b2);
            caps = swapCaps(caps);
            dir = kBackward;
        }
        const int inc = divide16(b2 - b1, a2 - a1);
        int b = b1 * 1024;
        if ((m_lastDir ^ kBoth) == dir) caps |= swapped ? kCapEnd : kCapBegin;
        if (caps & kCapBegin) a1 -= 32, b -= inc >> 1;
        if (caps & kCapEnd) a2 += 32;
        int a = (a1 + 32) >> 6, as = (a2 + 32) >> 6;
        if (a != as) {
            b += (((a << 6) + (inc > 0 ? 32 : 0) - a1) * inc) >> 6;
            Pixel first = pixelAt<kMajor>(a, b >> 16);
            last = pixelAt<kMajor>(as - 1, (b + (as - a - 1) * inc) >> 16);
            if (swapped) std::swap(first, last);
            const bool axisAligned = std::abs(inc) < (1 << 14);
            RunJoin{m_last, m_lastDir, m_lastAxisAligned}.join(first, dir, axisAligned, swapped, a,
                                                               as, b, inc);
            m_lastDir = dir;
            m_lastAxisAligned = axisAligned;
            m_sink.run(a, as, b, inc, kMajor == Axis::Y);
            drawn = true;
        }
        m_last = last;
        return drawn;
    }

    int m_width;
    int m_height;
    Sink& m_sink;
    double m_xmin, m_xmax, m_ymin, m_ymax;
    bool m_onDevice;
    Pixel m_last;
    int m_lastDir = kNoDirection;
    bool m_lastAxisAligned = false;
};

// trunc(b · 65536 / a) for legs of up to kShortLeg pixels along their major axis, |b| <= a:
// divide16 of their 26.6 coordinates without the division.
constexpr int kShortLeg = 16;
struct ShortSteps {
    int inc[kShortLeg + 1][2 * kShortLeg + 1] = {};
    constexpr ShortSteps() {
        for (int a = 1; a <= kShortLeg; ++a)
            for (int b = -a; b <= a; ++b) inc[a][b + kShortLeg] = b * 65536 / a;
    }
};
constexpr ShortSteps kShortSteps;

// Puts the pixels of runs in a colour other than white as they come: DrawRuns' rules for ink.
class InkRuns {
  public:
    InkRuns(const PixelBuffer& target, std::uint32_t color, std::vector<int>& inkBottom)
        : m_target(target), m_color(color), m_bottom(inkBottom.data()) {}

    void run(int a, int end, int b, int inc, bool alongY) {
        do {
            if (alongY)
                put(b >> 16, a);
            else
                put(a, b >> 16);
            b += inc;
        } while (++a < end);
    }

  private:
    void put(int x, int y) {
        if (x < 0 || x >= m_target.width || y < 0 || y >= m_target.height) return;
        m_target.pixels[x + m_target.pixelsPerRow * y] = m_color;
        int& bottom = m_bottom[x];
        if (bottom < y) bottom = y;
    }

    const PixelBuffer& m_target;
    std::uint32_t m_color;
    int* m_bottom;
};

// An open path of whole-pixel points all on the device: ThinStroke's rules (legAlong without
// cut legs or caps from a cut) with less work a leg, its runs handed to the sink.
template <class Sink>
class StrokeOnDevice {
  public:
    explicit StrokeOnDevice(Sink& sink) : m_sink(sink) {}

    void path(std::span<const DevPoint> points) {
        for (std::size_t i = 1; i < points.size(); ++i) {
            const DevPoint a = points[i - 1], b = points[i];
            const int dx = b.x - a.x, dy = b.y - a.y;
            if (std::abs(dx) < std::abs(dy))
                leg<true>(a.y, a.x, b.y, b.x);
            else if (dx != 0)
                leg<false>(a.x, a.y, b.x, b.y);
        }
    }

  private:
    // A leg along its major axis (a, one pixel a step) with the other coordinate b.
    template <bool kAlongY>
    void leg(int a1, int b1, int a2, int b2) {
        constexpr int kForward = kAlongY ? kTopToBottom : kLeftToRight;
        constexpr int kBackward = kAlongY ? kBottomToTop : kRightToLeft;
        constexpr int kBoth = kAlongY ? kVertical : kHorizontal;
        const bool swapped = a1 > a2;
        if (swapped) std::swap(a1, a2), std::swap(b1, b2);
        const int dir = swapped ? kBackward : kForward;
        const int da = a2 - a1, db = b2 - b1;
        const int inc =
            da <= kShortLeg ? kShortSteps.inc[da][db + kShortLeg] : divide16(db * 64, da * 64);
        // A leg running against the last one gets half a pixel more at its start.
        const bool cap = (m_lastDir ^ kBoth) == dir;
        int b = b1 * 65536;
        int a = a1, as = a2;
        if (cap && !swapped)
            b += inc > 0 ? inc - (inc >> 1) : 0;
        else
            b += inc > 0 ? inc >> 1 : 0;
        if (cap && swapped) ++as;
        Pixel first = pixelAt<kAlongY>(a, b >> 16);
        Pixel last = pixelAt<kAlongY>(as - 1, (b + (as - a - 1) * inc) >> 16);
        if (swapped) std::swap(first, last);
        const bool axisAligned = std::abs(inc) < (1 << 14);
        RunJoin{m_last, m_lastDir, m_lastAxisAligned}.join(first, dir, axisAligned, swapped, a, as,
                                                           b, inc);
        m_lastDir = dir;
        m_lastAxisAligned = axisAligned;
        m_last = last;
        m_sink.run(a, as, b, inc, kAlongY);
    }

    template <bool kAlongY>
    static Pixel pixelAt(int major, int minor) {
        if constexpr (kAlongY)
            return {minor, major};
        else
            return {major, minor};
    }

    Sink& m_sink;
    Pixel m_last{kNone, kNone};
    int m_lastDir = kNoDirection;
    bool m_lastAxisAligned = false;
};

}  // namespace

namespace {

// Whether the stroke through `points` on a buffer of `width` × `height` pixels is drawn here
// (false: the engine cuts a leg at the edge of the device its own way), and whether every
// point lies on the device.
bool strokable(int width, int height, std::span<const DevPoint> points, bool& onDevice) {
    // Legs that the engine cuts at the edge of the device are left to it, whose arithmetic
    // there is its own: a leg must lie on the device, run along a row or column of it, or
    // lie wholly beyond one of its edges.
    const int lastColumn = width - 1, lastRow = height - 1;
    const auto onColumn = [&](DevPoint p) { return p.x >= 0 && p.x <= lastColumn; };
    const auto onRow = [&](DevPoint p) { return p.y >= 0 && p.y <= lastRow; };
    const auto exact = [&](DevPoint a, DevPoint b) {
        if (onColumn(a) && onColumn(b) && onRow(a) && onRow(b)) return true;
        if ((a.x == b.x && onColumn(a)) || (a.y == b.y && onRow(a))) return true;
        return (a.x < -1 && b.x < -1) || (a.y < -1 && b.y < -1) ||
               (std::int64_t{a.x} > lastColumn + 2 && std::int64_t{b.x} > lastColumn + 2) ||
               (std::int64_t{a.y} > lastRow + 2 && std::int64_t{b.y} > lastRow + 2);
    };
    onDevice = std::all_of(points.begin(), points.end(),
                           [&](DevPoint p) { return onColumn(p) && onRow(p); });
    for (std::size_t i = 1; !onDevice && i < points.size(); ++i)
        if (!exact(points[i - 1], points[i])) return false;
    // The closing leg, and the leg a closed path is taken to come from at its start.
    if (!exact(points.back(), points.front())) return false;
    if (points.size() > 2 && points.back() == points.front() &&
        !exact(points[points.size() - 2], points.front()))
        return false;
    return true;
}

}  // namespace

bool thinPathStrokable(int width, int height, std::span<const DevPoint> points) {
    bool onDevice = false;
    return points.size() < 2 || strokable(width, height, points, onDevice);
}

bool planThinPath(int width, int height, std::span<const DevPoint> points, bool closed,
                  ThinPathPlan& plan) {
    plan.m_runs.clear();
    plan.m_width = width;
    plan.m_height = height;
    plan.m_exact = false;
    if (points.size() < 2) {
        plan.m_exact = true;
        return true;
    }
    bool onDevice = false;
    if (!strokable(width, height, points, onDevice)) return false;
    RecordRuns record{plan.m_runs};
    ThinStroke<RecordRuns>(width, height, record, onDevice).path(points, closed);
    plan.m_exact = true;
    return true;
}

void drawThinPath(const PixelBuffer& target, const ThinPathPlan& plan, std::uint32_t color,
                  std::vector<int>* inkBottom) {
    if (!plan.m_exact || plan.m_width != target.width || plan.m_height != target.height) return;
    const DrawRuns draw(target, color, inkBottom);
    for (const ThinPathPlan::Run& run : plan.m_runs)
        draw.run(run.a, run.end, run.b, run.inc, run.alongY);
}

bool strokeThinPath(const PixelBuffer& target, std::span<const DevPoint> points, bool closed,
                    std::uint32_t color, std::vector<int>* inkBottom) {
    if (points.size() < 2) return true;
    bool onDevice = false;
    if (!strokable(target.width, target.height, points, onDevice)) return false;
    // Drawn as the runs come: the same pixels as a plan's, in the same order.
    DrawRuns draw(target, color, inkBottom);
    ThinStroke<DrawRuns>(target.width, target.height, draw, onDevice).path(points, closed);
    return true;
}

namespace {

// The first row of column x that the fill of a mesh line's polygon fills, where the curve's
// leg from `left` to `right` (left.x <= x < right.x) spans the column. The fill samples each
// row at its centre and fills a pixel between an odd and an even crossing: in this column every
// crossing of the curve left of the leg counts, none right of it, and the two sides toggle the
// rows from the curve's ends down to the baseline; all that leaves the rows from `left`'s down,
// toggled once more on the rows where the leg itself crosses left of the pixel's centre. Those
// are rows next to `left`'s end of the leg, so the filled rows start where the leg's crossings
// pass the column's right edge, worked out as the fill walks the leg (from its upper end, 16.16,
// half a pixel to the right included).
int firstFilledRow(DevPoint left, DevPoint right, int x) {
    if (left.y == right.y) return left.y;
    // A leg of one pixel each way crosses its one row at the column's edge: not left of it.
    if (right.x - left.x == 1 && std::abs(right.y - left.y) == 1) return left.y;
    const bool leftIsUpper = left.y < right.y;
    const DevPoint upper = leftIsUpper ? left : right, lower = leftIsUpper ? right : left;
    const std::int64_t slope =
        static_cast<std::int64_t>(static_cast<double>(lower.x - upper.x) * 64.0 /
                                  (static_cast<double>(lower.y - upper.y) * 64.0) * 65536.0);
    const std::int64_t start = 32768 + std::int64_t{upper.x} * 65536;
    const std::int64_t edge = (std::int64_t{x} + 1) * 65536;
    // Past the first row filled: the crossing lies right of the column when the leg runs right
    // downwards, left of its right edge when it runs left; false then true down the leg.
    const auto past = [&](int row) {
        const std::int64_t at =
            start + ((slope * ((std::int64_t{row} - upper.y) * 65536 + 32768)) >> 16);
        return leftIsUpper ? at >= edge : at < edge;
    };
    int low = upper.y, high = lower.y;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (past(mid))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// Whether `polygon` is a mesh line's polygon that drawHidingLine draws on `target` (see there);
// `rightwards` tells the curve's direction.
bool meshLineShape(const PixelBuffer& target, std::span<const DevPoint> polygon, bool& rightwards) {
    constexpr int kFarRows = 1 << 20;
    const std::size_t n = polygon.size();
    if (n < 4) return false;
    const DevPoint first = polygon[1], last = polygon[n - 2];
    const int base = polygon[0].y;
    if (!(polygon[0] == DevPoint{first.x, base}) || !(polygon[n - 1] == DevPoint{last.x, base}) ||
        first.x == last.x || base > kFarRows)
        return false;
    // The baseline lies on a row of the buffer or wholly below it: the engine does not cut it.
    if (base >= target.height && base <= target.height + 1) return false;
    rightwards = last.x > first.x;
    // Without a branch a point: the curve's extent, and whether its x ever turns back.
    const int sense = rightwards ? 1 : -1;
    int left = first.x, right = first.x, top = first.y, bottom = first.y, previous = first.x;
    bool back = false;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const DevPoint p = polygon[i];
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
        back |= (std::int64_t{p.x} - previous) * sense < 0;
        previous = p.x;
    }
    return !back && left >= 0 && right < target.width && top >= 0 && bottom < target.height &&
           bottom <= base;
}

// The fill of a mesh line's polygon: each column between the curve's ends (the right one's
// excluded) from its first filled row down to the baseline, rows below `rowLimit` left alone.
void fillColumns(const PixelBuffer& target, std::span<const DevPoint> polygon, bool rightwards,
                 const std::vector<int>& rowLimit) {
    const std::span<const DevPoint> curve = polygon.subspan(1, polygon.size() - 2);
    const int lastRow = std::min(polygon[0].y - 1, target.height - 1);
    const std::ptrdiff_t stride = target.pixelsPerRow;
    for (std::size_t k = 0; k + 1 < curve.size(); ++k) {
        DevPoint left = curve[k], right = curve[k + 1];
        if (left.x == right.x) continue;
        if (!rightwards) std::swap(left, right);
        const int upper = std::min(left.y, right.y);
        for (int x = left.x; x < right.x; ++x) {
            const int limit = std::min(rowLimit[static_cast<std::size_t>(x)], lastRow);
            if (limit < upper) continue;
            int y = firstFilledRow(left, right, x);
            std::uint32_t* pixel = target.pixels + x + stride * y;
            for (; y <= limit; ++y, pixel += stride) *pixel = kWhitePixel;
        }
    }
}

// The white outline of a mesh line's polygon as drawHidingLine draws it, handed to `white`.
template <class Sink>
void outlineBesideCurve(int width, int height, std::span<const DevPoint> polygon, Sink& white) {
    const std::size_t n = polygon.size();
    // The white outline: its two sides and baseline, and the curve's first legs, which the
    // outline reaches from its side and the curve's own stroke from nowhere. A leg's pixels
    // depend only on it, the last pixel of the leg before and the direction of the one before
    // that (legs that do not move change nothing), so from the curve's third leg that moves on
    // they are the curve's own, drawn over them next: only the state at the curve's end is
    // needed, which its last two legs that move give.
    ThinStroke<Sink> outline(width, height, white, false);
    outline.startClosed(polygon[n - 1], polygon[0]);
    outline.leg(polygon[0], polygon[1]);
    const std::size_t end = n - 2;  // the curve's last point
    std::size_t i = 1;
    for (int moved = 0; i < end && moved < 2; ++i) {
        if (polygon[i] != polygon[i + 1]) ++moved;
        outline.leg(polygon[i], polygon[i + 1]);
    }
    if (i < end) {
        std::size_t from = i;
        int found = 0;
        for (std::size_t k = end; k-- > i && found < 2;) {
            if (polygon[k] != polygon[k + 1]) {
                ++found;
                from = k;
            }
        }
        white.muted = true;
        for (std::size_t k = from; k < end; ++k) outline.leg(polygon[k], polygon[k + 1]);
        white.muted = false;
    }
    outline.leg(polygon[n - 2], polygon[n - 1]);
    outline.leg(polygon[n - 1], polygon[0]);
}

// The curve of a mesh line, over all of it: the last of what drawHidingLine draws.
void strokeMeshCurve(const PixelBuffer& target, std::span<const DevPoint> curve,
                     std::uint32_t color, std::vector<int>& inkBottom) {
    if (color != kWhitePixel) {
        InkRuns ink(target, color, inkBottom);
        StrokeOnDevice<InkRuns>(ink).path(curve);
        return;
    }
    DrawRuns line(target, color, &inkBottom);
    ThinStroke<DrawRuns>(target.width, target.height, line, true).path(curve, false);
}

}  // namespace

bool planMeshLine(int width, int height, std::span<const DevPoint> polygon, MeshLinePlan& plan) {
    plan.m_width = width;
    plan.m_height = height;
    plan.m_made = false;
    plan.m_firstRows.clear();
    plan.m_outline.clear();
    bool rightwards = false;
    if (!meshLineShape(PixelBuffer{nullptr, 0, width, height}, polygon, rightwards)) return false;
    const std::span<const DevPoint> curve = polygon.subspan(1, polygon.size() - 2);
    // Each column between the curve's ends lies under one of its legs.
    plan.m_firstColumn = std::min(curve.front().x, curve.back().x);
    plan.m_firstRows.resize(
        static_cast<std::size_t>(std::max(curve.front().x, curve.back().x) - plan.m_firstColumn));
    plan.m_lastRow = std::min(polygon[0].y - 1, height - 1);
    for (std::size_t k = 0; k + 1 < curve.size(); ++k) {
        DevPoint left = curve[k], right = curve[k + 1];
        if (!rightwards) std::swap(left, right);
        for (int x = left.x; x < right.x; ++x)
            plan.m_firstRows[static_cast<std::size_t>(x - plan.m_firstColumn)] =
                firstFilledRow(left, right, x);
    }
    RecordRuns white{plan.m_outline};
    outlineBesideCurve(width, height, polygon, white);
    plan.m_made = true;
    return true;
}

void drawPlannedMeshLine(const PixelBuffer& target, const MeshLinePlan& plan,
                         std::span<const DevPoint> polygon, std::uint32_t color,
                         std::vector<int>& inkBottom) {
    if (!plan.m_made || !plan.fits(target)) return;
    const std::ptrdiff_t stride = target.pixelsPerRow;
    for (std::size_t i = 0; i < plan.m_firstRows.size(); ++i) {
        const int x = plan.m_firstColumn + static_cast<int>(i);
        const int limit = std::min(inkBottom[static_cast<std::size_t>(x)], plan.m_lastRow);
        int y = plan.m_firstRows[i];
        std::uint32_t* pixel = target.pixels + x + stride * y;
        for (; y <= limit; ++y, pixel += stride) *pixel = kWhitePixel;
    }
    const DrawRuns white(target, kWhitePixel, &inkBottom);
    for (const ThinPathPlan::Run& r : plan.m_outline) white.run(r.a, r.end, r.b, r.inc, r.alongY);
    strokeMeshCurve(target, polygon.subspan(1, polygon.size() - 2), color, inkBottom);
}

bool fillHidingColumns(const PixelBuffer& target, std::span<const DevPoint> polygon,
                       const std::vector<int>& rowLimit) {
    bool rightwards = false;
    if (!meshLineShape(target, polygon, rightwards)) return false;
    fillColumns(target, polygon, rightwards, rowLimit);
    return true;
}

bool drawHidingLine(const PixelBuffer& target, std::span<const DevPoint> polygon,
                    std::uint32_t color, std::vector<int>& inkBottom) {
    bool rightwards = false;
    if (!meshLineShape(target, polygon, rightwards)) return false;
    fillColumns(target, polygon, rightwards, inkBottom);
    const std::size_t n = polygon.size();
    const int width = target.width, height = target.height;

    DrawRuns white(target, kWhitePixel, &inkBottom);
    outlineBesideCurve(width, height, polygon, white);

    strokeMeshCurve(target, polygon.subspan(1, n - 2), color, inkBottom);
    return true;
}

}  // namespace karvo::surface

namespace karvo::surface {

bool PolygonRowsPlan::plan(int width, int height, std::span<const DevPoint> points, int lastRowCap,
                           FillScratch& scratch) {
    constexpr int kFarRows = 1 << 20;
    const std::size_t n = points.size();
    m_width = width;
    m_height = height;
    m_firstRow = 0;
    m_lastRow = -1;
    m_left = 0;
    m_right = -1;
    m_onBuffer = true;
    m_rowStarts.assign(1, 0);
    m_crossings.clear();
    m_tail.clear();
    m_tailRow = 0;
    if (n < 3) return true;
    int top = points[0].y, bottom = points[0].y, left = points[0].x, right = points[0].x;
    for (const DevPoint& p : points) {
        if (p.x < 0 || p.x >= width || p.y < -kFarRows || p.y > kFarRows) {
            m_onBuffer = false;
            return false;
        }
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    m_left = left;
    m_right = right;
    // Rows whose centres lie inside the polygon's height, on the buffer, above the cap.
    const int firstRow = std::max(top, 0);
    const int lastRow = std::min({bottom - 1, height - 1, lastRowCap});
    m_firstRow = firstRow;
    m_lastRow = lastRow;
    m_tailRow = lastRow + 1;
    if (firstRow > lastRow) return true;

    auto& edges = scratch.m_edges;
    edges.clear();
    for (std::size_t i = 0; i < n; ++i) {
        DevPoint a = points[i], b = points[i + 1 == n ? 0 : i + 1];
        if (a.y == b.y) continue;
        if (a.y > b.y) std::swap(a, b);
        // An edge covers the rows whose centres lie between its ends.
        const int from = std::max(firstRow, a.y), to = std::min(lastRow, b.y - 1);
        if (from > to) continue;
        const std::int64_t start = 32768 + std::int64_t{a.x} * 65536;
        std::int64_t slope = 0, x = start;
        if (a.x != b.x) {
            // The slope is worked out in double precision and truncated, as the engine does.
            slope = static_cast<std::int64_t>(static_cast<double>(b.x - a.x) * 64.0 /
                                              (static_cast<double>(b.y - a.y) * 64.0) * 65536.0);
            x = start + ((slope * ((std::int64_t{from} - a.y) * 65536 + 32768)) >> 16);
        }
        edges.push_back({x, slope, from, to});
    }
    // The edges by their first row: a counting sort over the rows drawn.
    auto& starts = scratch.m_rowStarts;
    auto& byRow = scratch.m_byRow;
    starts.assign(static_cast<std::size_t>(lastRow - firstRow) + 2, 0);
    for (const auto& e : edges) ++starts[static_cast<std::size_t>(e.top - firstRow) + 1];
    for (std::size_t r = 1; r < starts.size(); ++r) starts[r] += starts[r - 1];
    byRow.resize(edges.size());
    for (auto& e : edges)
        byRow[static_cast<std::size_t>(starts[static_cast<std::size_t>(e.top - firstRow)]++)] = &e;
    auto& active = scratch.m_active;
    active.clear();
    // Below the row where the last edge starts, the edges still active are all there is (the
    // two sides of a mesh line's polygon, down to its baseline): they are kept rather than
    // their crossings with every row.
    int lastStart = firstRow;
    for (const auto& e : edges) lastStart = std::max(lastStart, e.top);
    m_tailRow = lastStart + 1;
    std::size_t next = 0;
    for (int y = firstRow; y <= lastStart; ++y) {
        while (next < byRow.size() && byRow[next]->top == y) active.push_back(byRow[next++]);
        const auto rowStart = static_cast<std::ptrdiff_t>(m_crossings.size());
        for (std::size_t i = 0; i < active.size();) {
            FillScratch::Edge* e = active[i];
            m_crossings.push_back(static_cast<int>(e->x >> 16));
            if (e->bottom == y) {
                active[i] = active.back();
                active.pop_back();
            } else {
                e->x += e->slope;
                ++i;
            }
        }
        std::sort(m_crossings.begin() + rowStart, m_crossings.end());
        m_rowStarts.push_back(static_cast<int>(m_crossings.size()));
    }
    for (const FillScratch::Edge* e : active) m_tail.push_back(*e);
    return true;
}

void PolygonRowsPlan::fill(const PixelBuffer& target, std::uint32_t color,
                           const std::vector<int>& rowLimit) const {
    if (!m_onBuffer || m_width != target.width || m_height != target.height) return;
    if (m_firstRow > m_lastRow) return;
    // The highest limit of each block of kBlock columns: a row passes over a block whose
    // pixels all lie below their limits (they hold the colour already) without looking at
    // them one by one, which is most of a hiding polygon's width below the curve.
    constexpr int kBlockBits = 5;
    constexpr int kBlock = 1 << kBlockBits;
    const int* limits = rowLimit.data();
    const int firstBlock = m_left >> kBlockBits;
    thread_local std::vector<int> blockLimits;
    blockLimits.assign(static_cast<std::size_t>((m_right >> kBlockBits) - firstBlock) + 1, -1);
    for (int x = m_left; x <= m_right; ++x) {
        int& block = blockLimits[static_cast<std::size_t>((x >> kBlockBits) - firstBlock)];
        block = std::max(block, limits[x]);
    }
    const int limit = *std::max_element(blockLimits.begin(), blockLimits.end());
    const int lastRow = std::min(m_lastRow, limit);
    const auto span = [&](std::uint32_t* row, int y, const int* c, const int* cEnd) {
        for (; c + 1 < cEnd; c += 2) {
            const int end = c[1];
            for (int x = c[0]; x < end;) {
                const int block = (x >> kBlockBits) - firstBlock;
                const int blockEnd = std::min(end, (x | (kBlock - 1)) + 1);
                const bool inside =
                    block >= 0 && static_cast<std::size_t>(block) < blockLimits.size();
                if (inside && blockLimits[static_cast<std::size_t>(block)] < y) {
                    x = blockEnd;
                    continue;
                }
                for (; x < blockEnd; ++x)
                    if (limits[x] >= y) row[x] = color;
            }
        }
    };
    const int planned = std::min(lastRow, m_tailRow - 1);
    for (int y = m_firstRow; y <= planned; ++y) {
        const auto r = static_cast<std::size_t>(y - m_firstRow);
        span(target.pixels + target.pixelsPerRow * y, y, m_crossings.data() + m_rowStarts[r],
             m_crossings.data() + m_rowStarts[r + 1]);
    }
    if (lastRow < m_tailRow) return;
    // The edges that go on below the planned rows, walked on from there.
    thread_local std::vector<FillScratch::Edge> edges;
    thread_local std::vector<int> crossings;
    edges.assign(m_tail.begin(), m_tail.end());
    for (int y = m_tailRow; y <= lastRow; ++y) {
        crossings.clear();
        for (std::size_t i = 0; i < edges.size();) {
            FillScratch::Edge& e = edges[i];
            crossings.push_back(static_cast<int>(e.x >> 16));
            if (e.bottom == y) {
                e = edges.back();
                edges.pop_back();
            } else {
                e.x += e.slope;
                ++i;
            }
        }
        std::sort(crossings.begin(), crossings.end());
        span(target.pixels + target.pixelsPerRow * y, y, crossings.data(),
             crossings.data() + crossings.size());
    }
}

bool fillPolygonRows(const PixelBuffer& target, std::span<const DevPoint> points,
                     std::uint32_t color, const std::vector<int>& rowLimit, FillScratch& scratch) {
    if (points.size() < 3) return true;
    // Only the rows down to the lowest limit of the polygon's columns are worked out.
    int left = points[0].x, right = left;
    for (const DevPoint& p : points) {
        if (p.x < 0 || p.x >= target.width) return false;
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    int limit = -1;
    for (int x = left; x <= right; ++x)
        limit = std::max(limit, rowLimit[static_cast<std::size_t>(x)]);
    thread_local PolygonRowsPlan rows;
    if (!rows.plan(target.width, target.height, points, limit, scratch)) return false;
    rows.fill(target, color, rowLimit);
    return true;
}

}  // namespace karvo::surface
