// Mesh lines with hidden-line removal by the painter's method.
#include "render/mesh.h"

#include <span>

#include "render/arithmetic.h"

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

// Resamples the line whose samples are in SplVal and draws it from start S by step delta.
void drawLine(MeshContext& ctx, const LineStyle& st, std::int16_t dir, float sx0, float sy0,
              float dx, float dy) {
    SplineScratch& s = ctx.scratch;
    const Target& t = ctx.target;
    Spln(s, dir);
    const int n = dir == 1 ? s.xn() : s.yn();
    const int e = splineLength(n, s.ipl());
    const float* out = s.out();
    surface::DevPoint* pts = s.polyPts();
    float px = sx0;
    for (int p = 1; p <= e; ++p) {
        px = sx0 + static_cast<float>(p - 1) * dx;
        const float py = sy0 + static_cast<float>(p - 1) * dy;
        const float h = st.rising ? out[p] - st.zmn : st.zmx - out[p];
        pts[p] = {devRound(px * st.fx), devRound((py - h * st.zscale) * st.fy)};
    }
    pts[0] = {pts[1].x, st.base};
    pts[e + 1] = {devRound(px * st.fx), st.base};

    const std::span<const surface::DevPoint> polygon(pts, static_cast<std::size_t>(e) + 2);
    const std::span<const surface::DevPoint> curve(pts + 1, static_cast<std::size_t>(e));
    for (surface::DrawSurface* surface : {&t.page, t.meshMirror}) {
        if (!surface) continue;
        // The screen hides in the colour its picture has now, read before every line.
        const surface::Rgb hide =
            t.rules.hideInBackground ? surface->backgroundColor() : surface::kWhite;
        surface->fillPolygon(polygon, hide, st.outline);
        surface->polyline(curve, st.line);
    }
}

}  // namespace

void XLinDrw(MeshContext& ctx, float zscale, std::int16_t first, std::int16_t last,
             std::int16_t dir) {
    const auto& g = ctx.geometry;
    const auto& grid = ctx.grid;
    const int xn = grid.XN, yn = grid.YN;
    const float bax = g.FarX - g.XEndX, bay = g.FarY - g.XEndY;
    const auto steps = static_cast<float>(mul16(xn - 1, ctx.scratch.ipl() + 1));
    const float dx = -(g.XEndX - g.OrgX) / steps;
    const float dy = -(g.XEndY - g.OrgY) / steps;
    if (first > last) return;
    const LineStyle style = lineStyle(ctx, zscale);
    for (int j = first; j <= last; ++j) {
        const int iy = yn + 1 - j;
        for (int i = 1; i <= xn; ++i) ctx.scratch.val(i, 0) = grid.z(xn + 1 - i, iy);
        const float r = static_cast<float>(j - 1) / static_cast<float>(yn - 1);
        drawLine(ctx, style, dir, g.FarX - r * bax, g.FarY - r * bay, dx, dy);
    }
}

void YLinDrw(MeshContext& ctx, float zscale, std::int16_t first, std::int16_t last,
             std::int16_t dir) {
    const auto& g = ctx.geometry;
    const auto& grid = ctx.grid;
    const int xn = grid.XN, yn = grid.YN;
    const float aox = g.XEndX - g.OrgX, aoy = g.XEndY - g.OrgY;
    const auto steps = static_cast<float>(mul16(yn - 1, ctx.scratch.ipl() + 1));
    const float dx = (g.FarX - g.XEndX) / steps;
    const float dy = (g.FarY - g.XEndY) / steps;
    if (first > last) return;
    const LineStyle style = lineStyle(ctx, zscale);
    for (int ix = first; ix <= last; ++ix) {
        for (int i = 1; i <= yn; ++i) ctx.scratch.val(i, 0) = grid.z(ix, i);
        const float r = static_cast<float>(ix - 1) / static_cast<float>(xn - 1);
        drawLine(ctx, style, dir, g.OrgX + r * aox, g.OrgY + r * aoy, dx, dy);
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
