// SPDX-License-Identifier: MIT
// Pages the page fuzz target found that ended the program, kept with their files in
// tests/output/data: each file holds a format, a numeric and a comment file separated by the
// byte 0x1E, drawn in slots A and D. Now every target draws them to the end with its messages.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "metafile/wmf_reader.h"
#include "model/messages.h"
#include "output/page_jobs.h"
#include "painter/qt_raster_surface.h"

namespace karvo::output {
namespace {

constexpr render::TwipsPerPixel kScreen{15, 15};
constexpr render::TwipsPerPixel kPrinter{9.6f, 9.6f};  // 150 dpi

struct Sink : render::MessageSink {
    std::vector<std::string> shown;
    std::vector<std::pair<int, std::string>> skipped;
    void show(const model::Message& m) override { shown.push_back("[" + m.title + "] " + m.text); }
    // A graph or a comment block left out, in the order they come.
    void graphSkipped(int slot, const model::Message& m) override {
        skipped.emplace_back(slot, m.text);
    }
    void commentsSkipped(int slot, const model::Message& m) override {
        skipped.emplace_back(slot, m.text);
    }
};

// The fuzz input's three files in slots A and D.
render::PageSlots slotsOf(const char* name) {
    std::ifstream in(std::string(KARVO_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string rest = s.str();
    std::vector<std::string> parts;
    for (int k = 0; k < 2; ++k) {
        const std::size_t at = rest.find('\x1e');
        parts.push_back(rest.substr(0, at));
        rest = at == std::string::npos ? std::string() : rest.substr(at + 1);
    }
    parts.push_back(rest);
    const render::SlotFiles files{model::Source::bytes(parts[0]), model::Source::bytes(parts[1]),
                                  model::Source::bytes(parts[2])};
    render::PageSlots slots;
    slots[0] = files;
    slots[3] = files;
    return slots;
}

std::string shown(const char* title, std::string_view text) {
    // Appended piece by piece: "[" + std::string draws a false -Wrestrict from GCC 12 at -O3.
    std::string line = "[";
    line += title;
    line += "] ";
    line += text;
    return line;
}

TEST(FuzzFindings, PagesThatEndedTheProgram) {
    const std::string kBadData = "データが不正です。ファイルを見直して下さい。描画を中断します。";
    const std::string kFxd =
        "FXD は 0 以上，90 未満に設定して下さい。FXD=30 として描画を継続します。";
    const std::string kFnt = "FNT は 0, 1 から選んで下さい。FNT=0 として描画を継続します。";
    const std::string kPageOverflow = "ページを越えます。印刷はできません。";
    const std::string bad(kBadData);
    struct Case {
        const char* file;
        std::vector<std::string> screen;
        std::vector<std::pair<int, std::string>> printer;
        std::vector<std::pair<int, std::string>> metafile;
    };
    const Case cases[] = {
        // OffX = 5e25: neither the mesh nor the comment block has a device point; FXD = -30.
        {"fuzz_offset_beyond_devices.page",
         {shown(" 1st Format Data Error", kFxd), shown(" 1st Graph Data Error", kBadData),
          shown(" 1st Format Data Error", kBadData), shown(" 4th Format Data Error", kFxd),
          shown(" 4th Graph Data Error", kBadData), shown(" 4th Format Data Error", kBadData)},
         {{1, bad}, {1, bad}, {4, bad}, {4, bad}},
         {{1, bad}, {1, bad}, {4, bad}, {4, bad}}},
        // CmtSize = 5000: a metafile font of 225000 twips, beyond 16 bits; the screen and the
        // printer write the comments, far below the page. FNT = -5000; the numeric file's
        // second count is not a number.
        {"fuzz_comment_size_5000.page",
         {shown(" 1st Format Data Error", kFnt), shown(" 1st Graph Data Error", kBadData),
          shown(" 4th Format Data Error", kFnt), shown(" 4th Graph Data Error", kBadData),
          shown("Format Data Error", kPageOverflow)},
         {{1, bad}, {4, bad}},
         {{1, bad}, {1, bad}, {4, bad}, {4, bad}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const render::PageSlots slots = slotsOf(c.file);

        Sink screen;
        ScreenPage page = makeScreenPage(kScreen);
        drawScreenPage(page, slots, kScreen, &screen);
        EXPECT_EQ(screen.shown, c.screen);

        Sink printer;
        surface::QtRasterSurface paper(surface::pagePixelSize(kPrinter.x, kPrinter.y), 150, 150);
        printPage(paper, slots, kScreen, kPrinter, *page.picture, &printer);
        EXPECT_TRUE(printer.shown.empty());
        EXPECT_EQ(printer.skipped, c.printer);

        Sink metafile;
        const Metafile recorded =
            recordMetafile(slots, {}, kScreen, *page.virtualCanvas, &metafile);
        EXPECT_TRUE(metafile.shown.empty());
        EXPECT_EQ(metafile.skipped, c.metafile);
        EXPECT_NO_THROW((void)surface::readWmf(recorded.wmf));
    }
}

}  // namespace
}  // namespace karvo::output
