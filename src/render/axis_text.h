// SPDX-License-Identifier: MIT
// The end values and labels of a graph's three axes, called by the frame drawer.
#pragma once

#include "model/format_data.h"
#include "render/geometry.h"
#include "render/target.h"

namespace karvo::render {

/// What every number and label drawer receives: the graph, the target, and the item's
/// character size s from the format file.
struct AxisTextContext {
    const model::FormatData& format;
    const GraphGeometry& geometry;
    const Target& target;
    float size = 0;
};

/// Draws, in this order and only when their character size is above 0, the X numbers
/// (when XMN differs from XMX), the X label, the Y numbers (when YMN differs from YMX), the
/// Y label, the Z numbers and the Z label. Each drawer gets the font width w in device
/// units and the character height h in page millimetres.
void drawAxisTexts(const model::FormatData& f, const GraphGeometry& g, const Target& t);

void XnbDrw(const AxisTextContext& c, float w, double h);
void XlbDrw(const AxisTextContext& c, float w, double h);
void YnbDrw(const AxisTextContext& c, float w, double h);
void YlbDrw(const AxisTextContext& c, float w, double h);
void ZnbDrw(const AxisTextContext& c, float w, double h);
void ZlbDrw(const AxisTextContext& c, float w, double h);

}  // namespace karvo::render
