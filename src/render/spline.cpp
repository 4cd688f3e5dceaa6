// SPDX-License-Identifier: MIT
// The spline resampler: one tridiagonal solve per line in single precision, in the
// program's order of operations, so results agree to the last bit on every target.
#include "render/spline.h"

#include <algorithm>

#include "render/arithmetic.h"

namespace karvo::render {

void SplineScratch::size(std::int16_t xn, std::int16_t yn, std::int16_t ipl) {
    const std::int16_t xn1 = add16(xn, 1);
    const std::int16_t yn1 = add16(yn, 1);
    const std::int16_t ipl1 = add16(ipl, 1);
    const std::int16_t m1 = xn > yn ? xn1 : yn1;
    const std::int16_t k = mul16(m1, ipl1);
    m_xn = xn;
    m_yn = yn;
    m_ipl = ipl;
    m_cols = static_cast<std::size_t>(ipl) + 2;
    m_k1 = static_cast<std::size_t>(k) + 1;
    const std::size_t rows = static_cast<std::size_t>(m1) + 1;
    auto zeroed = [](auto& v, std::size_t n) { v.assign(n, {}); };
    zeroed(m_knot, rows * m_cols);
    zeroed(m_val, rows * m_cols);
    zeroed(m_out, m_k1);
    zeroed(m_diag, m_k1);
    zeroed(m_step, m_k1);
    zeroed(m_diff, m_k1);
    zeroed(m_coef, 4 * m_k1);

    // What every line of the graph shares is worked out here, once: the knot table, the
    // spacings and the diagonal left by the elimination, which depend on the index alone.
    // A knot's numerator is the 16-bit integer (IPL + 1)·i + j, which K bounds. Without
    // inserted values (IPL 0 or less) a line is its samples and needs none of them.
    if (ipl <= 0) return;
    const int m = m1 - 1;
    const int parts = ipl1;
    for (int i = 1; i <= m; ++i)
        for (int j = 0; j <= ipl; ++j)
            knot(i, j) =
                static_cast<float>((parts - j) * i + (i + 1) * j) / static_cast<float>(parts);
    float* h = m_step.data();
    float* d = m_diag.data();
    h[1] = 0;
    for (int i = 2; i <= m; ++i) h[i] = knot(i, 0) - knot(i - 1, 0);
    d[1] = 1;
    for (int i = 2; i <= m - 1; ++i) d[i] = 2.0f * (h[i] + h[i + 1]);
    for (int i = 2; i <= m - 1; ++i) d[i] = d[i] - h[i + 1] / d[i - 1] * h[i - 1];
}

int splineLength(int n, int ipl) { return (n - 1) * (ipl + 1) + 1; }

void Spln(SplineScratch& s, std::int16_t dir) {
    const int n = dir == 1 ? s.xn() : s.yn();
    const int ipl = s.ipl();
    float* out = s.outMutable();
    const float* h = s.step();
    const float* D = s.diag();
    float* d = s.diff();
    float* m = &s.coef(1, 0);
    float* c2 = &s.coef(2, 0);
    float* c3 = &s.coef(3, 0);
    const auto y = [&](int i) { return s.val(i, 0); };

    // The knot table, the spacings h and the eliminated diagonal D are the graph's (see
    // size); each line writes the slopes, differences and coefficients of its own values.
    if (ipl <= 0) {
        for (int i = 1; i <= n; ++i) out[i] = y(i);
        return;
    }
    m[1] = 0;
    for (int i = 2; i <= n; ++i) d[i] = (y(i) - y(i - 1)) / h[i];
    for (int i = 2; i <= n - 1; ++i) m[i] = 3.0f * (d[i] * h[i + 1] + h[i] * d[i + 1]);
    for (int i = 2; i <= n - 1; ++i) {
        const float w = h[i + 1] / D[i - 1];
        m[i] = m[i] - w * m[i - 1];
    }
    m[n] = 0;
    for (int i = n - 1; i >= 2; --i) m[i] = (m[i] - h[i] * m[i + 1]) / D[i];

    int q = 0;
    for (int i = 1; i <= n - 1; ++i) {
        const float hh = h[i + 1];
        const float sl = d[i + 1];
        const float e = m[i] + m[i + 1] - 2.0f * sl;
        c2[i] = (sl - m[i] - e) / hh;
        c3[i] = e / (hh * hh);
        const float c1 = m[i], y0 = y(i), k0 = s.knot(i, 0);
        out[++q] = y0;
        for (int k = 1; k <= ipl; ++k) {
            const float u = s.knot(i, k) - k0;
            const float v = y0 + u * (c1 + u * (c2[i] + u * c3[i]));
            s.val(i, k) = v;
            out[++q] = v;
        }
    }
    out[q + 1] = y(n);
}

}  // namespace karvo::render
