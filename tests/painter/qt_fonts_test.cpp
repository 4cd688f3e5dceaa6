// SPDX-License-Identifier: MIT
// Tests of the program's fonts on Qt: face substitution and GDI-like sizing on screen and
// printer resolutions.
#include "painter/qt_fonts.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPdfWriter>
#include <array>
#include <set>
#include <string>

#include "japanese/faces.h"
#include "japanese/ipa_faces.h"

namespace karvo::surface {
namespace {

// The order matters: the substitution test picks faces by index and pairs each with its own
// family.
constexpr std::array<const char*, 4> kFaces{"ＭＳ Ｐ明朝", "ＭＳ Ｐゴシック", "ＭＳ 明朝",
                                            "ＭＳ ゴシック"};

// Only the resolution counts, since nothing is drawn on the image. Qt keeps it in whole dots per
// metre: 96 dpi becomes 3780 and 600 dpi becomes 23622.
QImage imageAt(int dpi) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
}

TEST(QtFonts, ResolvesTheProgramsFacesToTheIpaFaces) {
    struct Case {
        const char* face;
        const char* family;
    };
    const Case cases[] = {
        {kFaces[0], "IPAPMincho"}, {kFaces[1], "IPAPGothic"},      {kFaces[2], "IPAMincho"},
        {kFaces[3], "IPAGothic"},  {"No Such Face", "IPAPGothic"},
    };
    const QImage device = imageAt(96);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(resolvedFamily(c.face), QString::fromUtf8(c.family));
        const QFont font = makeQFont(FontSpec{c.face, 30, 20, 0}, &device);
        // QFontInfo reports the font Qt really matched, not the one asked for, so this fails where
        // the IPA fonts are not installed even though the name above is right.
        EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(c.family));
    }
}

TEST(IpaFaces, StandInForEveryFaceOfTheProgramEachByItsOwn) {
    // A face name the program gains without a substitute would be drawn as another face.
    std::set<std::string_view> families;
    for (const std::string_view face : japanese::kFaces) {
        SCOPED_TRACE(std::string(face));
        const IpaFace* ipa = ipaFaceOf(face);
        // Stops the test here, because the next lines read through the pointer.
        ASSERT_NE(ipa, nullptr);
        EXPECT_EQ(ipa->face, face);
        // insert() reports false for a family already in the set, which catches two faces sharing
        // one substitute.
        EXPECT_TRUE(families.insert(ipa->family).second);
    }
    // The lookup itself has no fallback; for the same unknown name, resolvedFamily() gives
    // IPAPGothic.
    EXPECT_EQ(ipaFaceOf("No Such Face"), nullptr);
}

TEST(QtFonts, GivesTheCellHeightAndAverageWidthInDevicePixels) {
    struct Size {
        int height;
        int width;
    };
    // The first four sizes have a height 1.5 times the width; 30/10 is twice as narrow for its
    // height, so a fixed stretch could not pass.
    constexpr Size kSizes[] = {{30, 20}, {45, 30}, {12, 8}, {300, 200}, {30, 10}};
    QImage screen = imageAt(96);
    QImage fine = imageAt(600);
    QBuffer pdfBytes;
    pdfBytes.open(QIODevice::WriteOnly);
    // Nothing is painted on it: it serves only as a device with a printer's resolution.
    QPdfWriter pdf(&pdfBytes);
    pdf.setResolution(600);
    struct Device {
        const char* name;
        const QPaintDevice* device;
    };
    const Device devices[] = {
        {"96 dpi image", &screen}, {"600 dpi image", &fine}, {"600 dpi PDF", &pdf}};
    for (const Device& d : devices) {
        // One model per device, as each target keeps one.
        QtFontModel model;
        for (const char* face : kFaces) {
            for (const Size& size : kSizes) {
                SCOPED_TRACE(std::string(d.name) + " " + face + " " + std::to_string(size.height) +
                             "/" + std::to_string(size.width));
                const FontSpec spec{face, size.height, size.width, 0};
                // Font and metrics take the same device. A height of 30 must measure about 30 at
                // 96 dpi and at 600 dpi alike, as sizes are device pixels and not points.
                const QFontMetricsF metrics(model.makeQFont(spec, d.device), d.device);
                // Whole pixel sizes and whole stretch percentages keep both within a pixel.
                EXPECT_NEAR(metrics.ascent() + metrics.descent(), size.height, 1.0);
                EXPECT_NEAR(metrics.averageCharWidth(), size.width, 1.0);
            }
        }
    }
}

TEST(QtFonts, EmptyFontIsAnyNonPositiveHeightOrWidth) {
    struct Case {
        int height;
        int width;
        bool empty;
    };
    // Zero and negative values are tried on either side alone, and 1/1 is the smallest font that
    // is not empty.
    constexpr Case kCases[] = {{0, 20, true},   {30, 0, true}, {-30, 20, true},
                               {30, -20, true}, {1, 1, false}, {30, 20, false}};
    const QImage device = imageAt(96);
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.height) + "/" + std::to_string(c.width));
        const FontSpec spec{kFaces[0], c.height, c.width, 0};
        EXPECT_EQ(isEmptyFont(spec), c.empty);
        // Never a size that Qt refuses.
        EXPECT_GE(makeQFont(spec, &device).pixelSize(), 1);
    }
}

}  // namespace
}  // namespace karvo::surface
