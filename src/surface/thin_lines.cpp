// Thin aliased lines on RGB32 pixels with the raster engine's own rules, so that a surface may
// draw them itself, without the engine's cost per leg, and still give the engine's pixels.
#include "surface/thin_lines.h"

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

struct Pixel {
    int x = 0;
    int y = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

int swapCaps(int caps) { return ((caps & kCapBegin) << 1) | ((caps & kCapEnd) >> 1); }

// 26.6 fixed point, truncated as a C cast truncates.
int toFixed6(double v) { return static_cast<int>(v * 64.0); }

// a / b in 16.16 fixed point, truncated toward zero; wide operands divide in 64 bits.
int divide16(int a, int b) {
    if (std::abs(a) > 0x7fff) return static_cast<int>((static_cast<long long>(a) << 16) / b);
    return (a << 16) / b;
}

// One stroke of a path: the state that joins its legs, and the pixels it writes.
class ThinStroke {
  public:
    ThinStroke(const PixelBuffer& target, std::uint32_t color, std::vector<int>* inkBottom)
        : m_target(target),
          m_color(color),
          m_ink(color != 0xFFFFFFFFu ? inkBottom : nullptr),
          m_xmin(-1.0),
          m_xmax(target.width + 1.0),
          m_ymin(-1.0),
          m_ymax(target.height + 1.0) {}

    void path(std::span<const DevPoint> points, bool implicitClose) {
        const std::size_t n = points.size();
        double px = points[0].x, py = points[0].y;
        m_last = {INT_MIN, INT_MIN};
        const bool closed = implicitClose || points[0] == points[n - 1];
        // A closed outline starts as if its closing leg had just been drawn; a path that
        // returns to its start closes with its last leg.
        if (closed) {
            const DevPoint from = points[n - 1] == points[0] && n > 2 ? points[n - 2] : points[n - 1];
            lastPixelOf(from.x, from.y, px, py);
        }
        for (std::size_t i = 1; i < n; ++i) {
            const double qx = points[i].x, qy = points[i].y;
            // A leg too short to draw leaves its start for the next, except at the ends.
            if (leg(px, py, qx, qy, kNoCaps) || i == 1 || i == n - 1) {
                px = qx;
                py = qy;
            }
        }
        if (implicitClose) leg(px, py, points[0].x, points[0].y, kNoCaps);
    }

  private:
    void put(int x, int y) {
        if (x < 0 || x >= m_target.width || y < 0 || y >= m_target.height) return;
        m_target.pixels[x + m_target.pixelsPerRow * y] = m_color;
        if (m_ink != nullptr) {
            int& bottom = (*m_ink)[static_cast<std::size_t>(x)];
            if (bottom < y) bottom = y;
        }
    }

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
            m_last.x = -1;
            y2 += (y2 - y1) / (x2 - x1) * (m_xmin - x2);
            x2 = m_xmin;
        } else if (x2 > m_xmax) {
            m_last.x = -1;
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
            m_last.x = -1;
            x2 += (x2 - x1) / (y2 - y1) * (m_ymin - y2);
            y2 = m_ymin;
        } else if (y2 > m_ymax) {
            m_last.x = -1;
            x2 += (x2 - x1) / (y2 - y1) * (m_ymax - y2);
            y2 = m_ymax;
        }
        return false;
    }

    bool clippedAway() {
        m_last.x = -1;
        return true;
    }

    // The last pixel and direction the leg would leave, without drawing it.
    void lastPixelOf(double rx1, double ry1, double rx2, double ry2) {
        m_last = {-1, -1};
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
    bool gapAfterLast(Pixel first, int dir, bool axisAligned) const {
        if (m_lastDir == dir) return false;
        return (axisAligned && m_lastAxisAligned && m_last.x != first.x && m_last.y != first.y) ||
               std::abs(m_last.x - first.x) > 1 || std::abs(m_last.y - first.y) > 1;
    }

    // Draws one leg; false when it was too short to count as drawn.
    bool leg(double rx1, double ry1, double rx2, double ry2, int caps) {
        bool drawn = std::abs(rx2 - rx1) + std::abs(ry2 - ry1) >= 1.0;
        if (clip(rx1, ry1, rx2, ry2)) return true;
        int x1 = toFixed6(rx1), y1 = toFixed6(ry1), x2 = toFixed6(rx2), y2 = toFixed6(ry2);
        Pixel last = m_last;
        if (std::abs(x2 - x1) < std::abs(y2 - y1)) {
            int dir = kTopToBottom;
            const bool swapped = y1 > y2;
            if (swapped) {
                std::swap(x1, x2), std::swap(y1, y2);
                caps = swapCaps(caps);
                dir = kBottomToTop;
            }
            const int xinc = divide16(x2 - x1, y2 - y1);
            int x = x1 * 1024;
            if ((m_lastDir ^ kVertical) == dir) caps |= swapped ? kCapEnd : kCapBegin;
            if (caps & kCapBegin) y1 -= 32, x -= xinc >> 1;
            if (caps & kCapEnd) y2 += 32;
            int y = (y1 + 32) >> 6, ys = (y2 + 32) >> 6;
            if (y != ys) {
                x += (((y << 6) + (xinc > 0 ? 32 : 0) - y1) * xinc) >> 6;
                Pixel first{x >> 16, y};
                last = {(x + (ys - y - 1) * xinc) >> 16, ys - 1};
                if (swapped) std::swap(first, last);
                const bool axisAligned = std::abs(xinc) < (1 << 14);
                if (m_last.x >= 0) {
                    if (first == m_last) {
                        if (swapped) --ys;
                        else ++y, x += xinc;
                    } else if (gapAfterLast(first, dir, axisAligned)) {
                        if (swapped) ++ys;
                        else --y, x -= xinc;
                    }
                }
                m_lastDir = dir;
                m_lastAxisAligned = axisAligned;
                do {
                    put(x >> 16, y);
                    x += xinc;
                } while (++y < ys);
                drawn = true;
            }
        } else {
            if (x1 == x2) return true;
            int dir = kLeftToRight;
            const bool swapped = x1 > x2;
            if (swapped) {
                std::swap(x1, x2), std::swap(y1, y2);
                caps = swapCaps(caps);
                dir = kRightToLeft;
            }
            const int yinc = divide16(y2 - y1, x2 - x1);
            int y = y1 * 1024;
            if ((m_lastDir ^ kHorizontal) == dir) caps |= swapped ? kCapEnd : kCapBegin;
            if (caps & kCapBegin) x1 -= 32, y -= yinc >> 1;
            if (caps & kCapEnd) x2 += 32;
            int x = (x1 + 32) >> 6, xs = (x2 + 32) >> 6;
            if (x != xs) {
                y += (((x << 6) + (yinc > 0 ? 32 : 0) - x1) * yinc) >> 6;
                Pixel first{x, y >> 16};
                last = {xs - 1, (y + (xs - x - 1) * yinc) >> 16};
                if (swapped) std::swap(first, last);
                const bool axisAligned = std::abs(yinc) < (1 << 14);
                if (m_last.x >= 0) {
                    if (first == m_last) {
                        if (swapped) --xs;
                        else ++x, y += yinc;
                    } else if (gapAfterLast(first, dir, axisAligned)) {
                        if (swapped) ++xs;
                        else --x, y -= yinc;
                    }
                }
                m_lastDir = dir;
                m_lastAxisAligned = axisAligned;
                do {
                    put(x, y >> 16);
                    y += yinc;
                } while (++x < xs);
                drawn = true;
            }
        }
        m_last = last;
        return drawn;
    }

    const PixelBuffer& m_target;
    std::uint32_t m_color;
    std::vector<int>* m_ink;
    double m_xmin, m_xmax, m_ymin, m_ymax;
    Pixel m_last;
    int m_lastDir = kNoDirection;
    bool m_lastAxisAligned = false;
};

}  // namespace

bool strokeThinPath(const PixelBuffer& target, std::span<const DevPoint> points, bool closed,
                    std::uint32_t color, std::vector<int>* inkBottom) {
    if (points.size() < 2) return true;
    // Legs that the engine cuts at the edge of the device are left to it, whose arithmetic
    // there is its own: a leg must lie on the device, run along a row or column of it, or
    // lie wholly beyond one of its edges.
    const std::int64_t right = target.width - 1, bottom = target.height - 1;
    const auto exact = [&](DevPoint a, DevPoint b) {
        const bool columnA = a.x >= 0 && a.x <= right, columnB = b.x >= 0 && b.x <= right;
        const bool rowA = a.y >= 0 && a.y <= bottom, rowB = b.y >= 0 && b.y <= bottom;
        if (columnA && columnB && rowA && rowB) return true;
        if (a.x == b.x && columnA) return true;
        if (a.y == b.y && rowA) return true;
        return (a.x < -1 && b.x < -1) || (a.x > right + 2 && b.x > right + 2) ||
               (a.y < -1 && b.y < -1) || (a.y > bottom + 2 && b.y > bottom + 2);
    };
    for (std::size_t i = 1; i < points.size(); ++i)
        if (!exact(points[i - 1], points[i])) return false;
    if (!exact(points.back(), points.front())) return false;
    if (points.size() > 2 && !exact(points[points.size() - 2], points.front())) return false;
    ThinStroke(target, color, inkBottom).path(points, closed);
    return true;
}

}  // namespace karvo::surface
