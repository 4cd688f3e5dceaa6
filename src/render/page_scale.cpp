// SPDX-License-Identifier: MIT
// Page scaling of each target.
#include "render/page_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/arithmetic.h"
#include "render/draw_fault.h"

namespace karvo::render {

Factors screenFactors(TwipsPerPixel screen) {
    Factors f;
    // Twips per millimetre over twips per pixel leaves pixels per millimetre: at 15 twips per
    // pixel, about 3.78. Neither resolution may be 0.
    f.devPerMmX = static_cast<float>(kTwipsPerMm / screen.x);
    f.devPerMmY = static_cast<float>(kTwipsPerMm / screen.y);
    return f;
}

TwipsPerPixel devicePixels(TwipsPerPixel screen, float ratio) {
    // Smaller pixels hold fewer twips: 15 at a ratio of 1.5 gives 10.
    return {screen.x / ratio, screen.y / ratio};
}

Factors screenFactors(TwipsPerPixel screen, float ratio) {
    Factors f = screenFactors(devicePixels(screen, ratio));
    f.devPerScrPxX = ratio;
    f.devPerScrPxY = ratio;
    return f;
}

Factors printerFactors(TwipsPerPixel screen, TwipsPerPixel printer) {
    Factors f;
    // The twips cancel here too: 15 on the screen over 2.4 on the printer makes 6.25 printer
    // pixels per screen pixel.
    f.devPerScrPxX = screen.x / printer.x;
    f.devPerScrPxY = screen.y / printer.y;
    f.devPerMmX = static_cast<float>(kTwipsPerMm / printer.x);
    f.devPerMmY = static_cast<float>(kTwipsPerMm / printer.y);
    return f;
}

Factors metafileFactors(TwipsPerPixel screen) {
    Factors f;
    // The device unit is the twip itself, so a screen pixel's twips are already the factor.
    f.devPerScrPxX = screen.x;
    f.devPerScrPxY = screen.y;
    f.devPerMmX = kMetaTwipsPerMm;
    f.devPerMmY = kMetaTwipsPerMm;
    return f;
}

MetaWindow MetaScl(const Selection& s) {
    MetaWindow w;
    const auto originOf = [](float a, float b) {
        // Taking the smaller corner lets the selection be drawn in either direction.
        return a != b ? devRound(std::min(a, b) * kMetaTwipsPerMm) : 0;
    };
    w.origin = {originOf(s.x1, s.x2), originOf(s.y1, s.y2)};
    w.extX = devRound(std::fabs(s.x2 - s.x1) * kMetaTwipsPerMm);
    w.extY = devRound(std::fabs(s.y2 - s.y1) * kMetaTwipsPerMm);
    // Catches either extent rounding to 0, not just equal corners. The product is taken in 64 bits
    // because two large 32-bit extents could overflow.
    if (static_cast<long long>(w.extX) * w.extY == 0) {
        w.extX = devRound(PageW);
        w.extY = devRound(PageH);
    }
    return w;
}

bool metaWindowFits(const Selection& selection) {
    MetaWindow w;
    try {
        w = MetaScl(selection);
    } catch (const DrawFault&) {  // a corner beyond any device's coordinates
        return false;
    }
    const auto fits = [](std::int64_t v) { return v >= -32768 && v <= 32767; };
    // The far corner needs its own test: origin 20000 and extent 15000 each fit, but their sum
    // 35000 does not. It is added in 64 bits so that the sum itself cannot overflow.
    return fits(w.origin.x) && fits(w.origin.y) && fits(w.extX) && fits(w.extY) &&
           fits(std::int64_t{w.origin.x} + w.extX) && fits(std::int64_t{w.origin.y} + w.extY);
}

}  // namespace karvo::render
