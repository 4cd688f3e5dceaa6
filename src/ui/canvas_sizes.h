// SPDX-License-Identifier: MIT
// The seven canvas sizes of the size button: the canvas window's client area for each size,
// and its caption in the user's language.
#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>
#include <string_view>

namespace karvo::ui {

/// One of the seven canvas sizes: the canvas window's client area in twips.
struct CanvasSize {
    char letter;               ///< 'a' .. 'g'
    std::string_view caption;  ///< the size button's caption, as the program writes it
    float ViewW;
    float ViewH;
    bool hidesHorizontalBar;
};

inline constexpr std::array<CanvasSize, 7> kCanvasSizes{{
    {'a', QT_TRANSLATE_NOOP("karvo", "サイズ Ａ"), 11907, 10500, true},
    {'b', QT_TRANSLATE_NOOP("karvo", "サイズ Ｂ"), 11500, 10000, false},
    {'c', QT_TRANSLATE_NOOP("karvo", "サイズ Ｃ"), 11000, 9500, false},
    {'d', QT_TRANSLATE_NOOP("karvo", "サイズ Ｄ"), 10500, 9000, false},
    {'e', QT_TRANSLATE_NOOP("karvo", "サイズ Ｅ"), 10000, 8500, false},
    {'f', QT_TRANSLATE_NOOP("karvo", "サイズ Ｆ"), 10000, 8000, false},
    {'g', QT_TRANSLATE_NOOP("karvo", "サイズ Ｇ"), 10000, 7500, false},
}};

/// The size button's caption of `size` in the user's language.
[[nodiscard]] QString sizeCaption(const CanvasSize& size);

/// The canvas size of a letter of the setting ('a' .. 'g'); none for another letter.
[[nodiscard]] std::optional<CanvasSize> canvasSizeForLetter(char letter);

}  // namespace karvo::ui
