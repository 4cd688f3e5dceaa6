// SPDX-License-Identifier: MIT
// The PNG file of a drawn page: 8-bit RGB rows, each with one fixed filter, deflated at a
// fixed level (a large picture in pieces of rows on several threads, the same file on one core
// and on many), written piece by piece as they are made.
#pragma once

#include <QImage>
#include <cstddef>
#include <functional>
#include <string_view>

namespace karvo::output {

/// How the rows are filtered before they are deflated (PNG filter types 0 to 2).
enum class PngFilter { None = 0, Sub = 1, Up = 2 };

/// The settings of encodePng.
struct PngSettings {
    PngFilter filter = PngFilter::None;
    int level = 4;  ///< zlib's level, 0 to 9
};

/// A picture handed to encodePng row by row.
struct PngRows {
    int width = 0;
    int height = 0;
    int dotsPerMeterX = 0;  ///< 0 or less: no pHYs chunk
    int dotsPerMeterY = 0;
    /// Row y's `width` RGB32 pixels; asked for once per row, from the top. The pixels need
    /// only last until the next call.
    std::function<const QRgb*(int y)> row;
};

/// Writes the picture of `rows` as encodePng writes an image of those pixels.
[[nodiscard]] bool encodePng(const PngRows& rows,
                             const std::function<bool(std::string_view)>& write,
                             const PngSettings& settings = {});

/// Writes `image` as a PNG file through `write`, which takes the file's bytes in order, in
/// pieces of up to about 64 KiB: 8-bit RGB without interlace, the image's resolution in a
/// pHYs chunk when it has one. Returns false (with nothing more written) when zlib fails or
/// `write` returns false.
[[nodiscard]] bool encodePng(const QImage& image,
                             const std::function<bool(std::string_view)>& write,
                             const PngSettings& settings = {});

}  // namespace karvo::output
