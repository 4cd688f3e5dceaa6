// SPDX-License-Identifier: MIT
// Axis numbers and labels: number patterns, fonts and escapements, reference points on a
// surface whose text widths are known, and the printer's font fitting.
#include "render/axis_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/text_fonts.h"
#include "support/recording_surface.h"
#include "support/targets.h"

namespace karvo::render {
namespace {

using test::FontOp;
using test::RecordingSurface;
using test::TextOp;

TEST(NumberPattern, FixedDecimalsWithSign) {
    struct Case {
        float value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {12.345f, 0, "12"},
        {12.345f, 1, "12.3"},
        {12.345f, 2, "12.35"},
        {12.345f, 3, "12.345"},
        {12.345f, 4, "12.3450"},
        {12.345f, 5, "12.34500"},
        {12.345f, 6, "12.345000"},
        {0, 2, "0.00"},
        {100, 2, "100.00"},
        {-3.5f, 1, "-3.5"},
        {-3.5f, 0, "-4"},
        {2.5f, 0, "2"},
        {9999999, 0, "9999999"},
        {0.75f, 1, "0.8"},
        {-12.5f, 3, "-12.500"},
        // A negative value keeps its sign even when it rounds to zero; zero has none.
        {-0.001f, 2, "-0.00"},
        {-0.0004f, 3, "-0.000"},
        {-0.4f, 0, "-0"},
        {-0.0f, 3, "0.000"},
        {0.0004f, 3, "0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " d=" << c.decimals);
        EXPECT_EQ(formatNumber(c.value, c.decimals), c.text);
    }
}

TEST(TextFonts, FontCellIsOneAndAHalfTimesItsWidth) {
    EXPECT_EQ(makeFont("ＭＳ Ｐ明朝", 10, 300), (surface::FontSpec{"ＭＳ Ｐ明朝", 15, 10, 300}));
    // round(1.5 · 9) = round(13.5) = 14 and round(1.5 · 7) = 10.5 → 10: halves to even.
    EXPECT_EQ(makeFont("f", 9, 0).height, 14);
    EXPECT_EQ(makeFont("f", 7, 0).height, 10);
    EXPECT_EQ(makeFont("f", 2.5, 0).width, 2);
}

// A graph with its corners, drawn on a screen-like recording surface at 5 device units per
// millimetre. Text measures 1 device unit per character per unit of font width, so with
// character size 5 (font width 10) every character is 2 mm wide and h = 1.5 · 10 / 5 = 3 mm.
struct TextFixture {
    model::FormatData f;
    GraphGeometry g;
    RecordingSurface page, screen;
    Target t;

    TextFixture(float fxd, float fyd, const TargetRules& rules = kScreenRules)
        : t(test::targetOf(rules, page, screen)) {
        f.FXD = fxd;
        f.FYD = fyd;
        f.LabelFace = "ＭＳ Ｐ明朝";
        f.XNumSize = f.YNumSize = f.ZNumSize = f.XLabSize = f.YLabSize = f.ZLabSize = 5;
        f.XND = 2;
        f.XMN = 0;
        f.XMX = 100;
        f.YND = 1;
        f.YMN = -3.5f;
        f.YMX = 40;
        f.ZND = 0;
        f.ZMN = 10;
        f.ZMX = 250;
        f.LDR = 1;
        f.XLabel = "X軸";
        f.YLabel = "Y";
        f.ZLabel = "高さ方向";
        g.TopX = 50;
        g.TopY = 60;
        g.OrgX = 50;
        g.OrgY = 100;
        const double a = fxd * 0.0174532f, b = fyd * 0.0174532f;
        g.XEndX = static_cast<float>(50 + 60 * std::cos(a));
        g.XEndY = static_cast<float>(100 + 60 * std::sin(a));
        g.FarX = static_cast<float>(g.XEndX + 40 * std::cos(b));
        g.FarY = static_cast<float>(g.XEndY - 40 * std::sin(b));
        t.factors.devPerMmX = t.factors.devPerMmY = 5;
    }

    std::vector<TextOp> texts() {
        drawAxisTexts(f, g, t);
        return page.all<TextOp>();
    }
};

surface::DevPoint dev(double x, double y) {
    return {static_cast<int>(std::nearbyint(x * 5)), static_cast<int>(std::nearbyint(y * 5))};
}

TEST(AxisText, ReferencePointsOfEveryDrawer) {
    for (const auto& [fxd, fyd] :
         {std::pair{30.0f, 20.0f}, std::pair{0.0f, 0.0f}, std::pair{10.0f, 60.0f}}) {
        SCOPED_TRACE(testing::Message() << "FXD " << fxd << " FYD " << fyd);
        TextFixture x(fxd, fyd);
        const auto texts = x.texts();
        ASSERT_EQ(texts.size(), 9u);
        const double a = fxd * 0.0174532f, b = fyd * 0.0174532f;
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        const double h = 3;
        const auto& g = x.g;
        struct Expect {
            const char* text;
            double x, y;
            int escapement;
        };
        const int ey = static_cast<int>(std::nearbyint(fyd * 10));
        const int ex = static_cast<int>(std::nearbyint(-fxd * 10));
        const double ox = g.OrgX, oy = g.OrgY, ax = g.XEndX, ay = g.XEndY, bx = g.FarX, by = g.FarY;
        const Expect expect[] = {
            // X numbers: "0.00" 8 mm, "100.00" 12 mm, along the Y direction.
            {"0.00", ox - 1.1 * 8 * cb, oy + 1.1 * 8 * sb, ey},
            {"100.00", ax - 1.1 * 12 * cb - h * ca / 1.3, ay + 1.1 * 12 * sb - h * sa / 1.3, ey},
            // X label "X軸" 4 mm, centred on O–A, half a cell outside.
            {"X軸", (ox + ax) / 2 - 2 * ca - h / 2 * cb, (oy + ay) / 2 - 2 * sa + h / 2 * sb, ex},
            // Y numbers "-3.5" 8 mm at A, "40.0" 8 mm at B.
            {"-3.5", ax - 4 * cb + h / 4 * ca, ay + 4 * sb + h / 4 * sa, ey},
            {"40.0", bx - 4 * cb + h / 4 * ca, by + 4 * sb + h / 4 * sa, ey},
            // Y label "Y" 2 mm, centred on A–B.
            {"Y", (ax + bx) / 2 - 1 * cb + h / 2 * ca, (ay + by) / 2 + 1 * sb + h / 2 * sa, ey},
            // Z numbers: "10" 4 mm at the floor, "250" 6 mm at the top; W0 = 2 mm.
            {"10", 50 - 4 - 1, 100 - h / 1.5, 0},
            {"250", 50 - 6 - 1, 60 - h / 3, 0},
            // Z label "高さ方向" 8 mm, upwards, two cells left of the axis.
            {"高さ方向", 50 - 2 * h, 80 + 4, 900},
        };
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(expect[i].text);
            EXPECT_EQ(texts[i].text, expect[i].text);
            EXPECT_EQ(texts[i].ref, dev(expect[i].x, expect[i].y));
            EXPECT_EQ(texts[i].font,
                      (surface::FontSpec{"ＭＳ Ｐ明朝", 15, 10, expect[i].escapement}));
        }
    }
}

TEST(AxisText, WorkedZNumberPoint) {
    // O = (50, 100), T = (50, 60), h = 3, W0 = 2 and a bottom text 4 mm wide: (45, 98).
    TextFixture x(30, 20);
    x.f.XNumSize = x.f.YNumSize = x.f.XLabSize = x.f.YLabSize = x.f.ZLabSize = 0;
    const auto texts = x.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].ref, dev(45, 98));
}

TEST(AxisText, NegativeDirectionPutsZmxAtTheFloor) {
    struct Case {
        std::int16_t ldr;
        const char* bottom;
        const char* top;
    };
    for (const Case& c : {Case{-1, "250", "10"}, Case{-2, "250", "10"}, Case{1, "10", "250"},
                          Case{2, "10", "250"}}) {
        SCOPED_TRACE(c.ldr);
        TextFixture x(30, 20);
        x.f.LDR = c.ldr;
        x.f.XNumSize = x.f.YNumSize = x.f.XLabSize = x.f.YLabSize = x.f.ZLabSize = 0;
        const auto texts = x.texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, c.bottom);
        EXPECT_EQ(texts[1].text, c.top);
    }
}

TEST(AxisText, SizesAndEqualRangesChooseTheDrawers) {
    struct Case {
        const char* name;
        std::function<void(model::FormatData&)> change;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"equal X ends hide the X numbers",
         [](model::FormatData& f) { f.XMX = f.XMN; },
         {"X軸", "-3.5", "40.0", "Y", "10", "250", "高さ方向"}},
        {"equal Y ends hide the Y numbers",
         [](model::FormatData& f) { f.YMN = f.YMX; },
         {"0.00", "100.00", "X軸", "Y", "10", "250", "高さ方向"}},
        {"equal Z ends are still drawn",
         [](model::FormatData& f) { f.ZMN = f.ZMX = 7; },
         {"0.00", "100.00", "X軸", "-3.5", "40.0", "Y", "7", "7", "高さ方向"}},
        {"sizes of 0 or less hide their item",
         [](model::FormatData& f) {
             f.XNumSize = 0;
             f.YLabSize = -1;
             f.ZLabSize = 0;
         },
         {"X軸", "-3.5", "40.0", "10", "250"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextFixture x(30, 20);
        c.change(x.f);
        std::vector<std::string> got;
        for (const auto& t : x.texts()) got.push_back(t.text);
        EXPECT_EQ(got, c.texts);
    }
}

TEST(AxisText, EveryDrawerLeavesTheFontItFound) {
    TextFixture x(30, 20);
    x.texts();
    int depth = 0, fonts = 0;
    for (const auto& op : x.page.ops) {
        if (const auto* f = std::get_if<FontOp>(&op)) {
            depth += f->font.face.empty() ? -1 : 1;
            fonts += f->font.face.empty() ? 0 : 1;
            EXPECT_GE(depth, 0);
            EXPECT_LE(depth, 1);
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(fonts, 6);  // one font per drawer
}

TEST(AxisText, MetafileMeasuresOnTheScreenInAScreenSizeFont) {
    TextFixture x(0, 0, kMetafileRules);
    x.screen.charWidth = 2;  // the screen font is twice as wide per unit as the page's
    x.t.factors.devPerScrPxX = x.t.factors.devPerScrPxY = 15;
    x.t.screenFactors.devPerMmX = x.t.screenFactors.devPerMmY = 5;
    x.f.XNumSize = x.f.YNumSize = x.f.XLabSize = x.f.YLabSize = x.f.ZLabSize = 0;
    const auto texts = x.texts();
    ASSERT_EQ(texts.size(), 2u);
    // The recorded font is scaled to the target: width 2 · 15 · 5 = 150, height 225.
    EXPECT_EQ(texts[0].font, (surface::FontSpec{"ＭＳ Ｐ明朝", 225, 150, 0}));
    // Measured on the screen with a font of width round(2·s) = 10: "10" is 2 · 2 · 10 / 5 = 8 mm,
    // "0" 4 mm; h = 1.5 · 150 / 5 = 45 mm.
    EXPECT_EQ(texts[0].ref, dev(50 - 8 - 2, 100 - 45 / 1.5));
    const auto screenFonts = x.screen.all<FontOp>();
    ASSERT_FALSE(screenFonts.empty());
    EXPECT_EQ(screenFonts[0].font, (surface::FontSpec{"ＭＳ Ｐ明朝", 15, 10, 0}));
}

// FSize: the screen measures 1 unit per character per font width at 4 px/mm; the printer at
// 24 px/mm measures `printerScale` units per character per font width.
struct FitFixture {
    RecordingSurface screen, printer;
    Target t;
    explicit FitFixture(double printerScale) : t(test::targetOf(kPrinterRules, printer, screen)) {
        printer.charWidth = printerScale;
        t.factors.devPerScrPxX = t.factors.devPerScrPxY = 6;
        t.factors.devPerMmX = t.factors.devPerMmY = 24;
        t.screenFactors.devPerMmX = t.screenFactors.devPerMmY = 4;
    }
};

TEST(FontFitting, FindsThePrinterWidthOfTheScreenText) {
    struct Case {
        const char* name;
        double printerScale;
        const char* sample;
        double expected;
    };
    const Case cases[] = {
        // Exactly proportional: the search stops at 1.00 × width.
        {"proportional", 1.0, "10", 60.0},
        // The first candidate, 0.76 × 60 = 45.6 (drawn 46), already prints wider: interpolate
        // from (0, 0): 45.6 × TWs / TWp = 45.6 × 60 / 92.
        {"printer wider from the start", 2.0, "10", 45.6 * 60.0 / 92.0},
        // Never as wide up to 1.75 × width.
        {"printer always narrower", 0.5, "10", 105.0},
        // An empty sample: both widths 0 at once, no interpolation (and nothing measured).
        {"empty sample", 1.0, "", 45.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FitFixture x(c.printerScale);
        EXPECT_NEAR(FSize(x.t, 60, 0, "ＭＳ Ｐ明朝", c.sample), c.expected, 1e-4);
        // Both devices are left with the fonts they had.
        for (const auto* s : {&x.screen, &x.printer}) {
            const auto fonts = s->all<FontOp>();
            EXPECT_EQ(fonts.size() % 2, 0u);
            if (*c.sample == '\0')
                EXPECT_TRUE(fonts.empty());
            else
                EXPECT_TRUE(!fonts.empty() && fonts.back().font.face.empty());
        }
    }
}

// A long text is fitted by its first 4096 bytes, cut before a character.
TEST(FontFitting, FitsALongTextByItsStart) {
    std::string text;
    while (text.size() < 4095) text += "a";
    text += "日本語";  // its first character straddles byte 4096
    EXPECT_EQ(fittingSample(text), std::string(4095, 'a'));
    EXPECT_EQ(fittingSample("short"), "short");
    FitFixture whole(2.0), start(2.0);
    EXPECT_EQ(FSize(whole.t, 60, 0, "ＭＳ Ｐ明朝", text + std::string(100000, 'b')),
              FSize(start.t, 60, 0, "ＭＳ Ｐ明朝", std::string(4095, 'a')));
}

TEST(FontFitting, StopsAtTheFirstCrossing) {
    FitFixture x(1.0);
    (void)FSize(x.t, 60, 0, "ＭＳ Ｐ明朝", "10");
    // Candidates 0.76 .. 1.00 × width: 25 printer fonts, never a wider one.
    const auto fonts = x.printer.all<FontOp>();
    int made = 0, widest = 0;
    for (const auto& f : fonts)
        if (!f.font.face.empty()) ++made, widest = std::max(widest, f.font.width);
    EXPECT_EQ(made, 25);
    EXPECT_EQ(widest, 60);
}

TEST(AxisText, PrinterFontsComeFromFontFitting) {
    TextFixture x(0, 0, kPrinterRules);
    x.t.factors.devPerScrPxX = x.t.factors.devPerScrPxY = 1;
    x.t.screenFactors = x.t.factors;
    x.f.XNumSize = x.f.XLabSize = x.f.YLabSize = x.f.ZNumSize = x.f.ZLabSize = 0;
    x.page.lineHeight = 2;  // the printer's text is twice as high as its font's cell
    const auto texts = x.texts();
    ASSERT_EQ(texts.size(), 2u);
    // Screen and printer measure alike: the search stops at the first candidate drawn 10 wide,
    // 0.95 × 10 = 9.5 (round 10), after 9.4 (round 9): PrnFontW = 9.5, cell round(14.25) = 14.
    EXPECT_EQ(texts[0].font, (surface::FontSpec{"ＭＳ Ｐ明朝", 14, 10, 0}));
    // Y numbers offset by a quarter of the printer's text height, 2 · 14 / 5 = 5.6 mm.
    const auto& g = x.g;
    EXPECT_EQ(texts[0].ref, dev(g.XEndX - 4 + 5.6 / 4, g.XEndY));
}

}  // namespace
}  // namespace karvo::render
