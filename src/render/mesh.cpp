// Mesh lines with hidden-line removal by the painter's method.
#include "render/mesh.h"

#include <span>

#include "render/arithmetic.h"

namespace karvo::render {

namespace {

// Resamples the line whose samples are in SplVal and draws it from start S by step delta.
void drawLine(MeshContext& ctx, float zscale, std::int16_t dir, float sx0, float sy0, float dx,
              float dy) {
    SplineScratch& s = ctx.scratch;
    const model::FormatData& f = ctx.format;
    const Target& t = ctx.target;
    Spln(s, dir);
    const int n = dir == 1 ? s.xn() : s.yn();
    const int e = splineLength(n, s.ipl());
    const float fx = t.factors.devPerMmX;
    const float fy = t.factors.devPerMmY;
    const float* out = s.out();
    surface::DevPoint* pts = s.polyPts();
    const bool rising = f.LDR > 0;
    float px = sx0, py = sy0;
    for (int p = 1; p <= e; ++p) {
        px = sx0 + static_cast<float>(p - 1) * dx;
        py = sy0 + static_cast<float>(p - 1) * dy;
        const float h = rising ? out[p] - f.ZMN : f.ZMX - out[p];
        pts[p] = {devRound(px * fx), devRound((py - h * zscale) * fy)};
    }
    const std::int32_t base = devRound((ctx.geometry.XEndY + 200.0f) * fy);
    pts[0] = {pts[1].x, base};
    pts[e + 1] = {devRound(px * fx), base};

    const int outline = t.rules.hideOutline.width(f.LWD);
    const surface::Pen line{surface::kBlack, t.rules.meshLine.width(f.LWD)};
    const std::span<const surface::DevPoint> polygon(pts, static_cast<std::size_t>(e) + 2);
    const std::span<const surface::DevPoint> curve(pts + 1, static_cast<std::size_t>(e));
    for (surface::DrawSurface* surface : {t.page, t.meshMirror}) {
        if (!surface) continue;
        const surface::Rgb hide = t.rules.hideInBackground ? surface->backgroundColor() : surface::kWhite;
        surface->fillPolygon(polygon, hide, outline);
        surface->polyline(curve, line);
    }
}

}  // namespace

void XLinDrw(MeshContext& ctx, float zscale, std::int16_t first, std::int16_t last, std::int16_t dir) {
    const auto& g = ctx.geometry;
    const auto& grid = ctx.grid;
    const int xn = grid.XN, yn = grid.YN;
    const float bax = g.FarX - g.XEndX, bay = g.FarY - g.XEndY;
    const auto steps = static_cast<float>(mul16(xn - 1, ctx.scratch.ipl() + 1));
    const float dx = -(g.XEndX - g.OrgX) / steps;
    const float dy = -(g.XEndY - g.OrgY) / steps;
    for (int j = first; j <= last; ++j) {
        const int iy = yn + 1 - j;
        for (int i = 1; i <= xn; ++i) ctx.scratch.val(i, 0) = grid.z(xn + 1 - i, iy);
        const float r = static_cast<float>(j - 1) / static_cast<float>(yn - 1);
        drawLine(ctx, zscale, dir, g.FarX - r * bax, g.FarY - r * bay, dx, dy);
    }
}

void YLinDrw(MeshContext& ctx, float zscale, std::int16_t first, std::int16_t last, std::int16_t dir) {
    const auto& g = ctx.geometry;
    const auto& grid = ctx.grid;
    const int xn = grid.XN, yn = grid.YN;
    const float aox = g.XEndX - g.OrgX, aoy = g.XEndY - g.OrgY;
    const auto steps = static_cast<float>(mul16(yn - 1, ctx.scratch.ipl() + 1));
    const float dx = (g.FarX - g.XEndX) / steps;
    const float dy = (g.FarY - g.XEndY) / steps;
    for (int ix = first; ix <= last; ++ix) {
        for (int i = 1; i <= yn; ++i) ctx.scratch.val(i, 0) = grid.z(ix, i);
        const float r = static_cast<float>(ix - 1) / static_cast<float>(xn - 1);
        drawLine(ctx, zscale, dir, g.OrgX + r * aox, g.OrgY + r * aoy, dx, dy);
    }
}

void LinDrw(MeshContext& ctx) {
    model::FormatData& f = ctx.format;
    if (f.ZMN == f.ZMX) {
        f.ZMX = ctx.grid.ZDataMax;
        f.ZMN = ctx.grid.ZDataMin;
    }
    const float zscale = f.Lz / (f.ZMX - f.ZMN);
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
