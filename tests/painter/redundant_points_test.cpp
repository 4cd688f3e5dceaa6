// SPDX-License-Identifier: MIT
// The points a printed line or polygon needs: repeats and points on the straight way between
// their neighbours are left out, turns and reversals stay.
#include "painter/redundant_points.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace karvo::surface {
namespace {

using Points = std::vector<DevPoint>;

TEST(RedundantPoints, OnlyPointsThatChangeNothingAreLeftOut) {
    constexpr int kJust = (1 << 30) - 1;
    struct Case {
        const char* name;
        Points points;
        Points kept;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one point", {{3, 4}}, {{3, 4}}},
        {"repeats", {{0, 0}, {0, 0}, {5, 1}, {5, 1}, {5, 1}}, {{0, 0}, {5, 1}}},
        {"a run of one point keeps two", {{7, 7}, {7, 7}, {7, 7}}, {{7, 7}, {7, 7}}},
        {"points down one pixel column", {{4, 0}, {4, 1}, {4, 2}, {4, 9}}, {{4, 0}, {4, 9}}},
        {"points along a diagonal", {{0, 0}, {2, 1}, {4, 2}, {10, 5}}, {{0, 0}, {10, 5}}},
        {"a turn stays", {{0, 0}, {5, 0}, {5, 5}}, {{0, 0}, {5, 0}, {5, 5}}},
        {"a reversal stays", {{0, 0}, {5, 0}, {2, 0}}, {{0, 0}, {5, 0}, {2, 0}}},
        // (3, 1) is not on the line from (0, 0) to (6, 3): it is a point of the shape.
        {"nearly straight stays", {{0, 0}, {3, 1}, {6, 3}}, {{0, 0}, {3, 1}, {6, 3}}},
        {"a mesh line at printer resolution",
         {{10, 50}, {10, 50}, {10, 49}, {10, 47}, {11, 46}, {11, 46}, {12, 45}, {13, 45}, {14, 45}},
         {{10, 50}, {10, 47}, {12, 45}, {14, 45}}},
        {"the polygon's closing points on its baseline",
         {{10, 90}, {10, 50}, {20, 50}, {30, 50}, {30, 90}},
         {{10, 90}, {10, 50}, {30, 50}, {30, 90}}},
        // Differences of 2^32 and their products of 2^64 do not overflow.
        {"coordinates at the ends of 32 bits",
         {{INT_MIN, INT_MIN}, {0, 1}, {INT_MAX, INT_MAX}, {INT_MAX, INT_MIN}},
         {{INT_MIN, INT_MIN}, {0, 1}, {INT_MAX, INT_MAX}, {INT_MAX, INT_MIN}}},
        {"a diagonal across all of 32 bits",
         {{INT_MIN, INT_MIN}, {0, 0}, {INT_MAX, INT_MAX}},
         {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}}},
        // Differences of 2^30 - 1 and of 2^30, on either side of the 64-bit products' reach.
        {"a diagonal of steps just within 30 bits",
         {{0, 0}, {kJust, kJust}, {2 * kJust, 2 * kJust}, {0, 1}},
         {{0, 0}, {2 * kJust, 2 * kJust}, {0, 1}}},
        {"steps of 2^30 on a diagonal and off it",
         {{-(1 << 30), -(1 << 30)}, {0, 0}, {1 << 30, 1 << 30}, {0, (1 << 30) - 1}},
         {{-(1 << 30), -(1 << 30)}, {1 << 30, 1 << 30}, {0, (1 << 30) - 1}}},
        {"a long straight run at the ends of 32 bits",
         {{INT_MIN, 0}, {-1, 0}, {INT_MAX, 0}},
         {{INT_MIN, 0}, {INT_MAX, 0}}},
    };
    Points kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dropRedundantPoints(c.points, kept);
        EXPECT_EQ(kept, c.kept);
    }
}

}  // namespace
}  // namespace karvo::surface
