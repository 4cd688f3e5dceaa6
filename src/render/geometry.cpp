// SPDX-License-Identifier: MIT
// Placement of a graph and its base corners.
#include "render/geometry.h"

#include <cmath>

#include "render/arithmetic.h"

namespace karvo::render {

void placeGraph(const model::FormatData& f, float x, float y, GraphGeometry& g) {
    const float alpha = f.FXD * kDegToRad;
    const float beta = f.FYD * kDegToRad;
    g.TopX = x + f.OffX;
    const double t1 = static_cast<double>(f.Ly) * std::sin(static_cast<double>(beta));
    const double t2 = static_cast<double>(f.Lx) * std::sin(static_cast<double>(alpha));
    // Page y grows downward, so the point Lz above B stands t1 - t2 higher than T. With t1 = 30
    // and t2 = 10, T moves down by 20 and that point lands on y + OffY.
    if (t2 > t1)
        g.TopY = y + f.OffY;
    else
        g.TopY = static_cast<float>(static_cast<double>(y + f.OffY) + t1 - t2);
    g.OrgX = g.TopX;
    g.OrgY = g.TopY + f.Lz;
}

// Reads OrgX and OrgY, so placeGraph has to run first with the same angles and lengths.
void Axs(const model::FormatData& f, GraphGeometry& g) {
    const double alpha = f.FXD * kDegToRad;
    const double beta = f.FYD * kDegToRad;
    g.XEndX = static_cast<float>(f.Lx * std::cos(alpha) + g.OrgX);
    g.XEndY = static_cast<float>(f.Lx * std::sin(alpha) + g.OrgY);
    // B continues from A as already rounded to float, so XEndX and XEndY must be set before it.
    g.FarX = static_cast<float>(f.Ly * std::cos(beta) + g.XEndX);
    g.FarY = static_cast<float>(g.XEndY - f.Ly * std::sin(beta));
}

}  // namespace karvo::render
