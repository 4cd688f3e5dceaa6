// SPDX-License-Identifier: MIT
// The visible lines of a mesh: what the painter's method leaves to be seen of each curve,
// found front to back with a floating horizon kept exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "surface/draw_surface.h"

namespace karvo::render {

/// Polylines stored one after another: run i is points[starts[i] .. starts[i + 1]).
struct RunList {
    std::vector<surface::DevPoint> points;
    std::vector<std::size_t> starts;  ///< where each run begins in `points`

    [[nodiscard]] std::size_t size() const { return starts.size(); }
    [[nodiscard]] std::span<const surface::DevPoint> run(std::size_t i) const {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : points.size();
        return {points.data() + starts[i], end - starts[i]};
    }
    void clear() {
        points.clear();
        starts.clear();
    }
};

/// The upper outline (smallest device y) of the curves added so far, kept exactly as a
/// piecewise-linear function of device x: every piece lies on a segment of some curve, and
/// the breakpoints are the crossings of such segments, held as exact fractions. A curve that
/// runs straight up or down at one x (a vertical wall) raises the outline at that x alone.
///
/// Curves are added front to back, the reverse of the painter's order. Each curve is seen
/// exactly where it lies strictly above the outline of the curves added before it, or
/// where none of them reaches in x; where it coincides with the outline or touches it, it is
/// hidden (or, with a reach, seen down to the reach below it). The outline is then raised
/// by the curve.
class Horizon {
  public:
    Horizon() = default;
    /// A horizon whose curves are seen also where they lie less than `reach` device units
    /// below the outline: what is drawn there lies that near the ink of a curve in front.
    explicit Horizon(std::int64_t reach) : m_reach(reach) {}

    /// Adds `curve`, whose x runs monotonically (either way; equal x in a row is a vertical
    /// wall), and appends to `runs` its visible runs in the curve's order. A run starts and
    /// ends at the curve's own points or where it passes under the outline, the latter point
    /// rounded to the nearest device unit, halves to even. A point the curve only touches
    /// does not split a run. False, with nothing added, when x is not monotonic.
    ///
    /// A `band` of device units beside each end of a curve of two points or more is covered
    /// at that end's height without being seen: the outline drawn round a hiding polygon's
    /// sides rubs out what lies just beside them.
    bool add(std::span<const surface::DevPoint> curve, RunList& runs, std::int32_t band = 0);

    /// True when no curve has been added.
    [[nodiscard]] bool empty() const { return m_pieces.empty() && m_posts.empty(); }

    /// The device columns that the curves added so far reach, from `left` to `right`; false
    /// when none has been added.
    bool extent(std::int64_t& left, std::int64_t& right) const;

    /// The outline's highest point (smallest y) over device columns left..right, or nothing
    /// when no curve reaches into them. Walls count.
    [[nodiscard]] bool topOver(std::int64_t left, std::int64_t right, std::int64_t& top) const;

    /// The region below the outline down to device row `base`, over columns left..right, as
    /// closed polygons (one per stretch that curves reach without a gap), vertices rounded to
    /// device units: what the hiding polygons of the curves added so far cover there.
    void coverOver(std::int64_t left, std::int64_t right, std::int32_t base,
                   std::vector<std::vector<surface::DevPoint>>& polygons) const;

    /// Exact fraction n / d with d > 0.
    struct Frac {
        __int128 n = 0;
        __int128 d = 1;
    };
    /// A segment from (x0, u0) to (x1, u1) with x0 < x1, u = -y (up is larger).
    struct Line {
        std::int64_t x0 = 0, u0 = 0, x1 = 0, u1 = 0;
        friend bool operator==(const Line&, const Line&) = default;
    };
    /// The outline over the open interval (l, r), l < r, on `line`.
    struct Piece {
        Frac l, r;
        Line line;
    };
    /// A wall: the outline's height at column x alone (u = -y).
    struct Post {
        std::int64_t x = 0;
        std::int64_t u = 0;
    };

  private:
    // Where the curve's visible stretch on one of its segments begins or ends: the segment's
    // index and a parameter (x on a sloping segment, u on a wall).
    struct Mark {
        std::size_t segment = 0;
        Frac at;
    };

    // The steps of add. takeCurve keeps the curve left to right without repeated points, with
    // the bands beside its ends; false when its x goes back and forth.
    bool takeCurve(std::span<const surface::DevPoint> curve, std::int32_t band, bool& reversed,
                   bool& banded);
    // A curve of one point: seen as a dot where it lies above the outline.
    void addPoint(RunList& runs);
    // Segment k of the curve against the outline: a wall (one column), or a sloping segment
    // walked across the pieces from piece `i` on (left where the segment ends).
    void addWall(std::size_t k);
    void addSlope(std::size_t k, bool seeable, std::size_t& i);
    // The walls of the curve added into the outline's posts.
    void mergePosts();
    // The runs of a curve that was taken right to left, in its own order again.
    void turnRunsRound(RunList& runs) const;

    void visible(std::size_t segment, const Frac& from, const Frac& to);
    void pushPiece(const Frac& l, const Frac& r, const Line& line);
    // The outline's height at column x: the largest of the limits from both sides and the
    // wall there; false when nothing reaches x.
    bool heightAt(std::int64_t x, Frac& u) const;
    void closeRun();
    // The point at parameter t of segment k: its end points exactly, else rounded.
    [[nodiscard]] surface::DevPoint pointOn(std::size_t k, const Frac& t) const;

    std::int64_t m_reach = 0;
    std::vector<Piece> m_pieces;
    std::vector<Piece> m_next;
    std::vector<Post> m_posts;  // sorted by x, one per x
    std::vector<Post> m_newPosts;

    // The curve being added, left to right, and its runs as they are found.
    std::vector<surface::DevPoint> m_curve;
    RunList* m_runs = nullptr;
    std::size_t m_firstRun = 0;
    bool m_open = false;
    Mark m_end;
    bool m_endAtVertex = false;
    bool m_endPending = false;  // the run ends inside segment m_end.segment, not yet pushed
};

/// Leaves out of `points` each point that lies within `tolerance` device units (a quarter
/// unit unless told) of the straight way between the points kept beside it, so that no point
/// left out strays further than that from what is drawn. First and last points stay.
void dropNearlyStraight(std::span<const surface::DevPoint> points,
                        std::vector<surface::DevPoint>& out, double tolerance = 0.25);

}  // namespace karvo::render
