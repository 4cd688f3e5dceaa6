// SPDX-License-Identifier: MIT
// Mesh lines with hidden-line removal by the painter's method.
#include "render/mesh.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/arithmetic.h"
#include "render/page_ink.h"
#include "render/visible_lines.h"
#include "render/worker_pool.h"
#include "surface/fast_paths.h"

namespace karvo::render {

namespace {

// What every line of one drawer call shares, worked out once for the call.
struct LineStyle {
    float fx = 1, fy = 1;  // device units per page millimetre
    float zscale = 1;
    float zmn = 0, zmx = 0;
    bool rising = true;     // heights measured up from ZMN (LDR > 0)
    std::int32_t base = 0;  // the device row of the baseline 200 mm below corner A
    int outline = 1;        // width of the hiding polygon's outline
    surface::Pen line;
};

LineStyle lineStyle(const MeshContext& ctx, float zscale) {
    const model::FormatData& f = ctx.format;
    const Target& t = ctx.target;
    LineStyle st;
    st.fx = t.factors.devPerMmX;
    st.fy = t.factors.devPerMmY;
    st.zscale = zscale;
    st.zmn = f.ZMN;
    st.zmx = f.ZMX;
    st.rising = f.LDR > 0;
    st.base = devRound((ctx.geometry.XEndY + 200.0f) * st.fy);
    st.outline = t.rules.hideOutline.width(f.LWD);
    st.line = surface::Pen{surface::kBlack, t.rules.meshLine.width(f.LWD)};
    return st;
}

#if defined(__SSE2__)
// pts[p] for p = first, first + 4, ... while four points remain up to `e`, as linePoints works
// them out one by one: the same single-precision operations in the same order, four at a time,
// and devRound's rounding. Returns the first point not worked out; `inRange` becomes false when
// a point's coordinate lies beyond 32 bits (or is not finite), which devRound throws for.
int fourPointsAtATime(const LineStyle& st, float sx0, float sy0, float dx, float dy,
                      const float* out, int first, int e, surface::DevPoint* pts, bool& inRange) {
    const __m128 vsx0 = _mm_set1_ps(sx0), vsy0 = _mm_set1_ps(sy0);
    const __m128 vdx = _mm_set1_ps(dx), vdy = _mm_set1_ps(dy);
    const __m128 vfx = _mm_set1_ps(st.fx), vfy = _mm_set1_ps(st.fy);
    const __m128 vzscale = _mm_set1_ps(st.zscale);
    const __m128 vzmn = _mm_set1_ps(st.zmn), vzmx = _mm_set1_ps(st.zmx);
    const __m128d rounder = _mm_set1_pd(6755399441055744.0);  // 1.5 * 2^52, as devRound
    const __m128d lowest = _mm_set1_pd(-2147483648.0), highest = _mm_set1_pd(2147483647.0);
    __m128d fits = _mm_castsi128_pd(_mm_set1_epi32(-1));
    // Rounded as devRound rounds: beyond 2^51 the sum is no integer, but lies beyond 32 bits
    // as devRound's own value would.
    const auto round = [&](__m128 v) {
        const __m128d low = _mm_sub_pd(_mm_add_pd(_mm_cvtps_pd(v), rounder), rounder);
        const __m128d high =
            _mm_sub_pd(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), rounder), rounder);
        fits = _mm_and_pd(fits, _mm_and_pd(_mm_cmpge_pd(low, lowest), _mm_cmple_pd(low, highest)));
        fits =
            _mm_and_pd(fits, _mm_and_pd(_mm_cmpge_pd(high, lowest), _mm_cmple_pd(high, highest)));
        return _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
    };
    int p = first;
    __m128i index = _mm_setr_epi32(p - 1, p, p + 1, p + 2);
    const __m128i four = _mm_set1_epi32(4);
    for (; p + 3 <= e; p += 4) {
        const __m128 k = _mm_cvtepi32_ps(index);
        index = _mm_add_epi32(index, four);
        const __m128 px = _mm_add_ps(vsx0, _mm_mul_ps(k, vdx));
        const __m128 py = _mm_add_ps(vsy0, _mm_mul_ps(k, vdy));
        const __m128 o = _mm_loadu_ps(out + p);
        const __m128 h = st.rising ? _mm_sub_ps(o, vzmn) : _mm_sub_ps(vzmx, o);
        const __m128i x = round(_mm_mul_ps(px, vfx));
        const __m128i y = round(_mm_mul_ps(_mm_sub_ps(py, _mm_mul_ps(h, vzscale)), vfy));
        static_assert(sizeof(surface::DevPoint) == 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pts + p), _mm_unpacklo_epi32(x, y));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pts + p + 2), _mm_unpackhi_epi32(x, y));
    }
    inRange = _mm_movemask_pd(fits) == 3;
    return p;
}
#endif

// Resamples the line whose samples are in SplVal of `s` into pts[1..E], from start S by step
// delta, with the two closing points on the baseline; returns E.
int linePoints(SplineScratch& s, const LineStyle& st, std::int16_t dir, float sx0, float sy0,
               float dx, float dy, surface::DevPoint* pts) {
    Spln(s, dir);
    const int n = dir == 1 ? s.xn() : s.yn();
    const int e = splineLength(n, s.ipl());
    const float* out = s.out();
    int p = 1;
#if defined(__SSE2__)
    if (surface::fastPathsOn()) {
        bool inRange = true;
        p = fourPointsAtATime(st, sx0, sy0, dx, dy, out, p, e, pts, inRange);
        // The points are the line's alone until it is drawn: a fault may be told after them all.
        if (!inRange) throw DrawFault("coordinate out of range");
    }
#endif
    for (; p <= e; ++p) {
        const float px = sx0 + static_cast<float>(p - 1) * dx;
        const float py = sy0 + static_cast<float>(p - 1) * dy;
        const float h = st.rising ? out[p] - st.zmn : st.zmx - out[p];
        pts[p] = {devRound(px * st.fx), devRound((py - h * st.zscale) * st.fy)};
    }
    const float px = e >= 1 ? sx0 + static_cast<float>(e - 1) * dx : sx0;
    pts[0] = {pts[1].x, st.base};
    pts[e + 1] = {devRound(px * st.fx), st.base};
    return e;
}

// The screen hides in the colour its picture has now, read before every line.
surface::Rgb hidingColor(const Target& t, surface::DrawSurface& surface) {
    return t.rules.hideInBackground ? surface.backgroundColor() : surface::kWhite;
}

// A mesh line of one family, from its place in the other direction: its first point lies at
// `base` + r · `span` (r from 0 at the first line to 1 at the last, of `lines` lines), and each
// of its samples, (IPL + 1) steps per grid interval of `samples` values, moves it by `across`
// over the steps. The X lines start on the far side and run towards the origin's; the Y lines
// start on the origin's side and run away from it. Both are worked out in the same
// single-precision operations.
struct LineFamily {
    int samples = 0, lines = 0;
    float baseX = 0, baseY = 0, spanX = 0, spanY = 0, acrossX = 0, acrossY = 0;
};

LineFamily xFamily(const MeshContext& ctx) {
    const auto& g = ctx.geometry;
    // -(a - b) is exact: the same numbers as base − r · (a − b) and −(a − b) / steps.
    return {ctx.grid.XN,
            ctx.grid.YN,
            g.FarX,
            g.FarY,
            -(g.FarX - g.XEndX),
            -(g.FarY - g.XEndY),
            -(g.XEndX - g.OrgX),
            -(g.XEndY - g.OrgY)};
}

LineFamily yFamily(const MeshContext& ctx) {
    const auto& g = ctx.geometry;
    return {ctx.grid.YN,      ctx.grid.XN,      g.OrgX,           g.OrgY,
            g.XEndX - g.OrgX, g.XEndY - g.OrgY, g.FarX - g.XEndX, g.FarY - g.XEndY};
}

// Line `index` (1-based) of `family`, whose samples are already in SplVal of `s`: its points
// into pts[0..E+1]; returns E.
int familyLinePoints(const LineFamily& family, SplineScratch& s, const LineStyle& st, int index,
                     std::int16_t dir, surface::DevPoint* pts) {
    const auto steps = static_cast<float>(mul16(family.samples - 1, s.ipl() + 1));
    const float dx = family.acrossX / steps;
    const float dy = family.acrossY / steps;
    const float r = static_cast<float>(index - 1) / static_cast<float>(family.lines - 1);
    return linePoints(s, st, dir, family.baseX + r * family.spanX, family.baseY + r * family.spanY,
                      dx, dy, pts);
}

// X line j: the samples of grid row YN + 1 - j, from ix = XN down.
int xLinePoints(const MeshContext& ctx, SplineScratch& s, const LineStyle& st, int j,
                std::int16_t dir, surface::DevPoint* pts) {
    const auto& grid = ctx.grid;
    const int iy = grid.YN + 1 - j;
    for (int i = 1; i <= grid.XN; ++i) s.val(i, 0) = grid.z(grid.XN + 1 - i, iy);
    return familyLinePoints(xFamily(ctx), s, st, j, dir, pts);
}

// Y line ix: the samples of grid column ix, from iy = 1 up.
int yLinePoints(const MeshContext& ctx, SplineScratch& s, const LineStyle& st, int ix,
                std::int16_t dir, surface::DevPoint* pts) {
    const auto& grid = ctx.grid;
    for (int i = 1; i <= grid.YN; ++i) s.val(i, 0) = grid.z(ix, i);
    return familyLinePoints(yFamily(ctx), s, st, ix, dir, pts);
}

// The spline's working space of pool thread `thread`: the graph's own on the drawing thread
// (0), one of the same size made at its first use on a worker.
SplineScratch& threadScratch(MeshContext& ctx,
                             std::vector<std::unique_ptr<SplineScratch>>& scratches,
                             unsigned thread) {
    if (thread == 0) return ctx.scratch;
    std::unique_ptr<SplineScratch>& own = scratches[thread];
    if (!own) {
        // Kept only once sized: a sizing that runs out of memory fails this line, and the
        // thread's next line tries again instead of working in a scratch of no size.
        auto made = std::make_unique<SplineScratch>();
        made->size(ctx.scratch.xn(), ctx.scratch.yn(), ctx.scratch.ipl());
        own = std::move(made);
    }
    return *own;
}

// One line worked out ahead of its drawing: its points (PolyPts(0..E+1)) and what the page
// and the mirror plan for it.
struct MadeLine {
    std::vector<surface::DevPoint> points;
    int e = 0;
    bool planned = false;  // the plans are this line's
    std::unique_ptr<surface::LinePlan> plans[2];
};

// One more line of the mesh drawn: told to whoever follows the run.
void lineDrawn(MeshContext& ctx) {
    if (ctx.lineProgress == nullptr) return;
    ++ctx.linesDone;
    (*ctx.lineProgress)(ctx.linesDone, ctx.linesTotal);
}

// A line planned ahead is one this many lines or more before the drawing reaches it.
constexpr std::size_t kPlanAhead = 4;

// The mesh points a worker of the drawing is taken on for (docs/benchmarks.md: the page of
// six 200 x 200 grids at IPL 3, some 160 000 points a graph, took 7 % less processor time and
// 8 % more wall time with one worker than with three).
constexpr std::size_t kPointsPerWorker = 800'000;

// Lines first..last of one family, each worked out on any thread (its spline, its points,
// the surfaces' plans) and hidden and drawn on this one, in their order.
void drawLines(MeshContext& ctx, const LineStyle& st, bool xLines, int first, int last,
               std::int16_t dir) {
    const Target& t = ctx.target;
    WorkerPool& pool = ctx.workers != nullptr ? *ctx.workers : WorkerPool::shared();
    surface::DrawSurface* const surfaces[2] = {&t.page, t.meshMirror};
    const int n = dir == 1 ? ctx.scratch.xn() : ctx.scratch.yn();
    const auto size = static_cast<std::size_t>(splineLength(n, ctx.scratch.ipl())) + 2;
    const std::size_t count = static_cast<std::size_t>(last) - static_cast<std::size_t>(first) + 1;
    // Lines ahead per thread keep every thread busy while the lines are drawn: enough that
    // the drawing does not run out of lines while a worker that went to sleep for want of a
    // slot wakes up again (that takes a while on a virtual machine).
    std::vector<MadeLine> lines(
        std::min<std::size_t>(count, std::size_t{8} * (pool.workers() + 1)));
    std::vector<std::unique_ptr<SplineScratch>> scratches(pool.workers() + 1);
    const auto make = [&](std::size_t item, std::size_t slot, unsigned thread) {
        SplineScratch& s = threadScratch(ctx, scratches, thread);
        MadeLine& line = lines[slot];
        line.points.resize(size);
        const int index = first + static_cast<int>(item);
        line.e = xLines ? xLinePoints(ctx, s, st, index, dir, line.points.data())
                        : yLinePoints(ctx, s, st, index, dir, line.points.data());
        const std::span<const surface::DevPoint> polygon(line.points.data(),
                                                         static_cast<std::size_t>(line.e) + 2);
        // A plan made on the drawing thread would only add to its work: a line it makes itself
        // is drawn straight. A worker plans ahead what the drawing would else work out, but
        // only for a line the drawing is not about to want: planning costs more than the
        // straight drawing saves, and a drawing that would wait for the plan has time to spare.
        line.planned = thread != 0 && item >= pool.used() + kPlanAhead;
        for (std::size_t k = 0; k < 2 && line.planned; ++k)
            if (surfaces[k] != nullptr)
                surfaces[k]->planHidingLine(polygon, st.outline,
                                            polygon.subspan(1, polygon.size() - 2), st.line,
                                            line.plans[k]);
    };
    const auto use = [&](std::size_t, std::size_t slot) {
        const MadeLine& line = lines[slot];
        const std::span<const surface::DevPoint> polygon(line.points.data(),
                                                         static_cast<std::size_t>(line.e) + 2);
        const auto curve = polygon.subspan(1, polygon.size() - 2);
        // Hides what lies below the line, then draws it.
        for (std::size_t k = 0; k < 2; ++k) {
            surface::DrawSurface* surface = surfaces[k];
            if (surface == nullptr) continue;
            surface->hidingLine(polygon, hidingColor(t, *surface), st.outline, curve, st.line,
                                line.planned ? line.plans[k].get() : nullptr);
        }
        lineDrawn(ctx);
    };
    // A worker for every kPointsPerWorker points of the run, at least one: each costs its
    // wake-ups, its memory and the lines it plans, which a small mesh does not repay.
    const std::size_t points = count * size;
    const auto workers = static_cast<unsigned>(
        std::clamp<std::size_t>(points / kPointsPerWorker, 1, std::max(1u, pool.workers())));
    pool.ordered(count, lines.size(), make, use, workers);
}

// One call of the drawing order: lines first..last of one family.
struct LineCall {
    bool xLines;
    int first, last;
};

// The three calls of the drawing order for LDR (none for another value).
int drawingOrder(const MeshContext& ctx, LineCall (&calls)[3]) {
    const int xn = ctx.grid.XN, yn = ctx.grid.YN;
    switch (ctx.format.LDR) {
        case 1:
        case -1:
            calls[0] = {false, 1, 1};
            calls[1] = {true, 1, yn};
            calls[2] = {false, xn, xn};
            return 3;
        case 2:
        case -2:
            calls[0] = {true, 1, 1};
            calls[1] = {false, 1, xn};
            calls[2] = {true, yn, yn};
            return 3;
        default:
            return 0;
    }
}

// How finely the visible lines keep to the curves, in device units: a point may be left out
// when it lies within `tolerance` of the straight way between its neighbours, and a run that
// fits in a square of that side is left out too: a speck where nearly equal curves cross
// back and forth, which ends on the ink of the curve in front at both ends. The tolerance is
// 1/600 inch on the paper (a pixel of a 600 dpi printer, 2.4 twips), and never less than a
// quarter unit: finer than a picture of the page at 200 dpi shows, and coarse enough that the
// rounded points of a fine mesh, one or more to a device unit, thin out.
//
// A curve is drawn also where it lies less than the tolerance, in whole units, below the
// curves in front: it is drawn that near their ink. Where a fine mesh's curves lie less than
// a unit apart, rounding and thinning would else cut each into many short pieces that peek
// out of the curve in front and back in.
//
// The outline drawn round a hiding polygon's sides rubs out what lies beside them, at least
// as wide as the tolerance shows: the horizon covers that band too.
struct Fineness {
    double tolerance = 0.25;
    int outline = 1;

    [[nodiscard]] std::int64_t reach() const {
        return static_cast<std::int64_t>(std::floor(tolerance));
    }
    [[nodiscard]] std::int32_t band() const {
        return static_cast<std::int32_t>(std::floor(std::max(outline / 2.0, tolerance)));
    }

    [[nodiscard]] bool speck(std::span<const surface::DevPoint> run) const {
        std::int64_t left = run[0].x, right = left, top = run[0].y, bottom = top;
        for (const surface::DevPoint& p : run) {
            left = std::min<std::int64_t>(left, p.x);
            right = std::max<std::int64_t>(right, p.x);
            top = std::min<std::int64_t>(top, p.y);
            bottom = std::max<std::int64_t>(bottom, p.y);
        }
        return static_cast<double>(right - left) <= tolerance &&
               static_cast<double>(bottom - top) <= tolerance;
    }
};

Fineness finenessOf(const LineStyle& st) {
    constexpr double kMmPerInch = 25.4;
    Fineness f;
    f.outline = st.outline;
    // In 1/64 units, so that a printer of 600 dpi gets a whole pixel, not a float short of it.
    const double units = std::min(st.fx, st.fy) * kMmPerInch / 600.0;
    f.tolerance = std::max(0.25, std::round(units * 64) / 64);
    return f;
}

// The visible runs of the whole mesh, front to back: false when the mesh cannot be drawn so
// (a curve whose x turns back, or one that reaches the baseline, where its polygon no longer
// lies below it), and the painted drawing must serve.
bool visibleRuns(MeshContext& ctx, const LineStyle& st, Horizon& horizon, RunList& runs) {
    const Fineness fine = finenessOf(st);
    LineCall calls[3];
    const int count = drawingOrder(ctx, calls);
    // The lines front to back: the calls and the lines of each in reverse.
    struct Item {
        bool xLines;
        int line;
    };
    std::vector<Item> items;
    for (int c = count - 1; c >= 0; --c)
        for (int line = calls[c].last; line >= calls[c].first; --line)
            items.push_back({calls[c].xLines, line});
    if (items.empty()) return true;
    ctx.linesDone = 0;
    ctx.linesTotal = static_cast<int>(items.size());

    // Each line's points and their thinning are worked out on any thread; the horizon takes
    // them on this one, in their order.
    struct ThinLine {
        std::vector<surface::DevPoint> points;
        std::vector<surface::DevPoint> compact;
        bool reachesBase = false;
    };
    struct PaintInstead {};
    WorkerPool& pool = ctx.workers != nullptr ? *ctx.workers : WorkerPool::shared();
    const int longest = std::max(splineLength(ctx.scratch.xn(), ctx.scratch.ipl()),
                                 splineLength(ctx.scratch.yn(), ctx.scratch.ipl()));
    std::vector<ThinLine> lines(
        std::min<std::size_t>(items.size(), std::size_t{4} * (pool.workers() + 1)));
    std::vector<std::unique_ptr<SplineScratch>> scratches(pool.workers() + 1);
    const auto make = [&](std::size_t item, std::size_t slot, unsigned thread) {
        SplineScratch& s = threadScratch(ctx, scratches, thread);
        ThinLine& line = lines[slot];
        line.points.resize(static_cast<std::size_t>(longest) + 2);
        const Item& it = items[item];
        const int e = it.xLines ? xLinePoints(ctx, s, st, it.line, 1, line.points.data())
                                : yLinePoints(ctx, s, st, it.line, 2, line.points.data());
        const std::span<const surface::DevPoint> curve(line.points.data() + 1,
                                                       static_cast<std::size_t>(e));
        line.reachesBase = std::any_of(curve.begin(), curve.end(),
                                       [&](surface::DevPoint p) { return p.y >= st.base; });
        // The points near the way between their neighbours change nothing seen; a fine mesh
        // has many on every device unit.
        if (!line.reachesBase) dropNearlyStraight(curve, line.compact, fine.tolerance);
    };
    RunList curveRuns;
    const auto use = [&](std::size_t, std::size_t slot) {
        const ThinLine& line = lines[slot];
        curveRuns.clear();
        if (line.reachesBase || !horizon.add(line.compact, curveRuns, fine.band()))
            throw PaintInstead{};
        for (std::size_t r = 0; r < curveRuns.size(); ++r) {
            const auto run = curveRuns.run(r);
            if (fine.speck(run)) continue;
            runs.starts.push_back(runs.points.size());
            runs.points.insert(runs.points.end(), run.begin(), run.end());
        }
        lineDrawn(ctx);
    };
    try {
        pool.ordered(items.size(), lines.size(), make, use);
    } catch (const PaintInstead&) {
        return false;
    }
    return true;
}

// White where the mesh's hiding polygons would have covered earlier drawing on the page.
void coverEarlierInk(MeshContext& ctx, const LineStyle& st, const Horizon& horizon) {
    const Target& t = ctx.target;
    if (t.ink == nullptr || horizon.empty()) return;
    std::int64_t top = 0, left = 0, right = 0;
    if (!horizon.extent(left, right) || !horizon.topOver(left, right, top)) return;
    // The hiding polygons' outlines reach half their width beyond the region.
    const std::int64_t margin = st.outline / 2 + 1;
    std::vector<std::pair<std::int64_t, std::int64_t>> columns;
    for (const InkBox& box : t.ink->boxes()) {
        if (box.bottom + margin < top || box.top - margin > st.base) continue;
        if (box.right + margin < left || box.left - margin > right) continue;
        std::int64_t boxTop = 0;
        if (!horizon.topOver(box.left - margin, box.right + margin, boxTop)) continue;
        if (boxTop > box.bottom + margin) continue;
        columns.emplace_back(box.left - margin, box.right + margin);
    }
    if (columns.empty()) return;
    std::sort(columns.begin(), columns.end());
    std::vector<std::vector<surface::DevPoint>> polygons;
    std::pair<std::int64_t, std::int64_t> span = columns[0];
    const auto cover = [&] { horizon.coverOver(span.first, span.second, st.base, polygons); };
    for (const auto& c : columns) {
        if (c.first > span.second + 1) {
            cover();
            span = c;
        } else {
            span.second = std::max(span.second, c.second);
        }
    }
    cover();
    for (surface::DrawSurface* surface : {&t.page, t.meshMirror}) {
        if (!surface) continue;
        for (const auto& polygon : polygons)
            surface->fillPolygon(polygon, hidingColor(t, *surface), st.outline);
    }
}

// The mesh with its visible lines only; false, with nothing drawn, when it must be painted.
bool drawVisible(MeshContext& ctx, float zscale) {
    const LineStyle st = lineStyle(ctx, zscale);
    Horizon horizon(finenessOf(st).reach());
    RunList runs;
    try {
        if (!visibleRuns(ctx, st, horizon, runs)) return false;
    } catch (const DrawFault&) {
        // The painted drawing draws up to the faulty line and stops there.
        return false;
    }
    coverEarlierInk(ctx, st, horizon);
    const Target& t = ctx.target;
    for (surface::DrawSurface* surface : {&t.page, t.meshMirror}) {
        if (!surface) continue;
        for (std::size_t r = 0; r < runs.size(); ++r) surface->polyline(runs.run(r), st.line);
    }
    return true;
}

}  // namespace

void XLinDrw(MeshContext& ctx, float zscale, std::int16_t first, std::int16_t last,
             std::int16_t dir) {
    (void)mul16(ctx.grid.XN - 1, ctx.scratch.ipl() + 1);
    if (first > last) return;
    drawLines(ctx, lineStyle(ctx, zscale), true, first, last, dir);
}

void YLinDrw(MeshContext& ctx, float zscale, std::int16_t first, std::int16_t last,
             std::int16_t dir) {
    (void)mul16(ctx.grid.YN - 1, ctx.scratch.ipl() + 1);
    if (first > last) return;
    drawLines(ctx, lineStyle(ctx, zscale), false, first, last, dir);
}

void LinDrw(MeshContext& ctx) {
    model::FormatData& f = ctx.format;
    if (f.ZMN == f.ZMX) {
        f.ZMX = ctx.grid.ZDataMax;
        f.ZMN = ctx.grid.ZDataMin;
    }
    const float zscale = f.Lz / (f.ZMX - f.ZMN);
    if (ctx.target.lines == LineMode::Visible && drawVisible(ctx, zscale)) return;
    // Painted, or visible lines that must be painted after all: told again from the first line.
    LineCall calls[3];
    const int count = drawingOrder(ctx, calls);
    ctx.linesDone = 0;
    ctx.linesTotal = 0;
    for (int c = 0; c < count; ++c)
        ctx.linesTotal += std::max(0, calls[c].last - calls[c].first + 1);
    const std::int16_t xn = ctx.grid.XN, yn = ctx.grid.YN;
    switch (f.LDR) {
        case 1:
        case -1:
            YLinDrw(ctx, zscale, 1, 1, 2);
            XLinDrw(ctx, zscale, 1, yn, 1);
            YLinDrw(ctx, zscale, xn, xn, 2);
            break;
        case 2:
        case -2:
            XLinDrw(ctx, zscale, 1, 1, 1);
            YLinDrw(ctx, zscale, 1, xn, 2);
            XLinDrw(ctx, zscale, yn, yn, 1);
            break;
        default:
            break;
    }
}

}  // namespace karvo::render
