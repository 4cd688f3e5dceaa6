// SPDX-License-Identifier: MIT
// The drawing run: slot places, row rules, the frame, messages in order, and stops.
#include "render/page_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>

#include "model/messages.h"
#include "support/recording_surface.h"
#include "support/targets.h"
#include "support/temp_files.h"

namespace karvo::render {
namespace {

using test::PathOp;
using test::RecordingSurface;

struct Messages : MessageSink {
    std::vector<model::Message> shown;
    std::vector<std::pair<int, std::string>> skipped;
    void show(const model::Message& m) override { shown.push_back(m); }
    void graphSkipped(int slot, const model::Message& m) override {
        skipped.emplace_back(slot, m.text);
    }
};

// A page of slots drawn on a recording surface at 1 device unit per millimetre.
struct Page {
    test::TempDir dir;
    PageSlots slots;
    RecordingSurface surface;
    Messages messages;

    // A flat-based box (FXD = FYD = 0) of height lz, OffY 5: its frame reaches y + 5 + lz.
    static model::Source box(float lz, const std::string& extra = "") {
        test::FormatLines lines;
        // The numbers are the base's two sides, 30 and 20, the height, a fourth left at 0, OffY, a
        // sixth left at 0, and FNT.
        lines.line1 = "30, 20, " + std::to_string(lz) + ", 0, 5, 0, 0";
        lines.line2 = "0, 0, 1, 0, 1";
        // The extra text replaces the whole second line, so it must carry all five numbers,
        // beginning with FXD, FYD, LWD and IPL.
        if (!extra.empty()) lines.line2 = extra;
        return model::Source::bytes(lines.text());
    }

    PageResult run(const TargetRules& rules = kScreenRules) {
        Target t = test::targetOf(rules, surface, surface, &messages);
        // Both sets of factors are overwritten after targetOf has filled the target, so expected
        // points can be written in plain millimetres.
        t.factors = Factors{};
        t.screenFactors = Factors{};
        return drawPage(slots, t);
    }

    // Top of the Z axis of each frame drawn, in drawing order.
    std::vector<surface::DevPoint> frameTops() const {
        std::vector<surface::DevPoint> tops;
        for (const auto& p : surface.all<PathOp>()) tops.push_back(p.start);
        return tops;
    }
};

using Tops = std::vector<surface::DevPoint>;

// Rows hold two slots, at x = 25 and x = 120, and a row starts at the lowest frame bottom of the
// row above. Each frame top lies OffY = 5 below its row's start. With A = 20 and B = 40 the
// bottoms are 35 and 55, so C and D both have their tops at 55 + 5 = 60.
TEST(PageRun, RowRulesPlaceTheSlots) {
    struct Case {
        const char* name;
        std::array<float, 6> heights;  // 0: slot empty
        Tops tops;
    };
    const Case cases[] = {
        {"only A", {40, 0, 0, 0, 0, 0}, {{25, 15}}},
        // A taller than B: both start at 10; C starts below A (bottom 55).
        {"A taller than B", {40, 20, 30, 0, 0, 0}, {{25, 15}, {120, 15}, {25, 60}}},
        {"B and C without A", {0, 20, 30, 0, 0, 0}, {{120, 15}, {25, 40}}},
        {"A and C", {40, 0, 30, 0, 0, 0}, {{25, 15}, {25, 60}}},
        {"B taller than A", {20, 40, 10, 10, 0, 0}, {{25, 15}, {120, 15}, {25, 60}, {120, 60}}},
        {"all six",
         {10, 10, 10, 10, 10, 10},
         {{25, 15}, {120, 15}, {25, 30}, {120, 30}, {25, 45}, {120, 45}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        // A height of 0 leaves the slot's format untouched, which is how a case says that the slot
        // is empty.
        for (int i = 0; i < 6; ++i)
            if (c.heights[static_cast<std::size_t>(i)] > 0)
                page.slots[static_cast<std::size_t>(i)].format =
                    page.box(c.heights[static_cast<std::size_t>(i)]);
        page.run();
        // Comparing the whole vectors checks the drawing order and the number of frames as well as
        // their places.
        EXPECT_EQ(page.frameTops(), c.tops);
        EXPECT_TRUE(page.messages.shown.empty());
    }
}

TEST(PageRun, FrameGoesDownTheZAxisThenAlongTheBase) {
    Page page;
    page.slots[0].format = page.box(40, "30, 30, 2, 0, 1");
    RecordingSurface screen;
    const Target t = metafileTarget({15, 15}, page.surface, screen);
    const auto result = drawPage(page.slots, t);
    const auto paths = page.surface.all<PathOp>();
    ASSERT_EQ(paths.size(), 1u);
    // T = (25, 15), O = (25, 55), A = O + 30·(cos 30°, sin 30°), B = A + 20·(cos 30°, -sin 30°),
    // with the program's degree factor 0.0174532.
    const double a = 30 * 0.0174532f;
    const double ax = 25 + 30 * std::cos(a), ay = 55 + 30 * std::sin(a);
    const double bx = ax + 20 * std::cos(a), by = ay - 20 * std::sin(a);
    // 56.692909 is the number of twips in a millimetre (1440 / 25.4). The result is rounded to
    // nearest, not cut off: 15 mm gives 850.39 and so 850, 55 mm gives 3118.11 and so 3118.
    const auto tw = [](double mm) { return static_cast<int>(std::nearbyint(mm * 56.692909f)); };
    EXPECT_EQ(paths[0].start, (surface::DevPoint{tw(25), tw(15)}));
    ASSERT_EQ(paths[0].legs.size(), 3u);
    EXPECT_EQ(paths[0].legs[0].to, (surface::DevPoint{tw(25), tw(55)}));
    EXPECT_EQ(paths[0].legs[1].to, (surface::DevPoint{tw(ax), tw(ay)}));
    EXPECT_EQ(paths[0].legs[2].to, (surface::DevPoint{tw(bx), tw(by)}));
    // LWD 2: Z axis 2·5 + 4 twips, base 2·5 twips.
    EXPECT_EQ(paths[0].legs[0].pen.width, 14);
    EXPECT_EQ(paths[0].legs[1].pen.width, 10);
    EXPECT_EQ(paths[0].legs[2].pen.width, 10);
    // The lowest point is the near corner A at about 55 + 30 · 0.5 = 70, not the path's end B,
    // which rises again to about 60. A bottom taken from the end of the path or of the Z axis
    // would fail here.
    EXPECT_NEAR(result.progress.PageBottom, ay, 1e-4);
    EXPECT_NEAR(result.progress.FrameBottom, ay, 1e-4);
}

TEST(PageRun, PageCheckAfterTheLastSlot) {
    struct Case {
        float lz;
        bool overflow;
    };
    // The frame of slot A reaches 15 + lz.
    for (const Case& c : {Case{264, false}, Case{265, true}}) {
        SCOPED_TRACE(c.lz);
        Page page;
        page.slots[0].format = page.box(c.lz);
        const auto result = page.run();
        EXPECT_EQ(result.overflow, c.overflow);
        if (c.overflow) {
            ASSERT_EQ(page.messages.shown.size(), 1u);
            EXPECT_EQ(
                page.messages.shown[0],
                (model::Message{"Format Data Error", "ページを越えます。印刷はできません。",
                                "the page's graphs and comments reach 280.0 mm from the top of "
                                "the page; a printed page holds 279 mm (make the boxes or offsets "
                                "smaller, or move a slot to another page)"}));
        } else {
            EXPECT_TRUE(page.messages.shown.empty());
        }
    }
}

TEST(PageRun, StopsShowTheirMessagesUnderTheSlotTitles) {
    struct Case {
        const char* name;
        std::string numeric;
        std::string format2;  // value line 5, the Z numbers
        model::Message message;
        int slot;
        std::string line2 = "0, 0, 1, 0, 1";
    };
    const Case cases[] = {
        {"XN 1",
         "1 2 0 0",
         "4, 0, 0, 10",
         {" 3rd Graph Data Error",
          "データ数が不正です。ファイルを見直して下さい。描画を中断します。",
          "slot C, numeric file: XN = 1 and YN = 2 (the first two values): a grid needs at least "
          "2 by 2 points"},
         3},
        {"too long height",
         "2 2 0 1 2 100",
         "4, 6, 0, 1",
         {" 3rd Graph Data Error",
          "Graph Data の値は整数部が (7-ZND) 桁以下にして下さい。描画を中断します。",
          "slot C, numeric file: line 1, value 6 (height 4 of 4) is 100; with ZND = 6 it must lie "
          "strictly between -10 and 10 (at most 1 digit before the decimal point)"},
         3},
        {"one value short",
         "2 2 0 1 2",
         "4, 0, 0, 10",
         {" 3rd Graph Data Error", "データが不正です。ファイルを見直して下さい。描画を中断します。",
          "slot C, numeric file: the file ends after 3 of 4 heights (XN = 2, YN = 2)"},
         3},
        {"flat automatic range",
         "2 2 5 5 5 5",
         "4, 0, 0, 0",
         {" 3rd Format Data Error", "ZMN は ZMX より小さく設定して下さい。描画を中断します。",
          "slot C, format file, numeric file: every one of the 4 heights is 5, and ZMN = ZMX in "
          "the format file asks for the range of the heights"},
         3},
        {"slot E has no title",
         "2 2 0 1 2",
         "4, 0, 0, 10",
         {"", "データが不正です。ファイルを見直して下さい。描画を中断します。",
          "slot E, numeric file: the file ends after 3 of 4 heights (XN = 2, YN = 2)"},
         5},
        {"allocation beyond 16 bits",
         "40 40 " + std::string(40 * 40 * 2, ' '),
         "4, 0, 0, 10",
         {" 3rd Graph Data Error", "データが不正です。ファイルを見直して下さい。描画を中断します。",
          "slot C, numeric file: a grid of XN = 40 by YN = 40 cannot be drawn: with the format "
          "file's IPL its working arrays go beyond their 16-bit bounds or the memory left"},
         3,
         "0, 0, 1, 1000, 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        test::FormatLines lines;
        lines.line1 = "30, 20, 40, 0, 5, 0, 0";
        lines.line2 = c.line2;
        lines.line5 = c.format2;
        const auto idx = static_cast<std::size_t>(c.slot - 1);
        page.slots[idx].format = model::Source::bytes(lines.text());
        page.slots[idx].numeric = model::Source::bytes(c.numeric);
        page.run();
        ASSERT_EQ(page.messages.shown.size(), 1u);
        EXPECT_EQ(page.messages.shown[0], c.message);
        EXPECT_TRUE(page.surface.ops.empty());  // no mesh and no frame

        // The printer reads the same files silently and skips the same graph.
        Page printer;
        printer.slots = page.slots;
        printer.run(kPrinterRules);
        EXPECT_TRUE(printer.messages.shown.empty());
        ASSERT_EQ(printer.messages.skipped.size(), 1u);
        EXPECT_EQ(printer.messages.skipped[0].first, c.slot);
        EXPECT_TRUE(printer.surface.ops.empty());
    }
}

TEST(PageRun, StoppedGraphBeforeItsFrameLeavesTheRowAtZero) {
    // Slot A stops before its frame and B is empty: PageBottom is still 0 when A's row rule
    // runs, so C starts at the top edge of the page.
    Page page;
    page.slots[0].format = page.box(40);
    // A count of 1 stops the graph while its numbers are read, before the frame is drawn and the
    // bottom moves down.
    page.slots[0].numeric = model::Source::bytes("1 1");
    page.slots[2].format = page.box(30);
    page.run();
    // C's top is 0 + OffY = 5. Had A's frame been drawn, its bottom at 55 would have put C at 60.
    EXPECT_EQ(page.frameTops(), (Tops{{25, 5}}));
}

TEST(PageRun, MessagesComeInFileOrderSlotBySlot) {
    Page page;
    test::FormatLines a;
    a.line1 = "30, 20, 40, 0, 5, 0, 2";  // FNT
    a.line2 = "0, 95, 0, 0, 1";          // FYD, LWD
    page.slots[0].format = model::Source::bytes(a.text());
    test::FormatLines f;
    f.line2 = "0, 0, 1, -1, 1";  // IPL
    page.slots[5].format = model::Source::bytes(f.text());
    page.slots[1].format = model::Source::file((page.dir.path() / "missing.dat").string());
    page.run();
    const std::string missing = (page.dir.path() / "missing.dat").string();
    const std::vector<model::Message> expected{
        {" 1st Format Data Error", "FNT は 0, 1 から選んで下さい。FNT=0 として描画を継続します。",
         "slot A, format file: line 4, value 7 (FNT) is 2; it must be 0 (Mincho) or 1 (Gothic); "
         "0 is used"},
        {" 1st Format Data Error",
         "FYD は 0 以上，90 未満に設定して下さい。FYD=30 として描画を継続します。",
         "slot A, format file: line 6, value 2 (FYD) is 95; it must be at least 0 and below 90 "
         "degrees; 30 is used"},
        {" 1st Format Data Error", "LWD は 1 以上に設定して下さい。LWD=1 として描画を継続します。",
         "slot A, format file: line 6, value 3 (LWD) is 0; it must be 1 or more; 1 is used"},
        {" 2nd Format Data Error",
         "書式データファイルを開けません。ファイルを見直して下さい。描画を中断します。",
         "slot B, format file " + missing + ": cannot be read: No such file or directory"},
        {"", "IPL は 0 以上の整数から選んで下さい。IPL=0 として描画を継続します。",
         "slot F, format file: line 6, value 4 (IPL) is -1; it must be 0 or more; 0 is used"},
    };
    EXPECT_EQ(page.messages.shown, expected);
}

// A missing numeric source is no error, unlike a bad one: the frame is still drawn, and only the
// polylines are absent.
TEST(PageRun, EmptyNumericBoxDrawsTheFrameAlone) {
    Page page;
    page.slots[0].format = page.box(40);
    page.run();
    EXPECT_EQ(page.surface.all<PathOp>().size(), 1u);
    EXPECT_TRUE(page.surface.all<test::PolylineOp>().empty());
}

TEST(PageRun, EmptyPageDrawsNothing) {
    Page page;
    const auto result = page.run();
    EXPECT_TRUE(page.surface.ops.empty());
    EXPECT_FALSE(result.overflow);
    // With no slot drawn the bottom keeps its starting value of 0, the same value that a stopped
    // first row leaves behind.
    EXPECT_FLOAT_EQ(result.progress.PageBottom, 0);
}

// A box of 30 × 20 × lz mm at the angles of its line 6.
model::Source boxAt(float lz, const std::string& line2) {
    test::FormatLines lines;
    lines.line1 = "30, 20, " + std::to_string(lz) + ", 0, 5, 0, 0";
    lines.line2 = line2;
    return model::Source::bytes(lines.text());
}

TEST(PageRun, ShownAnglesReplaceTheFileAnglesOfTheirSlotOnly) {
    struct Case {
        const char* name;
        std::string fileLine2;            // line 6 of slot A's file
        std::optional<ViewAngles> shown;  // the angles slot A is drawn at
        std::string drawnAs;              // the line 6 that draws the same page
        std::size_t messages;             // of slot A's file
    };
    const Case cases[] = {
        {"none shown", "40, 20, 1, 0, 1", std::nullopt, "40, 20, 1, 0, 1", 0},
        {"both turned", "40, 20, 1, 0, 1", ViewAngles{10, 50}, "10, 50, 1, 0, 1", 0},
        {"to the flat ends", "40, 20, 1, 0, 1", ViewAngles{0, 89.5f}, "0, 89.5, 1, 0, 1", 0},
        // The file is checked as ever: its message stays, the shown angles are drawn.
        {"file out of range", "95, 20, 1, 0, 1", ViewAngles{15, 25}, "15, 25, 1, 0, 1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Slot B and the row below follow slot A's height, which its angles change.
        Page turned;
        turned.slots[0].format = boxAt(40, c.fileLine2);
        turned.slots[0].angles = c.shown;
        turned.slots[1].format = boxAt(10, "30, 30, 1, 0, 1");
        turned.slots[2].format = boxAt(10, "30, 30, 1, 0, 1");
        const PageResult a = turned.run();
        Page plain;
        plain.slots[0].format = boxAt(40, c.drawnAs);
        plain.slots[1].format = turned.slots[1].format;
        plain.slots[2].format = turned.slots[2].format;
        const PageResult b = plain.run();
        EXPECT_EQ(turned.surface.ops, plain.surface.ops);
        EXPECT_EQ(a.areas, b.areas);
        EXPECT_EQ(turned.messages.shown.size(), c.messages);
        EXPECT_TRUE(plain.messages.shown.empty());
    }
}

TEST(PageRun, SlotAreasFindTheGraphUnderAPoint) {
    Page page;
    // Row 1: A reaches 55 mm, B 35 mm; row 2 (from 55): D alone, reaching 55 + 5 + 10.
    page.slots[0].format = page.box(40);
    page.slots[1].format = page.box(20);
    page.slots[3].format = page.box(10);
    const PageResult result = page.run();
    EXPECT_EQ(result.areas[0], (SlotArea{true, 10, 55}));
    EXPECT_EQ(result.areas[1], (SlotArea{true, 10, 55}));
    EXPECT_EQ(result.areas[2], SlotArea{});
    EXPECT_EQ(result.areas[3], (SlotArea{true, 55, 70}));
    struct Case {
        float x, y;
        int slot;
    };
    const Case cases[] = {
        {30, 20, 0},  {119, 55, 0}, {120, 20, 1},  {200, 54, 1}, {150, 60, 3},
        {150, 70, 3}, {30, 60, -1}, {150, 71, -1}, {30, 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(slotAt(result, c.x, c.y), c.slot);
    }
}

// The pipes among a page's files are read once, in slot order, and every reading of the page
// reads their copies; a pipe named twice is read once, and the other files stay where they are.
TEST(PageRun, PipesAreReadOnceInSlotOrder) {
    PageSlots slots;
    {
        // Every Page of this test has this folder: it goes with the first one.
        const test::TempDir dir;
        const std::string grid = (dir.path() / "grid.fifo").string();
        const std::string comment = (dir.path() / "comment.fifo").string();
        ASSERT_EQ(::mkfifo(grid.c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo(comment.c_str(), 0600), 0);
        const std::string plain = dir.write("plain_z.dat", "2 2 1 2 3 4");

        // A window's run does not wait for a FIFO nobody writes: it is an empty file.
        PageSlots unwritten;
        unwritten[0] = slotFiles(plain, grid, "");
        readStreamsOnce(unwritten, false);
        EXPECT_EQ(unwritten[0].numeric.readLines(model::kAllLines, nullptr), "");

        slots[0] = slotFiles("", grid, comment);
        slots[0].format = Page::box(40);
        slots[1].numeric = model::Source::file(plain);
        slots[3] = slotFiles("", grid, "");
        slots[3].format = Page::box(30);
        // The writer opens the FIFOs in slot order, as the run reads them: out of order, the
        // first open would wait for ever.
        std::thread writer([&] {
            for (const auto& [path, text] : {std::pair{grid, std::string("2 2 0 1 2 3")},
                                             std::pair{comment, std::string("a comment\r\n")}}) {
                const int fd = ::open(path.c_str(), O_WRONLY);
                if (fd < 0) return;
                static_cast<void>(::write(fd, text.data(), text.size()));
                ::close(fd);
            }
        });
        readStreamsOnce(slots, true);
        writer.join();
        EXPECT_TRUE(slots[1].numeric.readsFile());
        for (const model::Source* copy : {&slots[0].numeric, &slots[3].numeric}) {
            EXPECT_FALSE(copy->readsFile());
            EXPECT_EQ(copy->path(), grid);
            EXPECT_EQ(copy->readLines(model::kAllLines, nullptr), "2 2 0 1 2 3");
        }
        EXPECT_EQ(slots[0].comment.readLines(model::kAllLines, nullptr), "a comment\r\n");
    }
    // The page is drawn from the copies, as often as it is drawn, with the FIFOs gone.
    for (int run = 0; run < 2; ++run) {
        Page page;
        page.slots = slots;
        page.run();
        EXPECT_TRUE(page.messages.shown.empty());
        EXPECT_EQ(page.surface.all<PathOp>().size(), 2u);  // the frames of A and D
    }
}

}  // namespace
}  // namespace karvo::render
