// SPDX-License-Identifier: MIT
// Tests of the clipboard exports: the metafile picture's suggested size for a selection, the
// formats of the metafile data and how they are made from the page, and the bitmap of the
// whole page picture.
#include "output/clipboard_export.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "japanese/cp932.h"
#include "metafile/wmf_reader.h"
#include "metafile/wmf_svg.h"
#include "output/page_files.h"
#include "support/recording_surface.h"

namespace karvo::output {
namespace {

constexpr render::TwipsPerPixel kScreen{15, 15};

render::PageSlots exampleSlotA() {
    const std::string dir = std::string(KARVO_SOURCE_DIR) + "/examples/";
    render::PageSlots slots;
    slots[0] = render::slotFiles(dir + "1_hill.dat", dir + "1_hill_z.dat", dir + "1_hill.txt");
    return slots;
}

TEST(MetaPict, SuggestedSizeIsTheRecordedWindowInHundredthsOfAMillimetre) {
    struct Case {
        const char* what;
        render::Selection selection;
        std::int32_t xExt;
        std::int32_t yExt;
    };
    // 2835 × 3402 twips → 5000.8 × 6000.75; the page's 11907 × 16840 → 21002.75 × 29703.9.
    const Case cases[] = {
        {"dragged up to the left", {60, 80, 10, 20}, 5001, 6001},
        {"dragged down to the right", {10, 20, 60, 80}, 5001, 6001},
        {"nothing selected", {0, 0, 0, 0}, 21003, 29704},
        {"a click, no area", {42, 57, 42, 57}, 21003, 29704},
        {"no height", {10, 20, 60, 20}, 21003, 29704},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(metaPictOf(render::MetaScl(c.selection)), (MetaPict{8, c.xExt, c.yExt}));
    }
}

class MetafileExport : public testing::Test {
  protected:
    // The metafile run of slot A for `selection`, text measured on a virtual canvas.
    static Metafile record(const render::Selection& selection) {
        auto measure = makeScreenPage(kScreen);
        return recordMetafile(exampleSlotA(), selection, kScreen, *measure.virtualCanvas);
    }
};

TEST_F(MetafileExport, MimeDataHoldsThePlaceableWmfAndItsSvg) {
    const Metafile metafile = record({60, 80, 10, 20});
    const auto data = metafileMimeData(metafile);
    ASSERT_TRUE(data->hasFormat("image/x-wmf"));
    ASSERT_TRUE(data->hasFormat("image/wmf"));
    ASSERT_TRUE(data->hasFormat("image/svg+xml"));

    const QByteArray wmf = data->data("image/x-wmf");
    EXPECT_EQ(data->data("image/wmf"), wmf);
    ASSERT_GE(wmf.size(), 4);
    EXPECT_EQ(wmf.left(4), QByteArray("\xD7\xCD\xC6\x9A", 4));
    const std::vector<std::uint8_t> bytes(wmf.begin(), wmf.end());
    EXPECT_EQ(bytes, metafile.wmf);
    const surface::WmfFile file = surface::readWmf(bytes);
    ASSERT_TRUE(file.placeable.has_value());
    // The picture is the selected rectangle: origin (567, 1134), 2835 × 3402 twips.
    EXPECT_EQ(file.placeable->left, 567);
    EXPECT_EQ(file.placeable->top, 1134);
    EXPECT_EQ(file.placeable->right, 567 + 2835);
    EXPECT_EQ(file.placeable->bottom, 1134 + 3402);
    EXPECT_EQ(file.placeable->inch, 1440);
    EXPECT_GT(file.records.size(), 100u);  // the mesh of the hill is in it

    const QByteArray svg = data->data("image/svg+xml");
    EXPECT_TRUE(svg.contains("<svg "));
    EXPECT_TRUE(svg.contains("<rect x=\"567\" y=\"1134\" width=\"2835\" height=\"3402\"/>"));
    EXPECT_TRUE(svg.contains("<polyline"));
}

TEST_F(MetafileExport, OffersTheVectorPictureOnly) {
    // LibreOffice reads a WMF only under its own name; Inkscape and the browsers take the SVG.
    // No bitmap: LibreOffice Writer's paste takes a PNG before any metafile.
    const Metafile metafile = record({60, 80, 10, 20});
    const auto data = metafileMimeData(metafile);
    EXPECT_EQ(data->formats(),
              QStringList({"application/x-openoffice-wmf;windows_formatname=\"Image WMF\"",
                           "image/x-wmf", "image/wmf", "image/svg+xml"}));
    EXPECT_EQ(data->data("application/x-openoffice-wmf;windows_formatname=\"Image WMF\""),
              data->data("image/x-wmf"));
    EXPECT_FALSE(data->hasImage());
}

TEST_F(MetafileExport, PageFlavoursAreThePaintedRecordingAndTheSavedSvgOfVisibleLines) {
    // Slot A twice (A and C): the progress is told before each filled slot of each run and as
    // each of its mesh lines is recorded.
    render::PageSlots slots = exampleSlotA();
    slots[2] = slots[0];
    struct Case {
        const char* what;
        render::Selection selection;
    };
    const Case cases[] = {{"a selection", {60, 80, 10, 20}}, {"the whole page", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> told;
        int checks = 0;
        const MetafileFlavours flavours = pageFlavours(
            slots, c.selection, kScreen, [&checks] { ++checks; },
            [&told](int permille) { told.push_back(permille); });
        auto measure = makeScreenPage(kScreen);
        const Metafile painted =
            recordMetafile(slots, c.selection, kScreen, *measure.virtualCanvas);
        EXPECT_EQ(std::vector<std::uint8_t>(flavours.wmf.begin(), flavours.wmf.end()), painted.wmf);
        PageFileOptions o;
        o.kind = PageFileKind::Svg;
        o.screen = kScreen;
        o.selection = c.selection;
        o.lines = render::LineMode::Visible;
        std::string saved;
        ASSERT_EQ(drawPageBytes(saved, slots, o), std::nullopt);
        EXPECT_EQ(flavours.svg.toStdString(), saved);
        // Painted, the mesh is recorded with its hiding polygons; the visible lines are paths.
        EXPECT_TRUE(flavours.svg.contains("<path"));
        EXPECT_LT(flavours.svg.size(), surface::wmfToSvg(painted.wmf).size());
        // Each slot of each run has a quarter of the way; within it, the part grows with
        // each of the mesh's 23 lines (21 x 21 heights: 21 X lines between two Y lines, or the
        // other way round), the last of which ends the quarter (but the last quarter).
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.front(), 0);
        EXPECT_EQ(told.back(), 1000);
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end(), std::less_equal<>()))
            << "the part done went back or was told twice";
        for (int quarter = 0; quarter < 4; ++quarter) {
            SCOPED_TRACE(quarter);
            const int from = quarter * 250, to = from + 250;
            EXPECT_EQ(std::count(told.begin(), told.end(), to), 1);
            EXPECT_EQ(
                std::count_if(told.begin(), told.end(), [&](int p) { return p > from && p < to; }),
                quarter == 3 ? 23 : 22);
        }
        // The last line of all tells 999: 1000 is told once the copy is made.
        EXPECT_EQ(told[told.size() - 2], 999);
        EXPECT_GT(checks, 0);
    }
}

TEST_F(MetafileExport, PageFlavoursEndWhereTheCheckThrows) {
    struct Stop {};
    int checks = 0;
    EXPECT_THROW(static_cast<void>(pageFlavours(exampleSlotA(), {}, kScreen,
                                                [&checks] {
                                                    if (++checks == 3) throw Stop{};
                                                })),
                 Stop);
    EXPECT_EQ(checks, 3);
}

TEST(WindowPicture, IsThePartOfThePageTheWindowShowsAtTheScreensResolution) {
    // A page picture whose pixel (x, y) holds x and y, to see which pixels were taken.
    QImage page(794, 1123, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) page.setPixel(x, y, qRgb(x % 256, y % 256, 0));
    struct Case {
        const char* what;
        render::MetaWindow window;
        QRect pixels;
    };
    const Case cases[] = {
        // (567, 1134) 2835 × 3402 twips: pixels 37.8 → 38, 75.6 → 76, 226.8 → 227, 302.4 → 302.
        {"a selection", {{567, 1134}, 2835, 3402}, QRect(38, 76, 189, 226)},
        {"the whole page", {{0, 0}, 11907, 16840}, QRect(0, 0, 794, 1123)},
        // 22.47 px and 37.47 px: edges go to the nearest pixel.
        {"edges between pixels", {{337, 562}, 225, 225}, QRect(22, 37, 15, 15)},
        // 733.3 .. 866.7 and 1066.7 .. 1200 px: cut at the page's right and bottom edges.
        {"past the page's corner", {{11000, 16000}, 2000, 2000}, QRect(733, 1067, 61, 56)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage part = windowPicture(page, c.window, kScreen);
        ASSERT_EQ(part.size(), c.pixels.size());
        EXPECT_EQ(part.pixel(0, 0), page.pixel(c.pixels.topLeft()));
        EXPECT_EQ(part.pixel(part.width() - 1, part.height() - 1),
                  page.pixel(c.pixels.bottomRight()));
        // 96 dpi: 3780 dots per metre, so the picture keeps its size in millimetres.
        EXPECT_EQ(part.dotsPerMeterX(), 3780);
        EXPECT_EQ(part.dotsPerMeterY(), 3780);
    }
    // A window that lies off the page shows nothing.
    EXPECT_TRUE(windowPicture(page, {{20000, 0}, 1000, 1000}, kScreen).isNull());
}

TEST_F(MetafileExport, RecordsTheSelectionAndEveryTextThatReachesIntoIt) {
    // Corners (60, 80) and (10, 20) mm: the window from (567, 1134), 2835 × 3402 twips. Slot A's
    // graph runs across its edges, so some of it is cut and some left out.
    const Metafile metafile = record({60, 80, 10, 20});
    const surface::WmfFile file = surface::readWmf(metafile.wmf);
    const auto inside = [](surface::DevPoint p) {
        return 567 <= p.x && p.x <= 567 + 2835 && 1134 <= p.y && p.y <= 1134 + 3402;
    };
    int drawn = 0;
    std::vector<std::string> texts;
    for (const surface::WmfRecord& r : file.records) {
        SCOPED_TRACE(r.function);
        using F = surface::WmfFunction;
        if (r.is(F::Polygon) || r.is(F::Polyline)) {
            for (const surface::DevPoint p : r.points())
                EXPECT_TRUE(inside(p)) << p.x << ", " << p.y;
            ++drawn;
        } else if (r.is(F::MoveTo) || r.is(F::LineTo)) {
            EXPECT_TRUE(inside(r.point())) << r.point().x << ", " << r.point().y;
            ++drawn;
        } else if (r.is(F::TextOut)) {
            texts.push_back(japanese::decodeCp932(r.text()));
        }
    }
    EXPECT_GT(drawn, 20);
    // Whole, at their page twips: the texts inside, the top number "1.0" whose cells cross
    // the window's top edge, and the comment rows under the graph, the first crossing its
    // bottom edge (the second starts 6 twips below it, within the margin). The X numbers'
    // maximum, the Y numbers and the Y label lie right of the window and are left out.
    const std::vector<std::string> expected = {
        "0",
        "20",
        "X 位置 (mm)",
        "0.0",
        "1.0",
        "強度",
        "図 1　ガウス分布の山。",
        "Z は固定範囲 0～1、IPL = 3 で補間。",
    };
    EXPECT_EQ(texts, expected);
    // The whole page records more: the part outside the window is gone.
    const surface::WmfFile page = surface::readWmf(record({}).wmf);
    EXPECT_GT(page.records.size(), file.records.size());
}

TEST(ScreenTextAdvance, MeasuresInTheScreenFontOfTheRecordedOne) {
    test::RecordingSurface measure;  // 1 pixel per character and pixel of font width
    const surface::TextAdvance advance = screenTextAdvance(measure, {15, 12});
    // 300 × 150 twips at 12 and 15 twips per pixel: a 25 × 10 pixel font; 4 characters of
    // 10 pixels are 40 pixels, 600 twips.
    EXPECT_EQ(advance({"ＭＳ Ｐ明朝", 300, 150, 900}, "ABCD"), 600.0);
    const std::vector<test::Op> ops{test::FontOp{{"ＭＳ Ｐ明朝", 25, 10, 900}}, test::FontOp{}};
    EXPECT_EQ(measure.ops, ops);
}

TEST_F(MetafileExport, WholePageWhenNothingIsSelected) {
    const auto data = metafileMimeData(record({}));
    const QByteArray svg = data->data("image/svg+xml");
    EXPECT_TRUE(svg.contains("<rect x=\"0\" y=\"0\" width=\"11907\" height=\"16840\"/>"));
    const QByteArray wmf = data->data("image/x-wmf");
    const surface::WmfFile file =
        surface::readWmf(std::vector<std::uint8_t>(wmf.begin(), wmf.end()));
    ASSERT_TRUE(file.placeable.has_value());
    EXPECT_EQ(file.placeable->right - file.placeable->left, 11907);
    EXPECT_EQ(file.placeable->bottom - file.placeable->top, 16840);
}

TEST_F(MetafileExport, SetMetaFileDataReplacesWhatTheClipboardHeld) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    clipboard->setText("earlier");
    const Metafile metafile = record({10, 20, 60, 80});
    SetMetaFileData(*clipboard, metafile);
    const QMimeData* held = clipboard->mimeData();
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->hasText());
    EXPECT_EQ(held->data("image/x-wmf"),
              QByteArray(reinterpret_cast<const char*>(metafile.wmf.data()),
                         static_cast<qsizetype>(metafile.wmf.size())));
    EXPECT_TRUE(held->hasFormat("image/svg+xml"));
    EXPECT_FALSE(held->hasFormat("image/png"));
}

TEST(BitmapExport, ClipboardGetsTheWholePagePicture) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    clipboard->setText("earlier");
    auto page = makeScreenPage(kScreen);
    drawScreenPage(page, exampleSlotA(), kScreen, nullptr);
    copyBitmap(*clipboard, page.picture->image());
    const QImage copied = clipboard->image();
    // The A4 page at 15 twips per pixel: 11907 / 15 × 16840 / 15, rounded.
    EXPECT_EQ(copied.size(), QSize(794, 1123));
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), page.picture->image());
    EXPECT_FALSE(clipboard->mimeData()->hasText());
}

}  // namespace
}  // namespace karvo::output
