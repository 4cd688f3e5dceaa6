// SPDX-License-Identifier: MIT
// The axis numbers and labels of a graph: two numbers per axis at its ends and one label
// per axis, each turned along the direction it runs.
#include "render/axis_text.h"

#include <cmath>
#include <string>

#include "render/arithmetic.h"
#include "render/text_fonts.h"

namespace karvo::render {

// Walks one table of six items, so the table order is the drawing order, and hands each drawer a
// cell width and height derived from the item's size. With a factor of 1, size 4 and 4 device
// units per mm, w is 8 and h is 1.5 · 8 / 4 = 3 mm.
void drawAxisTexts(const model::FormatData& f, const GraphGeometry& g, const Target& t) {
    // A size s is a cell 2·s screen pixels wide; X items scale by the horizontal factor,
    // Y and Z items by the vertical one.
    const float kx = t.factors.devPerScrPxX;
    const float ky = t.factors.devPerScrPxY;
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
        // Written as a negated test so that a NaN size is skipped too, along with zero and
        // negative ones.
        if (!(item.size > 0) || !item.shown) continue;
        const float w = 2.0f * item.scale * item.size;
        const double h = 1.5 * w / t.factors.devPerMmY;
        item.draw(AxisTextContext{f, g, t, item.size}, w, h);
    }
}

namespace {

// One drawer's font on its target: made on entry, restored on exit; measures and writes
// texts in page millimetres as the target's rules say.
class DrawerFont {
  public:
    // `sample` matters only where fonts are fitted to the screen: FSize then derives the page
    // font's width from it, otherwise w is taken as it is.
    DrawerFont(const AxisTextContext& c, float w, int escapement, std::string_view sample)
        : m_t(c.target) {
        const std::string& face = c.format.LabelFace;
        const double width =
            m_t.rules.fitFontsToScreen ? FSize(m_t, w, escapement, face, sample) : w;
        m_t.page.selectFont(makeFont(face, width, escapement));
        // The measuring font is 2·s wide without the page factor, since width() divides by the
        // screen's own factor.
        if (m_t.rules.measureOnScreen)
            m_t.screen.selectFont(makeFont(face, 2.0 * c.size, escapement));
    }
    // Tests the same rule as the constructor, so each restore matches a selection; the rules must
    // not change while the font lives.
    ~DrawerFont() {
        if (m_t.rules.measureOnScreen) m_t.screen.restoreFont();
        m_t.page.restoreFont();
    }
    // A copy would restore the fonts a second time.
    DrawerFont(const DrawerFont&) = delete;
    DrawerFont& operator=(const DrawerFont&) = delete;

    // Each surface is paired with its own factor, so the result is in page millimetres whichever
    // one measured.
    [[nodiscard]] double width(std::string_view text) const {
        if (m_t.rules.measureOnScreen)
            return textWidthMm(m_t.screen, m_t.screenFactors.devPerMmX, text);
        return textWidthMm(m_t.page, m_t.factors.devPerMmX, text);
    }

    /// The height of a text line on the printer, in page millimetres.
    [[nodiscard]] double deviceHeight() const {
        return m_t.page.textHeight() / m_t.factors.devPerMmY;
    }

    // devRound throws DrawFault for a point beyond 32 bits; the destructor still restores the
    // fonts then.
    void draw(double x, double y, std::string_view text) const {
        m_t.page.drawText(
            {devRound(x * m_t.factors.devPerMmX), devRound(y * m_t.factors.devPerMmY)}, text);
    }

  private:
    const Target& m_t;
};

// Cosine and sine of FXD (ca, sa) and of FYD (cb, sb). With y growing down the page, the X axis
// runs along (ca, sa) and the Y axis along (cb, -sb).
struct Angles {
    double ca, sa, cb, sb;
};

Angles anglesOf(const model::FormatData& f) {
    const double a = f.FXD * kDegToRad;
    const double b = f.FYD * kDegToRad;
    return {std::cos(a), std::sin(a), std::cos(b), std::sin(b)};
}

// Font escapements are in tenths of a degree, so 0.25 degrees gives 2.5 and, halves going to even,
// 2.
int tenths(float degrees) { return devRound(degrees * 10.0f); }

// A fixed sample gives both numbers of an axis the same font, however many digits they have.
constexpr std::string_view kNumberSample = "10";

}  // namespace

// Each number runs along the Y direction and starts 1.1 of its width before its corner, so it ends
// 0.1 short of it: with FYD 0 and a 10 mm text, from 11 mm to 1 mm left. The maximum also moves h
// / 1.3 back along the X axis.
void XnbDrw(const AxisTextContext& c, float w, double h) {
    const auto& f = c.format;
    const auto& g = c.geometry;
    const Angles a = anglesOf(f);
    const DrawerFont font(c, w, tenths(f.FYD), kNumberSample);
    const std::string mn = formatNumber(f.XMN, f.XND);
    const double tw1 = font.width(mn);
    font.draw(g.OrgX - 1.1 * tw1 * a.cb, g.OrgY + 1.1 * tw1 * a.sb, mn);
    const std::string mx = formatNumber(f.XMX, f.XND);
    const double tw2 = font.width(mx);
    font.draw(g.XEndX - 1.1 * tw2 * a.cb - h * a.ca / 1.3,
              g.XEndY + 1.1 * tw2 * a.sb - h * a.sa / 1.3, mx);
}

void XlbDrw(const AxisTextContext& c, float w, double h) {
    const auto& f = c.format;
    const auto& g = c.geometry;
    const Angles a = anglesOf(f);
    // Negated because a positive escapement turns the text upwards, while a positive FXD takes the
    // axis down the page.
    const DrawerFont font(c, w, tenths(-f.FXD), f.XLabel);
    const double tw = font.width(f.XLabel);
    const double mx = (g.OrgX + g.XEndX) / 2.0, my = (g.OrgY + g.XEndY) / 2.0;
    // Half a width back along the axis centres the label; half a height against the Y direction
    // moves it off the axis, away from the box.
    font.draw(mx - tw / 2 * a.ca - h / 2 * a.cb, my - tw / 2 * a.sa + h / 2 * a.sb, f.XLabel);
}

void YnbDrw(const AxisTextContext& c, float w, double h) {
    const auto& f = c.format;
    const auto& g = c.geometry;
    const Angles a = anglesOf(f);
    const DrawerFont font(c, w, tenths(f.FYD), kNumberSample);
    const auto one = [&](float value, float cx, float cy) {
        const std::string text = formatNumber(value, f.YND);
        const double tw = font.width(text);
        // The printer offsets the numbers by its own text height.
        const double hh = c.target.rules.fitFontsToScreen ? font.deviceHeight() : h;
        font.draw(cx - tw / 2 * a.cb + hh / 4 * a.ca, cy + tw / 2 * a.sb + hh / 4 * a.sa, text);
    };
    // The Y values stand on the edge from the X axis's end to the far corner, not on the one
    // through the origin.
    one(f.YMN, g.XEndX, g.XEndY);
    one(f.YMX, g.FarX, g.FarY);
}

void YlbDrw(const AxisTextContext& c, float w, double h) {
    const auto& f = c.format;
    const auto& g = c.geometry;
    const Angles a = anglesOf(f);
    const DrawerFont font(c, w, tenths(f.FYD), f.YLabel);
    const double tw = font.width(f.YLabel);
    const double mx = (g.XEndX + g.FarX) / 2.0, my = (g.XEndY + g.FarY) / 2.0;
    // Centred on that same edge, then pushed half a height outwards along the X direction.
    font.draw(mx - tw / 2 * a.cb + h / 2 * a.ca, my + tw / 2 * a.sb + h / 2 * a.sa, f.YLabel);
}

void ZnbDrw(const AxisTextContext& c, float w, double h) {
    const auto& f = c.format;
    const auto& g = c.geometry;
    const DrawerFont font(c, w, 0, kNumberSample);
    // A negative Z direction puts ZMX at the floor of the box.
    const bool downwards = f.LDR < 1;
    // Any LDR below 1, zero included, swaps the two values.
    const std::string bottom = formatNumber(downwards ? f.ZMX : f.ZMN, f.ZND);
    const std::string top = formatNumber(downwards ? f.ZMN : f.ZMX, f.ZND);
    const double tw1 = font.width(bottom);
    const double w0 = font.width("0");
    // Subtracting the text's own width aligns it right, half a "0" from the axis: a 6 mm text with
    // a 2 mm zero starts 7 mm left and ends 1 mm left.
    font.draw(g.OrgX - tw1 - w0 / 2, g.OrgY - h / 1.5, bottom);
    const double tw2 = font.width(top);
    font.draw(g.TopX - tw2 - w0 / 2, g.TopY - h / 3, top);
}

void ZlbDrw(const AxisTextContext& c, float w, double h) {
    const auto& f = c.format;
    const auto& g = c.geometry;
    const DrawerFont font(c, w, 900, f.ZLabel);
    const double tw = font.width(f.ZLabel);
    const double mx = (g.OrgX + g.TopX) / 2.0, my = (g.OrgY + g.TopY) / 2.0;
    // At 90 degrees the text runs up the page, so it starts half its width below the axis's middle
    // to be centred on it.
    font.draw(mx - 2 * h, my + tw / 2, f.ZLabel);
}

}  // namespace karvo::render
