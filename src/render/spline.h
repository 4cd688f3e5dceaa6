// SPDX-License-Identifier: MIT
// The spline resampler of a mesh line: the cubic spline through the grid values with the
// grid index as parameter and zero slope at both ends, sampled IPL times per interval.
#pragma once

#include <cstdint>
#include <vector>

namespace karvo::render {

/// Working storage of the spline and the mesh, sized once per graph for the larger grid
/// direction M and reused by every line of both families: no allocation per line.
class SplineScratch {
  public:
    /// Sizes every array for a grid of xn × yn and `ipl` inserted values. XN + 1, YN + 1,
    /// IPL + 1 and K = (M + 1)·(IPL + 1) are 16-bit counts: an overflow is a DrawFault.
    void size(std::int16_t xn, std::int16_t yn, std::int16_t ipl);

    [[nodiscard]] std::int16_t xn() const { return m_xn; }
    [[nodiscard]] std::int16_t yn() const { return m_yn; }
    [[nodiscard]] std::int16_t ipl() const { return m_ipl; }

    /// SplVal(i, k), i = 0..M+1, k = 0..IPL+1; column 0 holds the caller's samples.
    [[nodiscard]] float& val(int i, int k) { return m_val[index2(i, k)]; }
    [[nodiscard]] float& knot(int i, int k) { return m_knot[index2(i, k)]; }
    /// SplOut(q), q = 0..K: the resampled line in elements 1..E.
    [[nodiscard]] const float* out() const { return m_out.data(); }
    [[nodiscard]] float* outMutable() { return m_out.data(); }
    float* diag() { return m_diag.data(); }
    float* step() { return m_step.data(); }
    float* diff() { return m_diff.data(); }
    /// SplCoef(row, q), row = 0..3.
    [[nodiscard]] float& coef(int row, int q) {
        return m_coef[static_cast<std::size_t>(row) * m_k1 + static_cast<std::size_t>(q)];
    }

  private:
    [[nodiscard]] std::size_t index2(int i, int k) const {
        return static_cast<std::size_t>(i) * m_cols + static_cast<std::size_t>(k);
    }

    std::int16_t m_xn = 0, m_yn = 0, m_ipl = 0;
    std::size_t m_cols = 0;  // IPL + 2
    std::size_t m_k1 = 0;    // K + 1
    std::vector<float> m_knot, m_val, m_out, m_diag, m_step, m_diff, m_coef;
};

/// Number of resampled values of a line of n grid values: (n - 1)·(IPL + 1) + 1.
[[nodiscard]] int splineLength(int n, int ipl);

/// Resamples the line whose samples are in SplVal(1..N, 0): dir 1 is a line along X
/// (N = XN), any other value a line along Y (N = YN). Leaves SplOut(1..E).
void Spln(SplineScratch& s, std::int16_t dir);

}  // namespace karvo::render
