// Leaving out the points that change nothing drawn.
#include "surface/redundant_points.h"

namespace karvo::surface {
namespace {

// True when b lies on the segment from a to c: on the line through them, and not beyond c
// or back before a. Coordinate differences need 33 bits, their products 66.
bool onTheWay(DevPoint a, DevPoint b, DevPoint c) {
    using Wide = __int128;
    const Wide abx = Wide{b.x} - a.x, aby = Wide{b.y} - a.y;
    const Wide bcx = Wide{c.x} - b.x, bcy = Wide{c.y} - b.y;
    return abx * bcy == aby * bcx && abx * bcx + aby * bcy >= 0;
}

}  // namespace

void dropRedundantPoints(std::span<const DevPoint> points, std::vector<DevPoint>& out) {
    out.clear();
    for (const DevPoint& p : points) {
        if (!out.empty() && out.back() == p) continue;
        while (out.size() >= 2 && onTheWay(out[out.size() - 2], out.back(), p)) out.pop_back();
        out.push_back(p);
    }
    if (out.size() == 1 && points.size() > 1) out.push_back(out.front());
}

}  // namespace karvo::surface
