// SPDX-License-Identifier: MIT
// The floating horizon of the visible lines, in exact integer arithmetic.
#include "render/visible_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace karvo::render {

using surface::DevPoint;
using Frac = Horizon::Frac;
using Line = Horizon::Line;
using I128 = __int128;
using U128 = unsigned __int128;

namespace {

// Coordinates have 32 bits, so a segment's differences 33, the coefficients of the difference
// of two segments 66 and 98, a crossing's numerator 98 bits and its denominator 66. A
// crossing put into that difference needs 164 bits: such products are compared in 256 bits.
struct Magnitude {
    U128 hi = 0, lo = 0;
};

U128 absOf(I128 v) { return v < 0 ? U128(0) - static_cast<U128>(v) : static_cast<U128>(v); }

Magnitude multiply(U128 a, U128 b) {
    const std::uint64_t a0 = static_cast<std::uint64_t>(a),
                        a1 = static_cast<std::uint64_t>(a >> 64);
    const std::uint64_t b0 = static_cast<std::uint64_t>(b),
                        b1 = static_cast<std::uint64_t>(b >> 64);
    const U128 p00 = U128(a0) * b0, p01 = U128(a0) * b1, p10 = U128(a1) * b0, p11 = U128(a1) * b1;
    const U128 mid =
        (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
    Magnitude m;
    m.lo = (mid << 64) | static_cast<std::uint64_t>(p00);
    m.hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
    return m;
}

int signOf(I128 v) { return (v > 0) - (v < 0); }

// The sign of a·b + c·d, exactly.
int signOfSum(I128 a, I128 b, I128 c, I128 d) {
    const int p = signOf(a) * signOf(b), q = signOf(c) * signOf(d);
    if (p == 0) return q;
    if (q == 0 || p == q) return p;
    const Magnitude mp = multiply(absOf(a), absOf(b)), mq = multiply(absOf(c), absOf(d));
    if (mp.hi != mq.hi) return mp.hi > mq.hi ? p : q;
    if (mp.lo != mq.lo) return mp.lo > mq.lo ? p : q;
    return 0;
}

constexpr I128 kSmall = I128(1) << 62;

bool small(I128 v) { return v < kSmall && v > -kSmall; }

Frac whole(std::int64_t v) { return {v, 1}; }

int compareSlow(const Frac& a, const Frac& b) {
    if (a.d == 1 && small(a.n) && small(b.d)) return signOf(a.n * b.d - b.n);
    if (b.d == 1 && small(b.n) && small(a.d)) return signOf(a.n - b.n * a.d);
    return signOfSum(a.n, b.d, -b.n, a.d);
}

// Most breakpoints are whole device columns: those compare at once.
inline int compare(const Frac& a, const Frac& b) {
    if (a.d == b.d) [[likely]]
        return (a.n > b.n) - (a.n < b.n);
    return compareSlow(a, b);
}

bool same(const Frac& a, const Frac& b) { return (a.n == b.n && a.d == b.d) || compare(a, b) == 0; }

// The difference of two segments' heights times both x spans: A·x + C, whose sign is the sign
// of s(x) - h(x).
struct Difference {
    I128 a = 0, c = 0;
};

Difference difference(const Line& s, const Line& h) {
    const I128 dxs = s.x1 - s.x0, dus = s.u1 - s.u0, dxh = h.x1 - h.x0, duh = h.u1 - h.u0;
    Difference d;
    d.a = dus * dxh - duh * dxs;
    d.c = I128(s.u0 - h.u0) * dxs * dxh - dus * s.x0 * dxh + duh * h.x0 * dxs;
    return d;
}

int signAt(const Difference& d, const Frac& x) {
    if (x.d == 1 && small(x.n)) return signOf(d.a * x.n + d.c);
    return signOfSum(d.a, x.n, d.c, x.d);
}

Frac crossing(const Difference& d) { return d.a > 0 ? Frac{-d.c, d.a} : Frac{d.c, -d.a}; }

// The height of `line` at column x.
Frac heightOn(const Line& line, std::int64_t x) {
    const I128 dx = line.x1 - line.x0;
    return {I128(line.u0) * dx + I128(line.u1 - line.u0) * (x - line.x0), dx};
}

// n / d to the nearest integer, halves to even.
std::int64_t roundFrac(const Frac& f) {
    I128 q = f.n / f.d, rem = f.n % f.d;
    if (rem < 0) {
        q -= 1;
        rem += f.d;
    }
    const I128 twice = rem * 2;
    if (twice > f.d || (twice == f.d && (q & 1) != 0)) q += 1;
    return static_cast<std::int64_t>(q);
}

long double toLong(const Frac& f) {
    return static_cast<long double>(f.n) / static_cast<long double>(f.d);
}

long double heightOn(const Line& line, long double x) {
    return line.u0 + static_cast<long double>(line.u1 - line.u0) * (x - line.x0) /
                         static_cast<long double>(line.x1 - line.x0);
}

std::int32_t clamp32(long double v) {
    const long double r = std::nearbyint(v);
    return static_cast<std::int32_t>(std::clamp<long double>(r, -2147483648.0L, 2147483647.0L));
}

}  // namespace

void Horizon::pushPiece(const Frac& l, const Frac& r, const Line& line) {
    if (!m_next.empty() && m_next.back().line == line && same(m_next.back().r, l)) {
        m_next.back().r = r;
        return;
    }
    m_next.push_back({l, r, line});
}

bool Horizon::heightAt(std::int64_t x, Frac& u) const {
    bool found = false;
    const Frac fx = whole(x);
    auto it = std::partition_point(m_pieces.begin(), m_pieces.end(),
                                   [&](const Piece& p) { return compare(p.r, fx) < 0; });
    for (; it != m_pieces.end() && compare(it->l, fx) <= 0; ++it) {
        const Frac v = heightOn(it->line, x);
        if (!found || compare(v, u) > 0) u = v;
        found = true;
    }
    const auto post = std::partition_point(m_posts.begin(), m_posts.end(),
                                           [&](const Post& p) { return p.x < x; });
    if (post != m_posts.end() && post->x == x) {
        const Frac v = whole(post->u);
        if (!found || compare(v, u) > 0) u = v;
        found = true;
    }
    return found;
}

DevPoint Horizon::pointOn(std::size_t k, const Frac& t) const {
    const DevPoint a = m_curve[k], b = m_curve[k + 1];
    const bool wall = a.x == b.x;
    if (same(t, whole(wall ? -std::int64_t{a.y} : a.x))) return a;
    if (same(t, whole(wall ? -std::int64_t{b.y} : b.x))) return b;
    if (wall) return {a.x, static_cast<std::int32_t>(-roundFrac(t))};
    const Line line{a.x, -std::int64_t{a.y}, b.x, -std::int64_t{b.y}};
    return {static_cast<std::int32_t>(roundFrac(t)), clamp32(-heightOn(line, toLong(t)))};
}

void Horizon::closeRun() {
    if (!m_open) return;
    auto& pts = m_runs->points;
    if (m_endPending) {
        const DevPoint p = pointOn(m_end.segment, m_end.at);
        if (!(pts.back() == p)) pts.push_back(p);
        m_endPending = false;
    }
    // A stretch shorter than a device unit still shows as a dot, as its line would.
    if (pts.size() - m_runs->starts.back() == 1) pts.push_back(pts.back());
    m_open = false;
}

void Horizon::visible(std::size_t k, const Frac& from, const Frac& to) {
    const DevPoint a = m_curve[k], b = m_curve[k + 1];
    const bool wall = a.x == b.x;
    const bool continues = m_open && ((m_end.segment == k && same(m_end.at, from)) ||
                                      (m_endAtVertex && m_end.segment + 1 == k &&
                                       same(from, whole(wall ? -std::int64_t{a.y} : a.x))));
    auto& pts = m_runs->points;
    if (!continues) {
        closeRun();
        m_runs->starts.push_back(pts.size());
        pts.push_back(pointOn(k, from));
        m_open = true;
    }
    // An end inside the segment is rounded only when the run ends there: a run that goes on
    // along the same segment replaces it.
    m_end = {k, to};
    m_endAtVertex = same(to, whole(wall ? -std::int64_t{b.y} : b.x));
    m_endPending = !m_endAtVertex;
    if (m_endAtVertex && !(pts.back() == b)) pts.push_back(b);
}

bool Horizon::takeCurve(std::span<const DevPoint> curve, std::int32_t band, bool& reversed,
                        bool& banded) {
    m_curve.clear();
    for (const DevPoint& p : curve)
        if (m_curve.empty() || !(m_curve.back() == p)) m_curve.push_back(p);
    int direction = 0;
    for (std::size_t k = 0; k + 1 < m_curve.size(); ++k) {
        const int step = (m_curve[k + 1].x > m_curve[k].x) - (m_curve[k + 1].x < m_curve[k].x);
        if (step == 0) continue;
        if (direction != 0 && step != direction) return false;
        direction = step;
    }
    reversed = direction < 0;
    if (reversed) std::reverse(m_curve.begin(), m_curve.end());
    // The bands beside the ends are segments of their own that are never seen.
    banded = band > 0 && m_curve.size() > 1;
    if (banded) {
        const DevPoint first = m_curve.front(), last = m_curve.back();
        constexpr std::int64_t kLeast = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
        m_curve.insert(
            m_curve.begin(),
            {static_cast<std::int32_t>(std::max<std::int64_t>(first.x - band, kLeast)), first.y});
        m_curve.push_back(
            {static_cast<std::int32_t>(std::min<std::int64_t>(last.x + std::int64_t{band}, kMost)),
             last.y});
    }
    return true;
}

void Horizon::addPoint(RunList& runs) {
    const DevPoint p = m_curve[0];
    Frac h;
    if (!heightAt(p.x, h) || compare(whole(-std::int64_t{p.y} + m_reach), h) > 0) {
        runs.starts.push_back(runs.points.size());
        runs.points.push_back(p);
        runs.points.push_back(p);
    }
    m_newPosts.push_back({p.x, -std::int64_t{p.y}});
}

void Horizon::addWall(std::size_t k) {
    const DevPoint a = m_curve[k], b = m_curve[k + 1];
    const std::int64_t ua = -std::int64_t{a.y}, ub = -std::int64_t{b.y};
    // A wall is seen where it rises above the outline at its column.
    Frac h;
    if (!heightAt(a.x, h)) {
        visible(k, whole(ua), whole(ub));
    } else {
        h.n -= I128(m_reach) * h.d;
        const int sa = compare(whole(ua), h), sb = compare(whole(ub), h);
        if (sa > 0 && sb > 0)
            visible(k, whole(ua), whole(ub));
        else if (sa > 0)
            visible(k, whole(ua), h);
        else if (sb > 0)
            visible(k, h, whole(ub));
    }
    m_newPosts.push_back({a.x, std::max(ua, ub)});
}

void Horizon::addSlope(std::size_t k, bool seeable, std::size_t& i) {
    const DevPoint a = m_curve[k], b = m_curve[k + 1];
    const std::int64_t ua = -std::int64_t{a.y}, ub = -std::int64_t{b.y};
    const std::size_t count = m_pieces.size();
    const Line s{a.x, ua, b.x, ub};
    const Line raised{a.x, ua + m_reach, b.x, ub + m_reach};
    const Frac xb = whole(b.x);
    Frac x = whole(a.x);
    while (compare(x, xb) < 0) {
        while (i < count && compare(m_pieces[i].r, x) <= 0) ++i;
        if (i < count && compare(m_pieces[i].l, x) <= 0) {
            const Piece& h = m_pieces[i];
            const Frac e = compare(h.r, xb) < 0 ? h.r : xb;
            const Difference d = difference(s, h.line);
            const int sx = signAt(d, x), se = signAt(d, e);
            // Seen where above the outline lowered by the reach; touching it is not seen.
            const Difference dv = m_reach == 0 ? d : difference(raised, h.line);
            const int vx = m_reach == 0 ? sx : signAt(dv, x);
            const int ve = m_reach == 0 ? se : signAt(dv, e);
            if (!seeable) {
                // A band beside an end covers without being seen.
            } else if (vx >= 0 && ve >= 0 && (vx > 0 || ve > 0)) {
                visible(k, x, e);
            } else if (vx > 0) {
                visible(k, x, crossing(dv));
            } else if (ve > 0) {
                visible(k, crossing(dv), e);
            }
            if (sx <= 0 && se <= 0) {
                pushPiece(x, e, h.line);
            } else if (sx >= 0 && se >= 0) {
                pushPiece(x, e, s);
            } else if (sx > 0) {
                const Frac c = crossing(d);
                pushPiece(x, c, s);
                pushPiece(c, e, h.line);
            } else {
                const Frac c = crossing(d);
                pushPiece(x, c, h.line);
                pushPiece(c, e, s);
            }
            x = e;
        } else {
            // Nothing reaches here yet: the curve is seen.
            const Frac e = i < count && compare(m_pieces[i].l, xb) < 0 ? m_pieces[i].l : xb;
            if (seeable) visible(k, x, e);
            pushPiece(x, e, s);
            x = e;
        }
    }
}

void Horizon::mergePosts() {
    if (m_newPosts.empty()) return;
    std::sort(m_newPosts.begin(), m_newPosts.end(),
              [](const Post& p, const Post& q) { return p.x < q.x; });
    std::vector<Post> merged;
    merged.reserve(m_posts.size() + m_newPosts.size());
    std::size_t p = 0, q = 0;
    while (p < m_posts.size() || q < m_newPosts.size()) {
        Post next;
        if (q == m_newPosts.size() || (p < m_posts.size() && m_posts[p].x <= m_newPosts[q].x))
            next = m_posts[p++];
        else
            next = m_newPosts[q++];
        if (!merged.empty() && merged.back().x == next.x)
            merged.back().u = std::max(merged.back().u, next.u);
        else
            merged.push_back(next);
    }
    m_posts.swap(merged);
}

void Horizon::turnRunsRound(RunList& runs) const {
    // Back to the curve's own order: the runs last to first, each turned round.
    auto& starts = runs.starts;
    auto& pts = runs.points;
    const std::size_t first = m_firstRun == starts.size() ? pts.size() : starts[m_firstRun];
    std::reverse(pts.begin() + static_cast<std::ptrdiff_t>(first), pts.end());
    const std::size_t total = pts.size();
    std::vector<std::size_t> lengths;
    for (std::size_t r = m_firstRun; r < starts.size(); ++r)
        lengths.push_back((r + 1 < starts.size() ? starts[r + 1] : total) - starts[r]);
    std::size_t at = first;
    for (std::size_t r = 0; r < lengths.size(); ++r) {
        starts[m_firstRun + r] = at;
        at += lengths[lengths.size() - 1 - r];
    }
}

bool Horizon::add(std::span<const DevPoint> curve, RunList& runs, std::int32_t band) {
    if (curve.empty()) return true;
    bool reversed = false, banded = false;
    if (!takeCurve(curve, band, reversed, banded)) return false;

    m_runs = &runs;
    m_firstRun = runs.size();
    m_open = false;
    m_endPending = false;
    m_next.clear();
    m_newPosts.clear();
    const std::size_t n = m_curve.size();
    if (n == 1) addPoint(runs);

    const Frac fmin = whole(m_curve.front().x), fmax = whole(m_curve.back().x);
    const std::size_t count = m_pieces.size();
    std::size_t i = 0;
    // Pieces left of the curve stay as they are.
    while (i < count && compare(m_pieces[i].r, fmin) <= 0) m_next.push_back(m_pieces[i++]);
    if (i < count && compare(m_pieces[i].l, fmin) < 0)
        pushPiece(m_pieces[i].l, fmin, m_pieces[i].line);

    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (m_curve[k].x == m_curve[k + 1].x)
            addWall(k);
        else
            addSlope(k, !banded || (k > 0 && k + 2 < n), i);
    }
    closeRun();

    // Pieces right of the curve stay as they are.
    while (i < count && compare(m_pieces[i].r, fmax) <= 0) ++i;
    if (i < count && compare(m_pieces[i].l, fmax) < 0) {
        pushPiece(fmax, m_pieces[i].r, m_pieces[i].line);
        ++i;
    }
    m_next.insert(m_next.end(), m_pieces.begin() + static_cast<std::ptrdiff_t>(i), m_pieces.end());
    m_pieces.swap(m_next);
    mergePosts();
    if (reversed) turnRunsRound(runs);
    return true;
}

bool Horizon::extent(std::int64_t& left, std::int64_t& right) const {
    if (empty()) return false;
    left = std::numeric_limits<std::int64_t>::max();
    right = std::numeric_limits<std::int64_t>::min();
    if (!m_pieces.empty()) {
        left = static_cast<std::int64_t>(std::floor(toLong(m_pieces.front().l)));
        right = static_cast<std::int64_t>(std::ceil(toLong(m_pieces.back().r)));
    }
    if (!m_posts.empty()) {
        left = std::min(left, m_posts.front().x);
        right = std::max(right, m_posts.back().x);
    }
    return true;
}

bool Horizon::topOver(std::int64_t left, std::int64_t right, std::int64_t& top) const {
    bool found = false;
    long double best = 0;
    const auto consider = [&](long double u) {
        if (!found || u > best) best = u;
        found = true;
    };
    const Frac fl = whole(left), fr = whole(right);
    auto it = std::partition_point(m_pieces.begin(), m_pieces.end(),
                                   [&](const Piece& p) { return compare(p.r, fl) < 0; });
    for (; it != m_pieces.end() && compare(it->l, fr) <= 0; ++it) {
        const long double l = std::max(toLong(it->l), static_cast<long double>(left));
        const long double r = std::min(toLong(it->r), static_cast<long double>(right));
        consider(heightOn(it->line, l));
        consider(heightOn(it->line, r));
    }
    auto post = std::partition_point(m_posts.begin(), m_posts.end(),
                                     [&](const Post& p) { return p.x < left; });
    for (; post != m_posts.end() && post->x <= right; ++post) consider(post->u);
    if (found) top = static_cast<std::int64_t>(std::floor(-best));
    return found;
}

void Horizon::coverOver(std::int64_t left, std::int64_t right, std::int32_t base,
                        std::vector<std::vector<DevPoint>>& polygons) const {
    const Frac fl = whole(left), fr = whole(right);
    auto it = std::partition_point(m_pieces.begin(), m_pieces.end(),
                                   [&](const Piece& p) { return compare(p.r, fl) < 0; });
    auto post = std::partition_point(m_posts.begin(), m_posts.end(),
                                     [&](const Post& p) { return p.x < left; });
    const auto pointAt = [](const Line& line, long double x) {
        return DevPoint{clamp32(x), clamp32(-heightOn(line, x))};
    };
    std::ptrdiff_t open = -1;  // the polygon being built, or none
    long double openEnd = 0;   // where its outline has got to
    const auto close = [&] {
        if (open < 0) return;
        auto& polygon = polygons[static_cast<std::size_t>(open)];
        polygon.push_back({polygon.back().x, base});
        open = -1;
    };
    // Walls up to x (and at x when `inclusive`); `line` is the piece they stand in, if any.
    const auto walls = [&](long double x, bool inclusive, const Line* line) {
        for (; post != m_posts.end() && post->x <= right &&
               (post->x < x || (inclusive && static_cast<long double>(post->x) == x));
             ++post) {
            const auto px = static_cast<std::int32_t>(post->x);
            const std::int32_t py = clamp32(-static_cast<long double>(post->u));
            if (open >= 0 && static_cast<long double>(post->x) > openEnd) close();
            if (open < 0) {
                polygons.push_back({{px, base}, {px, py}});
                continue;
            }
            auto& polygon = polygons[static_cast<std::size_t>(open)];
            if (line != nullptr) {
                const DevPoint foot = pointAt(*line, static_cast<long double>(post->x));
                polygon.insert(polygon.end(), {foot, {px, py}, foot});
            } else {
                polygon.push_back({px, py});
            }
        }
    };
    for (; it != m_pieces.end() && compare(it->l, fr) <= 0; ++it) {
        const long double l = std::max(toLong(it->l), static_cast<long double>(left));
        const long double r = std::min(toLong(it->r), static_cast<long double>(right));
        walls(l, false, nullptr);
        if (open >= 0 && l > openEnd) close();
        const DevPoint first = pointAt(it->line, l);
        if (open < 0) {
            polygons.push_back({{first.x, base}});
            open = static_cast<std::ptrdiff_t>(polygons.size()) - 1;
        }
        openEnd = l;
        walls(l, true, nullptr);
        polygons[static_cast<std::size_t>(open)].push_back(first);
        openEnd = r;
        walls(r, false, &it->line);
        polygons[static_cast<std::size_t>(open)].push_back(pointAt(it->line, r));
    }
    if (open >= 0) walls(openEnd, true, nullptr);
    close();
    walls(static_cast<long double>(right) + 1, false, nullptr);
}

namespace {

// The directions from an anchor, as an arc narrower than a half turn between two boundary
// vectors (`low` turned counterclockwise to `high`), or every direction.
struct Cone {
    bool any = true;
    double lowX = 0, lowY = 0, highX = 0, highY = 0;
};

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Whether direction (x, y) lies in the arc from `low` to `high`; exact for an arc narrower
// than a half turn.
bool inArc(double lowX, double lowY, double highX, double highY, double x, double y) {
    return cross(lowX, lowY, x, y) >= 0 && cross(x, y, highX, highY) >= 0;
}

bool inCone(const Cone& c, double x, double y) {
    return c.any || inArc(c.lowX, c.lowY, c.highX, c.highY, x, y);
}

// Narrows `c` to the directions of the rays from the anchor that pass within the tolerance
// of a point at (dx, dy) from it, farther than the tolerance: false when nothing is left.
bool narrow(Cone& c, double dx, double dy, double limit, double tolerance) {
    // The boundaries are the point's direction turned either way by asin(tolerance / length),
    // here times the length, which leaves their directions as they are.
    const double along = std::sqrt(dx * dx + dy * dy - limit), across = tolerance;
    const double lowX = dx * along + dy * across, lowY = dy * along - dx * across;
    const double highX = dx * along - dy * across, highY = dy * along + dx * across;
    if (c.any) {
        c = {false, lowX, lowY, highX, highY};
        return true;
    }
    // Two arcs narrower than a half turn meet in one arc, bounded by a boundary of each
    // that lies in the other.
    Cone next{false, c.lowX, c.lowY, c.highX, c.highY};
    if (!inArc(lowX, lowY, highX, highY, c.lowX, c.lowY)) {
        if (!inArc(c.lowX, c.lowY, c.highX, c.highY, lowX, lowY)) return false;
        next.lowX = lowX;
        next.lowY = lowY;
    }
    if (!inArc(lowX, lowY, highX, highY, c.highX, c.highY)) {
        if (!inArc(c.lowX, c.lowY, c.highX, c.highY, highX, highY)) return false;
        next.highX = highX;
        next.highY = highY;
    }
    c = next;
    return true;
}

}  // namespace

void dropNearlyStraight(std::span<const DevPoint> points, std::vector<DevPoint>& out,
                        double tolerance) {
    out.clear();
    if (points.empty()) return;
    out.push_back(points[0]);
    const std::size_t n = points.size();
    const double limit = tolerance * tolerance;
    const auto nearSegment = [limit](DevPoint a, DevPoint c, DevPoint p) {
        const double dx = static_cast<double>(c.x) - a.x, dy = static_cast<double>(c.y) - a.y;
        const double px = static_cast<double>(p.x) - a.x, py = static_cast<double>(p.y) - a.y;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
        const double ex = px - t * dx, ey = py - t * dy;
        return ex * ex + ey * ey <= limit;
    };
    // Where the way ends short of a point it passes, each is measured against it: rare on a
    // curve that runs on in x, so a bounded number.
    constexpr std::size_t kMaxMeasured = 64;
    // How far past the last point that may end the way the search goes on: the cone narrows
    // on a curve that bends, so a point that ends it too far only arrives on a straight one,
    // where rounded points step off and on the way.
    constexpr std::size_t kMaxAhead = 256;
    std::size_t anchor = 0;
    while (anchor + 1 < n) {
        // From the last point kept, the way may end at point j when its direction lies in the
        // cone of the rays that pass near each point before j, and it reaches past the
        // farthest of them: then it passes near them all. The farthest point that may end it,
        // before the cone closes, is kept next.
        const DevPoint a = points[anchor];
        Cone cone;
        double farthest2 = 0;
        std::size_t end = anchor + 1;
        for (std::size_t j = anchor + 1; j < n && j <= end + kMaxAhead; ++j) {
            if (j > anchor + 1 && points[j] == points[j - 1]) {
                // The same point again ends the way as well as the one before it, and the
                // cone has been narrowed by it already.
                if (end == j - 1) end = j;
                continue;
            }
            const double cx = static_cast<double>(points[j].x) - a.x;
            const double cy = static_cast<double>(points[j].y) - a.y;
            const double c2 = cx * cx + cy * cy;
            bool ends = j == anchor + 1;
            if (!ends && c2 > 0 && c2 >= farthest2) {
                ends = inCone(cone, cx, cy);
            } else if (!ends && inCone(cone, cx, cy) && j - anchor <= kMaxMeasured) {
                ends = true;
                for (std::size_t k = anchor + 1; ends && k < j; ++k)
                    ends = nearSegment(a, points[j], points[k]);
            }
            if (ends) end = j;
            if (c2 > limit && !narrow(cone, cx, cy, limit, tolerance)) break;
            farthest2 = std::max(farthest2, c2);
        }
        out.push_back(points[end]);
        anchor = end;
    }
}

}  // namespace karvo::render
