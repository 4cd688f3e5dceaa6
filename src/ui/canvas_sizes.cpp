// SPDX-License-Identifier: MIT
// The canvas size of a caption, and the caption of a size.
#include "ui/canvas_sizes.h"

#include "language/language.h"

namespace karvo::ui {

QString sizeCaption(const CanvasSize& size) { return language::text(size.caption); }

std::optional<CanvasSize> canvasSizeForLetter(char letter) {
    for (const auto& size : kCanvasSizes)
        if (size.letter == letter) return size;
    return std::nullopt;
}

}  // namespace karvo::ui
