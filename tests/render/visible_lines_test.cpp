// SPDX-License-Identifier: MIT
// The floating horizon: exact visible runs of small hand-worked curves, front to back.
#include "render/visible_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace karvo::render {
namespace {

using surface::DevPoint;
using Points = std::vector<DevPoint>;
using Runs = std::vector<Points>;

Runs add(Horizon& h, const Points& curve) {
    RunList list;
    EXPECT_TRUE(h.add(curve, list));
    Runs out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto run = list.run(i);
        out.emplace_back(run.begin(), run.end());
    }
    return out;
}

// Device y grows downwards: a smaller y is higher on the page.
struct Case {
    const char* name;
    std::vector<Points> front;  // added first, nearest first
    Points curve;               // the curve whose runs are checked
    Runs runs;
};

TEST(Horizon, RunsOfCurvesBehindOthers) {
    const Case cases[] = {
        {"alone, all seen", {}, {{0, 5}, {4, 1}, {9, 7}}, {{{0, 5}, {4, 1}, {9, 7}}}},
        {"crossing at a vertex of the grid",
         {{{0, 10}, {10, 10}}},
         {{0, 5}, {10, 15}},
         {{{0, 5}, {5, 10}}}},
        {"the same crossing, the curve running right to left",
         {{{0, 10}, {10, 10}}},
         {{10, 15}, {0, 5}},
         {{{5, 10}, {0, 5}}}},
        {"crossing between device units, the end rounded",
         {{{0, 0}, {3, 3}}},
         {{0, 2}, {3, 0}},
         {{{1, 1}, {3, 0}}}},
        {"crossing on a half, rounded to even",
         {{{0, 0}, {10, 10}}},
         {{0, 5}, {10, -5}},
         {{{2, 2}, {10, -5}}}},
        {"wholly below: hidden", {{{0, 0}, {10, 0}}}, {{0, 3}, {5, 1}, {10, 4}}, {}},
        {"touching from below at one point: hidden",
         {{{0, 0}, {5, 10}, {10, 0}}},
         {{0, 10}, {10, 10}},
         {}},
        {"touching from above at one point: one run",
         {{{0, 10}, {5, 0}, {10, 10}}},
         {{0, 0}, {10, 0}},
         {{{0, 0}, {10, 0}}}},
        {"coincident: hidden", {{{0, 4}, {6, 8}, {10, 2}}}, {{0, 4}, {6, 8}, {10, 2}}, {}},
        {"coincident on the left, above on the right",
         {{{0, 10}, {10, 10}}},
         {{0, 10}, {5, 10}, {10, 5}},
         {{{5, 10}, {10, 5}}}},
        {"beyond the curves in front on both sides",
         {{{4, 10}, {6, 10}}},
         {{0, 20}, {10, 20}},
         {{{0, 20}, {4, 20}}, {{6, 20}, {10, 20}}}},
        {"in a gap between two curves in front",
         {{{0, 0}, {3, 0}}, {{7, 0}, {10, 0}}},
         {{0, 5}, {10, 5}},
         {{{3, 5}, {7, 5}}}},
        {"a spike through the curve in front",
         {{{0, 10}, {10, 10}}},
         {{0, 20}, {4, 20}, {5, 0}, {6, 20}, {10, 20}},
         {{{4, 10}, {5, 0}, {6, 10}}}},
        {"passing under a wall in front, split only at a point",
         {{{0, 10}, {5, 10}, {5, 2}, {10, 2}}},
         {{0, 6}, {10, 6}},
         {{{0, 6}, {5, 6}}}},
        {"a wall rising out from behind",
         {{{0, 10}, {10, 10}}},
         {{0, 12}, {5, 12}, {5, 4}, {10, 4}},
         {{{5, 10}, {5, 4}, {10, 4}}}},
        {"a wall falling behind",
         {{{0, 10}, {10, 10}}},
         {{0, 4}, {5, 4}, {5, 12}, {10, 12}},
         {{{0, 4}, {5, 4}, {5, 10}}}},
        {"a wall above a wall at the same column",
         {{{5, 0}, {5, 10}}},
         {{5, -5}, {5, 5}},
         {{{5, -5}, {5, 0}}}},
        {"a wall under a wall at the same column: hidden",
         {{{5, 0}, {5, 10}}},
         {{5, 2}, {5, 8}},
         {}},
        {"a sloping curve through a lone wall's column: one run",
         {{{5, 0}, {5, 10}}},
         {{0, 5}, {10, 5}},
         {{{0, 5}, {10, 5}}}},
        {"through the breakpoint of two curves in front, touching it",
         {{{0, 0}, {3, 3}}, {{0, 2}, {3, 0}}},
         {{-2, 2}, {6, 0}},
         {{{-2, 2}, {0, 2}}, {{3, 1}, {6, 0}}}},
        {"far apart crossing, exact at 32 bits",
         {{{0, 0}, {2000000000, 2}}},
         {{0, -1}, {2000000000, 3}},
         {{{0, -1}, {1000000000, 1}}}},
        {"through a breakpoint that a float cannot tell apart",
         {{{0, 0}, {2000000000, 1}}, {{0, 1}, {2000000000, 0}}},
         {{999999998, 1}, {1000000002, 0}},
         {{{1000000000, 0}, {1000000002, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Horizon h;
        for (const Points& f : c.front) add(h, f);
        EXPECT_EQ(add(h, c.curve), c.runs);
    }
}

TEST(Horizon, CurvesBehindSeeTheOutlineOfAllInFront) {
    Horizon h;
    EXPECT_TRUE(h.empty());
    EXPECT_EQ(add(h, {{0, 10}, {10, 10}}), (Runs{{{0, 10}, {10, 10}}}));
    EXPECT_FALSE(h.empty());
    // Raises the outline over x = 2..8 to a peak at 5.
    EXPECT_EQ(add(h, {{2, 10}, {5, 4}, {8, 10}}), (Runs{{{2, 10}, {5, 4}, {8, 10}}}));
    // Seen only where it clears the peak's flanks, which pass y = 6 at x = 4 and 6.
    EXPECT_EQ(add(h, {{0, 6}, {10, 6}}), (Runs{{{0, 6}, {4, 6}}, {{6, 6}, {10, 6}}}));
    std::int64_t top = 0;
    ASSERT_TRUE(h.topOver(0, 10, top));
    EXPECT_EQ(top, 4);
    ASSERT_TRUE(h.topOver(9, 12, top));
    EXPECT_EQ(top, 6);
    EXPECT_FALSE(h.topOver(11, 20, top));
}

// A horizon with a reach sees a curve also where it lies that near below the outline, which
// stays the outline of all curves in front; a band beside each end of a curve covers at the
// end's height, as the outline round a hiding polygon's sides rubs out.
TEST(Horizon, AReachSeesJustBelowAndABandCoversBesideTheEnds) {
    struct Near {
        const char* name;
        std::int64_t reach;
        std::int32_t band;
        std::vector<Points> front;
        Points curve;
        Runs runs;
    };
    const Points front{{0, 10}, {10, 10}};
    const Points end{{10, 10}, {20, 10}};
    const Near cases[] = {
        {"a unit below, within the reach: seen",
         2,
         0,
         {front},
         {{0, 11}, {10, 11}},
         {{{0, 11}, {10, 11}}}},
        {"as far below as the reach: hidden", 2, 0, {front}, {{0, 12}, {10, 12}}, {}},
        {"a crossing seen down to the reach",
         2,
         0,
         {front},
         {{0, 8}, {10, 16}},
         {{{0, 8}, {5, 12}}}},
        {"the same without a reach", 0, 0, {front}, {{0, 8}, {10, 16}}, {{{0, 8}, {2, 10}}}},
        {"a curve seen below the one in front does not lower the outline",
         2,
         0,
         {front, {{0, 11}, {10, 11}}},
         {{0, 12}, {10, 12}},
         {}},
        {"a wall seen down to the reach", 2, 0, {front}, {{5, 11}, {5, 30}}, {{{5, 11}, {5, 12}}}},
        {"the band is not seen", 0, 2, {}, end, {end}},
        {"a wall within the band, below the end: hidden", 0, 2, {end}, {{8, 12}, {8, 30}}, {}},
        {"a wall beyond the band: seen", 0, 2, {end}, {{7, 12}, {7, 30}}, {{{7, 12}, {7, 30}}}},
        {"a wall above the end's height: seen", 0, 2, {end}, {{8, 5}, {8, 9}}, {{{8, 5}, {8, 9}}}},
        {"a curve running into the band", 0, 2, {end}, {{0, 11}, {9, 11}}, {{{0, 11}, {8, 11}}}},
        {"a curve right to left has its bands at both ends",
         0,
         2,
         {{{20, 10}, {10, 14}}},
         {{21, 11}, {21, 30}},
         {}},
        {"and at its other end", 0, 2, {{{20, 10}, {10, 14}}}, {{9, 15}, {9, 20}}, {}},
    };
    for (const Near& c : cases) {
        SCOPED_TRACE(c.name);
        Horizon h(c.reach);
        RunList list;
        for (const Points& f : c.front) ASSERT_TRUE(h.add(f, list, c.band));
        list.clear();
        ASSERT_TRUE(h.add(c.curve, list, c.band));
        Runs runs;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto run = list.run(i);
            runs.emplace_back(run.begin(), run.end());
        }
        EXPECT_EQ(runs, c.runs);
    }
}

TEST(Horizon, CurveWhoseXTurnsBackIsRefused) {
    Horizon h;
    RunList runs;
    EXPECT_FALSE(h.add(std::vector<DevPoint>{{0, 0}, {5, 1}, {3, 2}}, runs));
    EXPECT_EQ(runs.size(), 0u);
    EXPECT_TRUE(h.empty());
}

TEST(Horizon, RepeatedPointsAndSinglePoints) {
    Horizon h;
    // Repeats change nothing; a curve of one point is seen as a dot.
    EXPECT_EQ(add(h, {{0, 5}, {0, 5}, {4, 5}, {4, 5}}), (Runs{{{0, 5}, {4, 5}}}));
    EXPECT_EQ(add(h, {{2, 1}, {2, 1}}), (Runs{{{2, 1}, {2, 1}}}));
    EXPECT_EQ(add(h, {{2, 3}}), (Runs{}));
    EXPECT_EQ(add(h, {{2, 0}}), (Runs{{{2, 0}, {2, 0}}}));
}

TEST(Horizon, CoverFollowsTheOutlineDownToTheBase) {
    Horizon h;
    add(h, {{0, 10}, {5, 4}, {10, 10}});
    add(h, {{20, 8}, {30, 8}});
    add(h, {{40, 2}, {40, 9}});
    std::vector<std::vector<DevPoint>> cover;
    h.coverOver(0, 50, 100, cover);
    const std::vector<std::vector<DevPoint>> expected = {
        {{0, 100}, {0, 10}, {5, 4}, {5, 4}, {10, 10}, {10, 100}},
        {{20, 100}, {20, 8}, {30, 8}, {30, 100}},
        {{40, 100}, {40, 2}},
    };
    EXPECT_EQ(cover, expected);
    cover.clear();
    h.coverOver(22, 24, 100, cover);
    EXPECT_EQ(cover,
              (std::vector<std::vector<DevPoint>>{{{22, 100}, {22, 8}, {24, 8}, {24, 100}}}));

    // A wall standing in a stretch rises out of the cover's outline and back.
    Horizon walled;
    add(walled, {{0, 10}, {10, 10}});
    add(walled, {{5, 20}, {5, 2}});
    add(walled, {{8, 30}, {8, 3}});
    cover.clear();
    walled.coverOver(0, 10, 100, cover);
    EXPECT_EQ(cover, (std::vector<std::vector<DevPoint>>{{{0, 100},
                                                          {0, 10},
                                                          {5, 10},
                                                          {5, 2},
                                                          {5, 10},
                                                          {8, 10},
                                                          {8, 3},
                                                          {8, 10},
                                                          {10, 10},
                                                          {10, 100}}}));

    // A stretch that begins with a wall after a gap.
    Horizon gap;
    add(gap, {{0, 10}, {3, 10}});
    add(gap, {{6, 5}, {6, 9}, {9, 9}});
    cover.clear();
    gap.coverOver(0, 10, 100, cover);
    EXPECT_EQ(cover,
              (std::vector<std::vector<DevPoint>>{{{0, 100}, {0, 10}, {3, 10}, {3, 100}},
                                                  {{6, 100}, {6, 5}, {6, 9}, {9, 9}, {9, 100}}}));
}

TEST(DropNearlyStraight, KeepsWhatBendsByMoreThanAQuarterUnit) {
    struct Straight {
        const char* name;
        Points in, out;
    };
    const Straight cases[] = {
        {"on the way", {{0, 0}, {1, 0}, {2, 0}, {3, 1}}, {{0, 0}, {2, 0}, {3, 1}}},
        {"a turn back is kept", {{0, 0}, {5, 0}, {2, 0}}, {{0, 0}, {5, 0}, {2, 0}}},
        {"a gentle slope of many steps",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 2}},
         {{0, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 2}}},
        {"two points", {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
    };
    for (const Straight& c : cases) {
        SCOPED_TRACE(c.name);
        Points out;
        dropNearlyStraight(c.in, out);
        EXPECT_EQ(out, c.out);
    }
}

// Rounded points of a long straight line, as a fine mesh gives them, one or more to a device
// unit: however many, only the ends are needed.
TEST(DropNearlyStraight, ALongStraightLineOfRoundedPointsKeepsOnlyItsEnds) {
    struct Line {
        const char* name;
        int count;
        int rise, run;  // the line's slope
        int step;       // device units between samples, over `per`
        int per;
    };
    const Line cases[] = {
        {"gentle, two samples to a unit", 4001, 3, 8, 1, 2},
        {"steep, a sample to a unit", 3001, 8, 3, 1, 1},
        {"flat, four samples to a unit", 8001, 0, 1, 1, 4},
    };
    for (const Line& c : cases) {
        SCOPED_TRACE(c.name);
        Points in;
        for (int i = 0; i < c.count; ++i) {
            const double x = static_cast<double>(i) * c.step / c.per;
            in.push_back({static_cast<int>(std::lround(x)),
                          static_cast<int>(std::lround(x * c.rise / c.run))});
        }
        Points out;
        // Rounding moves each point, the ends too, by less than 3/4 unit across the line.
        dropNearlyStraight(in, out, 1.5);
        EXPECT_EQ(out, (Points{in.front(), in.back()}));
    }
}

// Random curves, mostly running on in x with walls and turns back: no point left out lies
// farther than the tolerance from the way drawn past it, and a point is kept only where the
// way from the last point kept to the point after it would leave one too far.
TEST(DropNearlyStraight, LeavesOutOnlyWhatStaysNearAndKeepsOnlyWhatIsNeeded) {
    std::uint32_t seed = 987;
    const auto next = [&](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    const auto distance = [](DevPoint a, DevPoint c, DevPoint p) {
        const double dx = c.x - a.x, dy = c.y - a.y, px = p.x - a.x, py = p.y - a.y;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
        return std::hypot(px - t * dx, py - t * dy);
    };
    for (int trial = 0; trial < 400; ++trial) {
        const double tolerance = 0.25 + 0.25 * next(10);
        Points in{{0, 0}};
        const int n = 2 + next(120);
        while (static_cast<int>(in.size()) < n) {
            const DevPoint last = in.back();
            const int kind = next(20);
            const int dx = kind == 0 ? 0 : kind == 1 ? -next(4) : next(4);
            const DevPoint p{last.x + dx, last.y + next(7) - 3};
            // No point twice, so that each point kept has one place.
            if (std::find(in.begin(), in.end(), p) == in.end()) in.push_back(p);
        }
        Points out;
        dropNearlyStraight(in, out, tolerance);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " tolerance " << tolerance);
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out.front(), in.front());
        EXPECT_EQ(out.back(), in.back());
        // The points kept, in order, with their places in `in`.
        std::vector<std::size_t> kept{0};
        for (std::size_t k = 1, i = 1; k + 1 < out.size(); ++k) {
            while (i < in.size() && !(in[i] == out[k])) ++i;
            ASSERT_LT(i, in.size() - 1) << "a point kept that is not in order";
            kept.push_back(i++);
        }
        kept.push_back(in.size() - 1);
        for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
            for (std::size_t j = kept[k] + 1; j < kept[k + 1]; ++j)
                EXPECT_LE(distance(in[kept[k]], in[kept[k + 1]], in[j]), tolerance + 1e-9)
                    << "point " << j << " left out";
            if (k + 2 == kept.size()) continue;
            // Kept point kept[k + 1]: the way on to the point after it leaves one too far.
            const std::size_t after = kept[k + 1] + 1;
            bool tooFar = false;
            for (std::size_t j = kept[k] + 1; j < after; ++j)
                tooFar = tooFar || distance(in[kept[k]], in[after], in[j]) > tolerance - 1e-9;
            EXPECT_TRUE(tooFar) << "point " << kept[k + 1] << " kept without need";
        }
    }
}

}  // namespace
}  // namespace karvo::render

namespace karvo::render {
namespace {

// Many random stacks of small curves, each checked against the plain definition at sample
// columns between device units: a point clearly above every curve in front lies in a run, a
// point clearly below none does (run ends are rounded, so half a unit is left free there).
TEST(Horizon, RandomCurvesAgreeWithTheDefinition) {
    std::uint32_t seed = 12345;
    const auto next = [&](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    const auto heightAt = [](const Points& c, double x, double& y) {
        for (std::size_t k = 0; k + 1 < c.size(); ++k) {
            const DevPoint a = c[k], b = c[k + 1];
            if (a.x == b.x || x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) continue;
            y = a.y + (b.y - a.y) * (x - a.x) / static_cast<double>(b.x - a.x);
            return true;
        }
        return false;
    };
    for (int trial = 0; trial < 300; ++trial) {
        Horizon h;
        std::vector<Points> front;
        for (int curve = 0; curve < 6; ++curve) {
            Points c;
            int x = next(10);
            const int n = 2 + next(6);
            for (int i = 0; i < n; ++i) {
                c.push_back({x, next(20)});
                x += 1 + next(5);
            }
            if (next(2) == 0) std::reverse(c.begin(), c.end());
            const Runs runs = add(h, c);
            for (double sx = -1.25; sx < 40; sx += 0.25) {
                double y = 0;
                if (!heightAt(c, sx, y)) continue;
                double top = 1e9;
                for (const Points& f : front) {
                    double fy = 0;
                    if (heightAt(f, sx, fy)) top = std::min(top, fy);
                }
                bool inRun = false, nearRun = false;
                for (const Points& r : runs) {
                    const double lo = std::min(r.front().x, r.back().x);
                    const double hi = std::max(r.front().x, r.back().x);
                    inRun = inRun || (sx > lo + 0.5 && sx < hi - 0.5);
                    nearRun = nearRun || (sx >= lo - 0.5 && sx <= hi + 0.5);
                }
                SCOPED_TRACE(testing::Message()
                             << "trial " << trial << " curve " << curve << " x " << sx);
                if (y < top - 1e-6) {
                    EXPECT_TRUE(nearRun);
                }
                if (y > top + 1e-6) {
                    EXPECT_FALSE(inRun);
                }
            }
            front.push_back(c);
        }
    }
}

}  // namespace
}  // namespace karvo::render
