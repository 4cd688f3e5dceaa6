// The seven canvas sizes of the size button: the canvas window's client area for each
// caption.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace karvo::ui {

/// One of the seven canvas sizes: the canvas window's client area in twips.
struct CanvasSize {
    char letter;               ///< 'a' .. 'g'
    std::string_view caption;  ///< the size button's caption
    float ViewW;
    float ViewH;
    bool hidesHorizontalBar;
};

inline constexpr std::array<CanvasSize, 7> kCanvasSizes{{
    {'a', "サイズ Ａ", 11907, 10500, true},
    {'b', "サイズ Ｂ", 11500, 10000, false},
    {'c', "サイズ Ｃ", 11000, 9500, false},
    {'d', "サイズ Ｄ", 10500, 9000, false},
    {'e', "サイズ Ｅ", 10000, 8500, false},
    {'f', "サイズ Ｆ", 10000, 8000, false},
    {'g', "サイズ Ｇ", 10000, 7500, false},
}};

/// The canvas size of a size button caption; none for a caption outside the seven.
[[nodiscard]] std::optional<CanvasSize> canvasSizeForCaption(std::string_view caption);

}  // namespace karvo::ui
