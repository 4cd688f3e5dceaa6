// The canvas size of a caption.
#include "ui/canvas_sizes.h"

namespace karvo::ui {

std::optional<CanvasSize> canvasSizeForCaption(std::string_view caption) {
    for (const auto& size : kCanvasSizes)
        if (size.caption == caption) return size;
    return std::nullopt;
}

}  // namespace karvo::ui
