// SPDX-License-Identifier: MIT
// Leaving out the points that change nothing drawn.
#include "painter/redundant_points.h"

#include <cstdint>

namespace karvo::surface {
namespace {

// True when b lies on the segment from a to c: on the line through them, and not beyond c
// or back before a. Coordinate differences need 33 bits, their products 66; differences
// within 30 bits, as on every page, keep the products and their sum within 64 bits.
bool onTheWay(DevPoint a, DevPoint b, DevPoint c) {
    const std::int64_t abx = std::int64_t{b.x} - a.x, aby = std::int64_t{b.y} - a.y;
    const std::int64_t bcx = std::int64_t{c.x} - b.x, bcy = std::int64_t{c.y} - b.y;
    constexpr std::int64_t kNarrow = std::int64_t{1} << 30;
    const auto narrow = [](std::int64_t d) {
        return static_cast<std::uint64_t>(d + kNarrow) < static_cast<std::uint64_t>(2 * kNarrow);
    };
    if (narrow(abx) && narrow(aby) && narrow(bcx) && narrow(bcy))
        return abx * bcy == aby * bcx && abx * bcx + aby * bcy >= 0;
    using Wide = __int128;
    return Wide{abx} * bcy == Wide{aby} * bcx && Wide{abx} * bcx + Wide{aby} * bcy >= 0;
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
