// The spline resampler against worked values.
#include "render/spline.h"

#include "render/arithmetic.h"

#include <gtest/gtest.h>

#include <vector>

namespace karvo::render {
namespace {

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
    for (std::size_t i = 0; i < y.size(); ++i) EXPECT_EQ(out[4 * i], y[i]);
}

TEST(Spline, LinesOfBothDirectionsDoNotDisturbEachOther) {
    SplineScratch s;
    s.size(5, 3, 2);
    const std::vector<float> along{1, 4, 2, 8, 5};
    const std::vector<float> across{7, -2, 3};
    const auto first = resample(s, 1, along);
    const auto second = resample(s, 2, across);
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
    const Case cases[] = {
        {32767, 2, 0, true},     // XN + 1
        {2, 32767, 0, true},     // YN + 1
        {2, 2, 32767, true},     // IPL + 1
        {200, 200, 200, true},   // K = 201 · 201
        {100, 50, 320, false},   // K = 101 · 321 = 32421
        {32766, 2, 0, false},    // K = 32767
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

}  // namespace
}  // namespace karvo::render
