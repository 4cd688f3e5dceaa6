// SPDX-License-Identifier: MIT
// The frame of a graph.
#include "render/frame.h"

#include <array>
#include <cmath>

#include "render/arithmetic.h"
#include "render/axis_text.h"

namespace karvo::render {

namespace {

struct FramePoints {
    double ax, ay, bx, by;  // the ends of the two base lines, page millimetres
};

// The base lines as offsets from the current point, in single precision, or A and B computed
// from T in double precision, as the target's rules say.
FramePoints frameEnds(const model::FormatData& f, const GraphGeometry& g, bool inDouble) {
    const double alpha = f.FXD * kDegToRad;
    const double beta = f.FYD * kDegToRad;
    const float ox = g.TopX;
    const float oy = g.TopY + f.Lz;
    if (inDouble) {
        const double ax = ox + f.Lx * std::cos(alpha), ay = oy + f.Lx * std::sin(alpha);
        return {ax, ay, ax + f.Ly * std::cos(beta), ay - f.Ly * std::sin(beta)};
    }
    const float ax = ox + static_cast<float>(f.Lx * std::cos(alpha));
    const float ay = oy + static_cast<float>(f.Lx * std::sin(alpha));
    const float bx = ax + static_cast<float>(f.Ly * std::cos(beta));
    const float by = ay + static_cast<float>(-(f.Ly * std::sin(beta)));
    return {ax, ay, bx, by};
}

}  // namespace

void FrmDrw(const model::FormatData& f, const GraphGeometry& g, const Target& t,
            PageProgress& progress) {
    const float fx = t.factors.devPerMmX;
    const float fy = t.factors.devPerMmY;
    const FramePoints e = frameEnds(f, g, t.rules.frameEndsInDouble);
    const float oy = g.TopY + f.Lz;
    const surface::Pen axisPen{surface::kBlack, t.rules.frameAxis.width(f.LWD)};
    const surface::Pen edgePen{surface::kBlack, t.rules.frameEdge.width(f.LWD)};
    const std::array<surface::LineLeg, 3> legs{{
        {{devRound(g.TopX * fx), devRound(oy * fy)}, axisPen},
        {{devRound(e.ax * fx), devRound(e.ay * fy)}, edgePen},
        {{devRound(e.bx * fx), devRound(e.by * fy)}, edgePen},
    }};
    t.page.strokePath({devRound(g.TopX * fx), devRound(g.TopY * fy)}, legs);

    const auto ay = static_cast<float>(e.ay);
    const auto by = static_cast<float>(e.by);
    if (ay > progress.PageBottom) progress.PageBottom = ay;
    progress.FrameBottom = ay;
    if (by > progress.PageBottom) progress.PageBottom = by;
    if (by > progress.FrameBottom) progress.FrameBottom = by;

    drawAxisTexts(f, g, t);
}

}  // namespace karvo::render
