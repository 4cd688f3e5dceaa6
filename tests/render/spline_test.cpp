// SPDX-License-Identifier: MIT
// The spline resampler against worked values.
#include "render/spline.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/arithmetic.h"

namespace karvo::render {
namespace {

// Loads one line into the scratch arrays, runs Spln and copies the result out. Samples and results
// are both 1-based. Spln is not told the length of y, so s must already be sized with y.size() as
// XN for dir 1, or as YN for dir 2. Returning a copy lets a test run s again and still compare the
// earlier line.
std::vector<float> resample(SplineScratch& s, std::int16_t dir, const std::vector<float>& y) {
    for (std::size_t i = 0; i < y.size(); ++i) s.val(static_cast<int>(i) + 1, 0) = y[i];
    Spln(s, dir);
    const int n = static_cast<int>(y.size());
    const int e = splineLength(n, s.ipl());
    return {s.out() + 1, s.out() + 1 + e};
}

std::vector<float> alone(const std::vector<float>& y, std::int16_t ipl) {
    SplineScratch s;
    const auto n = static_cast<std::int16_t>(y.size());
    s.size(n, 2, ipl);
    return resample(s, 1, y);
}

// The second case by hand: both end slopes are 0, so the curve is u·u·(3 - 2u), and u = 0.25 gives
// 0.0625 · 2.5 = 0.15625. In the hump the rise and the fall cancel, which makes the middle slope
// 0.
TEST(Spline, WorkedValues) {
    struct Case {
        const char* name;
        std::vector<float> y;
        std::int16_t ipl;
        std::vector<float> out;
    };
    const Case cases[] = {
        {"IPL 0 returns the samples", {3, -1, 4, 1}, 0, {3, -1, 4, 1}},
        {"two points leave and reach with zero slope", {0, 1}, 3, {0, 0.15625f, 0.5f, 0.84375f, 1}},
        {"symmetric hump has a flat top", {0, 1, 0}, 1, {0, 0.5f, 1, 0.5f, 0}},
        {"constant stays constant", {2, 2, 2, 2}, 2, std::vector<float>(10, 2.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = alone(c.y, c.ipl);
        ASSERT_EQ(out.size(), c.out.size());
        for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], c.out[i]) << i;
    }
}

TEST(Spline, KeepsGridValuesAndEvenSpacing) {
    // N = 5, IPL = 3: 17 values, the grid values at every fourth place.
    const std::vector<float> y{0, 2, -1, 3, 1};
    const auto out = alone(y, 3);
    ASSERT_EQ(out.size(), 17u);
    // Compared exactly, since grid values must come through unrounded; the stride 4 is IPL + 1.
    for (std::size_t i = 0; i < y.size(); ++i) EXPECT_EQ(out[4 * i], y[i]);
}

TEST(Spline, LinesOfBothDirectionsDoNotDisturbEachOther) {
    SplineScratch s;
    s.size(5, 3, 2);
    const std::vector<float> along{1, 4, 2, 8, 5};
    const std::vector<float> across{7, -2, 3};
    const auto first = resample(s, 1, along);
    const auto second = resample(s, 2, across);
    // Repeating the first line after the second shows whether dir 2 left anything behind that dir
    // 1 reads; the fresh scratch below checks the opposite influence.
    const auto again = resample(s, 1, along);
    EXPECT_EQ(first, again);
    SplineScratch fresh;
    fresh.size(5, 3, 2);
    EXPECT_EQ(second, resample(fresh, 2, across));
}

TEST(Spline, SizesOverflowSixteenBitsAsAFault) {
    struct Case {
        std::int16_t xn, yn, ipl;
        bool fault;
    };
    // Sizes and products must stay within 32767: 201 · 201 = 40401 does not, 101 · 321 = 32421
    // does.
    const Case cases[] = {
        {32767, 2, 0, true},    // XN + 1
        {2, 32767, 0, true},    // YN + 1
        {2, 2, 32767, true},    // IPL + 1
        {200, 200, 200, true},  // K = 201 · 201
        {100, 50, 320, false},  // K = 101 · 321 = 32421
        {32766, 2, 0, false},   // K = 32767
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xn << " " << c.yn << " " << c.ipl);
        SplineScratch s;
        if (c.fault)
            EXPECT_THROW(s.size(c.xn, c.yn, c.ipl), DrawFault);
        else
            EXPECT_NO_THROW(s.size(c.xn, c.yn, c.ipl));
    }
}

// The resampler's steps as the program states them, each array element written where the
// step writes it and every division done: knots, spacings, differences, the slope system,
// its elimination and back substitution, the coefficients and the Horner evaluation.
std::vector<float> stepByStep(const std::vector<float>& y1, int ipl) {
    const int n = static_cast<int>(y1.size());
    const int ipl1 = ipl + 1;
    // Rows 1 to n are used; the size n + 2 keeps index i + 1 in bounds. Knot k of interval i lies
    // at i + k / ipl1, so i = 2, k = 1, IPL = 3 gives 9 / 4 = 2.25.
    std::vector<std::vector<float>> knot(n + 2, std::vector<float>(ipl + 2));
    for (int i = 1; i <= n; ++i)
        for (int k = 0; k <= ipl; ++k)
            knot[i][k] =
                static_cast<float>((ipl1 - k) * i + (i + 1) * k) / static_cast<float>(ipl1);
    std::vector<float> y(n + 2), h(n + 2), d(n + 2), D(n + 2), m(n + 2), c2(n + 2), c3(n + 2);
    for (int i = 1; i <= n; ++i) y[i] = y1[i - 1];
    // Row 1 fixes the first slope at 0. D[1] = 1 is a harmless divisor in the elimination, where
    // h[1] = 0 and m[1] = 0 then leave row 2 unchanged.
    D[1] = 1;
    h[1] = 0;
    m[1] = 0;
    for (int i = 2; i <= n; ++i) {
        h[i] = knot[i][0] - knot[i - 1][0];
        d[i] = (y[i] - y[i - 1]) / h[i];
    }
    for (int i = 2; i <= n - 1; ++i) {
        // Until back substitution m holds the right-hand sides, and afterwards the slopes.
        m[i] = 3.0f * (d[i] * h[i + 1] + h[i] * d[i + 1]);
        D[i] = 2.0f * (h[i] + h[i + 1]);
    }
    // Must run upwards, because each row uses the already reduced D and m of the row before. With
    // n = 2 there are no inner rows and the loop is skipped.
    for (int i = 2; i <= n - 1; ++i) {
        const float w = h[i + 1] / D[i - 1];
        D[i] = D[i] - w * h[i - 1];
        m[i] = m[i] - w * m[i - 1];
    }
    m[n] = 0;
    // Runs downwards from the fixed last slope, since m[i] needs the finished m[i + 1].
    for (int i = n - 1; i >= 2; --i) m[i] = (m[i] - h[i] * m[i + 1]) / D[i];
    std::vector<float> out;
    for (int i = 1; i <= n - 1; ++i) {
        const float hh = h[i + 1], sl = d[i + 1];
        // For samples 0 and 1 with zero slopes, e = -2, c2 = 3 and c3 = -2, so u = 0.25 gives
        // 0.1875 - 0.03125 = 0.15625.
        const float e = m[i] + m[i + 1] - 2.0f * sl;
        c2[i] = (sl - m[i] - e) / hh;
        c3[i] = e / (hh * hh);
        out.push_back(y[i]);
        for (int k = 1; k <= ipl; ++k) {
            const float u = knot[i][k] - knot[i][0];
            out.push_back(y[i] + u * (m[i] + u * (c2[i] + u * c3[i])));
        }
    }
    // The loop writes each interval without its right end, so the last sample closes the line at
    // (n - 1) · (IPL + 1) + 1 values.
    out.push_back(y[n]);
    return out;
}

// Equality is exact, so regrouping a float expression in stepByStep can change the rounding and
// fail this test even where the algebra is the same.
TEST(Spline, AgreesToTheBitWithTheStepsAsStated) {
    struct Case {
        const char* name;
        int n;
        std::int16_t ipl;
        float scale;
    };
    const Case cases[] = {
        {"short line", 3, 3, 1.0f},     {"long line, IPL 3", 400, 3, 1.0f},
        {"odd IPL", 57, 7, 1e-3f},      {"large values", 120, 2, 3e5f},
        {"tiny values", 40, 5, 1e-30f}, {"IPL 1", 200, 1, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> y;
        // The samples run through the 23 values from -11/7 to 11/7 times the scale; most sevenths
        // are inexact in binary, which brings rounding differences out.
        for (int i = 0; i < c.n; ++i)
            y.push_back(c.scale * static_cast<float>((i * 37) % 23 - 11) / 7.0f);
        SplineScratch s;
        // The other direction is longer: lines of both lengths share the arrays.
        s.size(static_cast<std::int16_t>(c.n), static_cast<std::int16_t>(c.n + 5), c.ipl);
        const auto got = resample(s, 1, y);
        const auto want = stepByStep(y, c.ipl);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << i;
    }
}

}  // namespace
}  // namespace karvo::render
