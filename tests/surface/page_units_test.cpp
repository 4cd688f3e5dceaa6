// SPDX-License-Identifier: MIT
// The page's units: a device's resolution as twips per pixel and as dots per inch.
#include "surface/page_units.h"

#include <gtest/gtest.h>

namespace karvo::surface {
namespace {

TEST(Resolution, TwipsPerPixelAndDotsPerInchAreOneResolution) {
    struct Case {
        double dpi;
        float twipsPerPixel;  // 1440 / dpi in single precision
    };
    // The screens and printers the program meets: 96 dpi is the toolkit's 15 twips per pixel.
    const Case cases[] = {
        {96, 15.0f}, {144, 10.0f}, {192, 7.5f}, {300, 4.8f}, {600, 2.4f}, {1200, 1.2f}, {72, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        const Resolution r = Resolution::fromDpi(c.dpi, c.dpi * 2);
        EXPECT_EQ(r.x, c.twipsPerPixel);
        EXPECT_EQ(r.y, static_cast<float>(1440.0 / (c.dpi * 2)));
        // Back to dots per inch from the single-precision twips, within a float's rounding.
        EXPECT_NEAR(r.dpiX(), c.dpi, c.dpi * 1e-7);
        EXPECT_NEAR(r.dpiY(), c.dpi * 2, c.dpi * 2e-7);
    }
    // Without a device, the toolkit's default screen.
    EXPECT_EQ(Resolution{}.dpiX(), 96.0);
    EXPECT_EQ(Resolution{}.dpiY(), 96.0);
}

}  // namespace
}  // namespace karvo::surface
