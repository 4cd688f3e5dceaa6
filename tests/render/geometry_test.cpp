// SPDX-License-Identifier: MIT
// Placement of a graph and its base corners, and the page factors.
#include "render/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>

#include "render/page_scale.h"

namespace karvo::render {
namespace {

model::FormatData box(float lx, float ly, float lz, float fxd, float fyd) {
    model::FormatData f;
    f.Lx = lx;
    f.Ly = ly;
    f.Lz = lz;
    f.FXD = fxd;
    f.FYD = fyd;
    f.OffX = 3;
    f.OffY = 5;
    return f;
}

TEST(Placement, TheHigherOfTopAndFarCornerMeetsTheRowTop) {
    struct Case {
        float lx, ly, fxd, fyd;
        float topY;
    };
    const Case cases[] = {
        {60, 40, 30, 20, 15.0f},   // X axis falls more than Y rises: T at y + OffY
        {40, 60, 10, 60, 60.02f},  // t1 51.96 > t2 6.95: T moves down by 45.02
        {40, 60, 0, 0, 15.0f},     // flat base
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fxd << "/" << c.fyd);
        GraphGeometry g;
        placeGraph(box(c.lx, c.ly, 30, c.fxd, c.fyd), 25, 10, g);
        EXPECT_FLOAT_EQ(g.TopX, 28);
        EXPECT_NEAR(g.TopY, c.topY, 0.01);
        EXPECT_FLOAT_EQ(g.OrgX, g.TopX);
        EXPECT_FLOAT_EQ(g.OrgY, g.TopY + 30);
    }
}

TEST(Axes, CornersFromTheOriginAndAngles) {
    GraphGeometry g;
    g.OrgX = 50;
    g.OrgY = 100;
    Axs(box(80, 60, 30, 30, 30), g);
    EXPECT_NEAR(g.XEndX, 119.28, 0.005);
    EXPECT_NEAR(g.XEndY, 140.00, 0.005);
    EXPECT_NEAR(g.FarX, 171.24, 0.005);
    EXPECT_NEAR(g.FarY, 110.00, 0.005);

    Axs(box(80, 60, 30, 0, 0), g);
    EXPECT_FLOAT_EQ(g.XEndX, 130);
    EXPECT_FLOAT_EQ(g.XEndY, 100);
    EXPECT_FLOAT_EQ(g.FarX, 190);
    EXPECT_FLOAT_EQ(g.FarY, 100);
}

TEST(PageScale, FactorsOfEachTarget) {
    EXPECT_FLOAT_EQ(screenFactors({15, 15}).devPerMmX, 3.7795274f);
    EXPECT_FLOAT_EQ(screenFactors({12, 12}).devPerMmY, 4.7244091f);
    const Factors p = printerFactors({15, 15}, {2.4f, 2.4f});
    EXPECT_FLOAT_EQ(p.devPerScrPxX, 6.25f);
    EXPECT_FLOAT_EQ(p.devPerMmX, 23.622046f);
    const Factors m = metafileFactors({15, 15});
    EXPECT_FLOAT_EQ(m.devPerMmX, 56.692909f);
    EXPECT_FLOAT_EQ(m.devPerScrPxY, 15);
}

TEST(PageScale, ScreenAtADevicePixelRatio) {
    struct Case {
        float ratio;
        float devPerMm;  // device pixels per millimetre
        // Pen widths in device pixels: frame axis, frame edge, mesh, hiding outline.
        int frameAxis, frameEdge, mesh, outline;
    };
    const Case cases[] = {
        {1, 3.7795274f, 2, 2, 1, 1},
        {1.25f, 4.7244091f, 2, 2, 1, 1},  // 2.5 and 1.25: halves to even
        {1.5f, 5.6692910f, 3, 3, 2, 2},
        {2, 7.5590548f, 4, 4, 2, 2},
        {3, 11.338582f, 6, 6, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        const Factors f = screenFactors({15, 15}, c.ratio);
        EXPECT_FLOAT_EQ(f.devPerMmX, c.devPerMm);
        EXPECT_FLOAT_EQ(f.devPerMmY, c.devPerMm);
        // Sizes given in screen pixels (text) keep their size on the screen.
        EXPECT_EQ(f.devPerScrPxX, c.ratio);
        EXPECT_EQ(f.devPerScrPxY, c.ratio);
        const TargetRules rules = screenRules(c.ratio);
        for (const std::int16_t lwd : {std::int16_t{0}, std::int16_t{3}}) {
            EXPECT_EQ(rules.frameAxis.width(lwd), c.frameAxis);
            EXPECT_EQ(rules.frameEdge.width(lwd), c.frameEdge);
            EXPECT_EQ(rules.meshLine.width(lwd), c.mesh);
            EXPECT_EQ(rules.hideOutline.width(lwd), c.outline);
        }
        // Only the pens change.
        TargetRules pensAsAtOne = rules;
        pensAsAtOne.frameAxis = kScreenRules.frameAxis;
        pensAsAtOne.frameEdge = kScreenRules.frameEdge;
        pensAsAtOne.meshLine = kScreenRules.meshLine;
        pensAsAtOne.hideOutline = kScreenRules.hideOutline;
        EXPECT_EQ(pensAsAtOne, kScreenRules);
    }
    // At a ratio of 1 the screen is exactly as it was, to the last bit of every factor.
    const Factors one = screenFactors({15, 15}, 1);
    const Factors plain = screenFactors({15, 15});
    EXPECT_EQ(one.devPerMmX, plain.devPerMmX);
    EXPECT_EQ(one.devPerMmY, plain.devPerMmY);
    EXPECT_EQ(one.devPerScrPxX, 1);
    EXPECT_EQ(screenRules(1), kScreenRules);
}

TEST(PageScale, MetafileWindowFromTheSelection) {
    struct Case {
        Selection s;
        surface::DevPoint origin;
        int extX, extY;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0}, 11907, 16840},
        {{60, 80, 10, 20}, {567, 1134}, 2835, 3402},
        {{10, 20, 60, 80}, {567, 1134}, 2835, 3402},
        {{10, 30, 60, 30}, {567, 0}, 11907, 16840},  // no area: whole page, origin kept
        {{40, 40, 40, 40}, {0, 0}, 11907, 16840},    // a click
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.s.x1 << "," << c.s.y1 << " " << c.s.x2 << "," << c.s.y2);
        const MetaWindow w = MetaScl(c.s);
        EXPECT_EQ(w.origin, c.origin);
        EXPECT_EQ(w.extX, c.extX);
        EXPECT_EQ(w.extY, c.extY);
    }
}

TEST(DeviceRounding, HalvesGoToEven) {
    EXPECT_EQ(devRound(10.25f * 4.0f), 41);
    EXPECT_EQ(devRound(10.125f * 4.0f), 40);
    EXPECT_EQ(devRound(-2.5), -2);
    EXPECT_EQ(devRound(3.5), 4);
    EXPECT_THROW((void)devRound(1e12), DrawFault);
    EXPECT_THROW((void)devRound(std::numeric_limits<double>::quiet_NaN()), DrawFault);
}

// The rounding is done without std::nearbyint; it must give what std::nearbyint gives, and
// fault exactly where that result leaves 32 bits.
TEST(DeviceRounding, AgreesWithNearbyintOnHalvesNegativesAndLargeValues) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        bool fault;
        std::int32_t expected;
    };
    const Case cases[] = {
        {0.0, false, 0},
        {-0.0, false, 0},
        {0.5, false, 0},
        {-0.5, false, 0},
        {1.5, false, 2},
        {-1.5, false, -2},
        {2.5, false, 2},
        {-2.5, false, -2},
        {0.49999999999999994, false, 0},
        {-0.49999999999999994, false, 0},
        {0.5000000000000001, false, 1},
        {1234567.5, false, 1234568},
        {1234568.5, false, 1234568},
        {-1234567.5, false, -1234568},
        {8388607.5, false, 8388608},  // floats near 2^23, where their halves end
        {16777215.0, false, 16777215},
        {2147483646.5, false, 2147483646},
        {2147483647.0, false, 2147483647},
        {2147483647.4999998, false, 2147483647},
        {2147483647.5, true, 0},  // goes to 2^31, the even neighbour
        {-2147483648.0, false, -2147483647 - 1},
        {-2147483648.5, false, -2147483647 - 1},  // goes to -2^31, the even neighbour
        {-2147483648.5000005, true, 0},
        {-2147483649.0, true, 0},
        {1e12, true, 0},
        {-1e12, true, 0},
        {2251799813685247.5, true, 0},  // just below 2^51
        {2251799813685248.0, true, 0},  // 2^51
        {4503599627370497.0, true, 0},  // above 2^52, every double an integer
        {1e300, true, 0},
        {kInf, true, 0},
        {-kInf, true, 0},
        {std::numeric_limits<double>::quiet_NaN(), true, 0},
        {std::numeric_limits<double>::denorm_min(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.v);
        if (c.fault) {
            EXPECT_THROW((void)devRound(c.v), DrawFault);
            continue;
        }
        EXPECT_EQ(devRound(c.v), c.expected);
        EXPECT_EQ(devRound(c.v), static_cast<std::int32_t>(std::nearbyint(c.v)));
    }
    // Every quarter step from -2^24 to 2^24 in a sparse sweep, and single-precision products
    // as the drawers form them: the same integer as std::nearbyint.
    for (std::int64_t k = -(std::int64_t{1} << 26); k <= (std::int64_t{1} << 26); k += 4093) {
        for (const double v : {k / 4.0, k / 4.0 + 0.125, k * 16.0 + 0.5, k * 31.0 - 0.5}) {
            SCOPED_TRACE(testing::Message() << std::setprecision(17) << v);
            ASSERT_EQ(devRound(v), static_cast<std::int32_t>(std::nearbyint(v)));
        }
        const float f = static_cast<float>(k) * 0.0174532f * 56.692909f;
        ASSERT_EQ(devRound(f), static_cast<std::int32_t>(std::nearbyint(static_cast<double>(f))));
    }
}

}  // namespace
}  // namespace karvo::render
