// SPDX-License-Identifier: MIT
// Fonts and text of the drawers.
#include "render/text_fonts.h"

#include <cmath>
#include <cstdio>

#include "render/arithmetic.h"

namespace karvo::render {

surface::FontSpec makeFont(std::string_view face, double w, int escapement) {
    return {std::string(face), devRound(1.5 * w), devRound(w), escapement};
}

std::string formatNumber(float value, int decimals) {
    // -0 is zero, not a negative value.
    const double v = value == 0 ? 0.0 : static_cast<double>(value);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

double textWidthMm(surface::DrawSurface& surface, float devPerMmX, std::string_view text) {
    return surface.textWidth(text) / devPerMmX;
}

float FSize(const Target& t, float width, int escapement, std::string_view face,
            std::string_view text) {
    // An empty text measures 0 in every font: the first width tried fits it.
    if (text.empty()) return static_cast<float>((0.75 + 0.01 * 1) * width);
    // Every width tried measures the whole text twice over; a long text is fitted by its
    // start, which runs in the same proportion on both devices.
    text = fittingSample(text);

    const double sw = width / t.factors.devPerScrPxX;
    double screenWidth = 0;
    {
        const surface::ScopedFont font(t.screen, makeFont(face, sw, escapement));
        screenWidth = textWidthMm(t.screen, t.screenFactors.devPerMmX, text);
    }

    double prevW = 0, prevC = 0, cw = 0;
    for (int i = 1; i <= 100; ++i) {
        cw = (0.75 + 0.01 * i) * width;
        double printed = 0;
        {
            const surface::ScopedFont font(t.page, makeFont(face, cw, escapement));
            printed = textWidthMm(t.page, t.factors.devPerMmX, text);
        }
        if (printed >= screenWidth) {
            if (printed != prevW)
                cw = prevC + (cw - prevC) * (screenWidth - prevW) / (printed - prevW);
            break;
        }
        prevW = printed;
        prevC = cw;
    }
    return static_cast<float>(cw);
}

std::string_view fittingSample(std::string_view text) {
    if (text.size() <= kFittingSample) return text;
    std::size_t end = kFittingSample;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) --end;
    return text.substr(0, end);
}

}  // namespace karvo::render
