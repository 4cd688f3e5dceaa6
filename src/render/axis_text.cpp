// The axis numbers and labels of a graph.
#include "render/axis_text.h"

namespace karvo::render {

void drawAxisTexts(const model::FormatData& f, const GraphGeometry& g, const Target& t) {
    const AxisTextContext c{f, g, t};
    // A size s is a cell 2·s screen pixels wide; X items scale by the horizontal factor,
    // Y and Z items by the vertical one.
    const float kx = t.factors.devPerScrPxX;
    const float ky = t.factors.devPerScrPxY;
    const auto height = [&](float w) { return 1.5 * w / t.factors.devPerMmY; };
    struct Item {
        float size;
        bool shown;
        float scale;
        void (*draw)(const AxisTextContext&, float, double);
    };
    const Item items[] = {
        {f.XNumSize, f.XMN != f.XMX, kx, XnbDrw}, {f.XLabSize, true, kx, XlbDrw},
        {f.YNumSize, f.YMN != f.YMX, ky, YnbDrw}, {f.YLabSize, true, ky, YlbDrw},
        {f.ZNumSize, true, ky, ZnbDrw},           {f.ZLabSize, true, ky, ZlbDrw},
    };
    for (const Item& item : items) {
        if (!(item.size > 0) || !item.shown) continue;
        const float w = 2.0f * item.scale * item.size;
        item.draw(c, w, height(w));
    }
}

// The drawers of the numbers and labels come with the program's text drawing.
void XnbDrw(const AxisTextContext&, float, double) {}
void XlbDrw(const AxisTextContext&, float, double) {}
void YnbDrw(const AxisTextContext&, float, double) {}
void YlbDrw(const AxisTextContext&, float, double) {}
void ZnbDrw(const AxisTextContext&, float, double) {}
void ZlbDrw(const AxisTextContext&, float, double) {}

}  // namespace karvo::render
