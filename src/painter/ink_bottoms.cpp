// SPDX-License-Identifier: MIT
// The ink bottoms of an RGB32 image: raised by drawing, found again by a scan after a change
// made through the image itself.
#include "painter/ink_bottoms.h"

#include <algorithm>

namespace karvo::surface {
namespace {

constexpr QRgb kWhitePixel = 0xFFFFFFFF;

}  // namespace

InkBottoms::InkBottoms(QImage* image)
    : m_image(image != nullptr && image->format() == QImage::Format_RGB32 ? image : nullptr) {}

bool InkBottoms::known() {
    if (m_image == nullptr) return false;
    const QImage& image = *m_image;
    if (m_valid && m_key == image.cacheKey()) return true;
    // First use, or the pixels were changed through the image itself: look at every pixel.
    const int width = image.width();
    m_bottom.assign(static_cast<std::size_t>(width), -1);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (line[x] != kWhitePixel) m_bottom[static_cast<std::size_t>(x)] = y;
    }
    m_key = image.cacheKey();
    m_valid = true;
    return true;
}

void InkBottoms::mark(std::int64_t left, std::int64_t right, std::int64_t bottom) {
    if (!m_valid || bottom < 0) return;
    const std::int64_t last = static_cast<std::int64_t>(m_bottom.size()) - 1;
    const int row = static_cast<int>(std::min<std::int64_t>(bottom, m_image->height() - 1));
    for (std::int64_t x = std::max<std::int64_t>(left, 0); x <= std::min(right, last); ++x) {
        int& b = m_bottom[static_cast<std::size_t>(x)];
        b = std::max(b, row);
    }
}

void InkBottoms::markLine(DevPoint a, DevPoint b, int width) {
    // Caps, joins and the pen's half width stay within this margin of the two ends.
    const std::int64_t margin = std::max(width, 1) + 1;
    mark(std::int64_t{std::min(a.x, b.x)} - margin, std::int64_t{std::max(a.x, b.x)} + margin,
         std::int64_t{std::max(a.y, b.y)} + margin);
}

int InkBottoms::lowest(std::int64_t left, std::int64_t right) const {
    const std::int64_t last = static_cast<std::int64_t>(m_bottom.size()) - 1;
    int bottom = -1;
    for (std::int64_t x = std::max<std::int64_t>(left, 0); x <= std::min(right, last); ++x)
        bottom = std::max(bottom, m_bottom[static_cast<std::size_t>(x)]);
    return bottom;
}

PixelBuffer InkBottoms::pixels() const {
    const QImage& image = *m_image;
    // The painter writes to these pixels too. constBits() neither detaches the image nor
    // changes its cacheKey, as bits() would: the key then changes only when the pixels are
    // changed through the image itself, which is what known() looks for. (Qt documents
    // constBits() as not detaching; that it leaves the key alone is how Qt 6 keeps it.)
    auto* pixels = reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(image.constBits()));
    return {pixels, image.bytesPerLine() / 4, image.width(), image.height()};
}

}  // namespace karvo::surface
