// SPDX-License-Identifier: MIT
// The graph's arithmetic rules: 16-bit counts that stop the graph on overflow instead of
// wrapping, and device rounding to the nearest integer with halves to even.
#pragma once

#include <cmath>
#include <cstdint>

#include "render/draw_fault.h"

namespace karvo::render {

/// a + b in 16-bit signed arithmetic; a result beyond -32768..32767 is a fault.
[[nodiscard]] inline std::int16_t add16(int a, int b) {
    const int r = a + b;
    if (r < -32768 || r > 32767) throw DrawFault("16-bit overflow");
    return static_cast<std::int16_t>(r);
}

/// a · b in 16-bit signed arithmetic; a result beyond -32768..32767 is a fault.
[[nodiscard]] inline std::int16_t mul16(int a, int b) {
    const long long r = static_cast<long long>(a) * b;
    if (r < -32768 || r > 32767) throw DrawFault("16-bit overflow");
    return static_cast<std::int16_t>(r);
}

/// A device coordinate: `v` rounded to the nearest integer, halves to even. A value that is
/// not finite or does not fit 32 bits is a fault.
[[nodiscard]] inline std::int32_t devRound(double v) {
    // Every drawn point is rounded, so this is done without a library call: below 2^51 in
    // magnitude, v + 1.5 * 2^52 lies where the doubles are the integers, so the addition rounds
    // v in the current rounding mode (nearest, halves to even), and the subtraction is exact.
    // 1.5 * 2^52 is even, so a half goes to the same integer as std::nearbyint takes it to.
    // Larger values and NaN are kept as they are and fail the range check below.
    constexpr double kRounder = 6755399441055744.0;     // 1.5 * 2^52
    constexpr double kExactBelow = 2251799813685248.0;  // 2^51
    const double r = std::fabs(v) < kExactBelow ? (v + kRounder) - kRounder : v;
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw DrawFault("coordinate out of range");
    return static_cast<std::int32_t>(r);
}

/// The same rounding for single-precision products, which must not be widened first.
[[nodiscard]] inline std::int32_t devRound(float v) { return devRound(static_cast<double>(v)); }

/// Degrees to radians with the program's single-precision factor.
inline constexpr float kDegToRad = 0.0174532f;

}  // namespace karvo::render
