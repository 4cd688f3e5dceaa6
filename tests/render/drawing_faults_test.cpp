// SPDX-License-Identifier: MIT
// A value the target cannot hold while a slot is drawn — a size no device reaches, a font or
// a text beyond what the surface records — ends that graph or comment block with its
// message on every target; what was drawn stays, every font is restored, the page goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "model/messages.h"
#include "render/comments.h"
#include "render/page_run.h"
#include "support/recording_surface.h"
#include "support/targets.h"
#include "support/temp_files.h"

namespace karvo::render {
namespace {

using test::FontOp;
using test::PathOp;
using test::RecordingSurface;
using test::TextOp;

// A surface with the metafile's kind of limits: fonts and texts beyond them are refused.
struct LimitedSurface : RecordingSurface {
    int maxFont = INT_MAX;
    std::size_t maxText = SIZE_MAX;
    void selectFont(const surface::FontSpec& f) override {
        if (f.width > maxFont || f.height > maxFont)
            throw surface::SurfaceError("font beyond the surface");
        RecordingSurface::selectFont(f);
    }
    void drawText(surface::DevPoint ref, std::string_view text) override {
        if (text.size() > maxText) throw surface::SurfaceError("text beyond the surface");
        RecordingSurface::drawText(ref, text);
    }
};

struct Notes : MessageSink {
    std::vector<model::Message> shown;
    std::vector<std::string> skipped;
    void show(const model::Message& m) override { shown.push_back(m); }
    // A silent target's notes say whether the graph or only its comments were left out.
    void graphSkipped(int, const model::Message& m) override {
        skipped.emplace_back("graph: " + m.text);
    }
    void commentsSkipped(int, const model::Message& m) override {
        skipped.emplace_back("comments: " + m.text);
    }
};

bool fontsRestored(const RecordingSurface& s) {
    int depth = 0;
    for (const auto& op : s.all<FontOp>()) depth += op.font.face.empty() ? -1 : 1;
    return depth == 0;
}

std::vector<std::string> texts(const RecordingSurface& s) {
    std::vector<std::string> out;
    for (const auto& t : s.all<TextOp>()) out.push_back(t.text);
    return out;
}

TEST(DrawingFaults, EndTheGraphOrTheCommentBlockOnEveryTarget) {
    struct Case {
        const char* name;
        std::string line1;  // Lx, Ly, Lz, OffX, OffY, CmtSize, FNT
        std::string line6;  // XLabSize, XLabel
        std::string comment;
        int maxFont;
        std::size_t maxText;
        std::vector<std::string> titles;  // of the messages on the screen, in order
        bool frame;                       // the frame was drawn before the fault
        std::vector<std::string> rows;    // comment rows written
        float pageBottom;
    };
    // A flat base (FXD = FYD = 0) 30 + 20 mm wide: the frame bottom is 10 + 5 + 30 = 45 mm;
    // comments of size 1 are 2 mm a character, rows 3 mm apart from 45 + 3 · 3 = 54 mm.
    const Case cases[] = {
        {"a comment size no device reaches",
         "30, 20, 30, 0, 5, 1e30, 0",
         "5, X",
         "abc",
         INT_MAX,
         SIZE_MAX,
         {" 1st Format Data Error"},
         true,
         {},
         45},
        {"a comment row longer than the surface holds",
         "30, 20, 30, 0, 5, 1, 0",
         "5, X",
         "short\r\nxxxxxxxxxxxxxxxxxxxx\r\nnever",
         INT_MAX,
         10,
         {" 1st Format Data Error"},
         true,
         {"short"},
         57},
        {"a label font larger than the surface holds",
         "30, 20, 30, 0, 5, 1, 0",
         "100, X",
         "abc",
         100,
         SIZE_MAX,
         {" 1st Graph Data Error"},
         true,
         {"abc"},
         57},
        // Neither the frame nor the comment block can place its first point.
        {"an offset beyond 32-bit device units",
         "30, 20, 30, 5e25, 5, 1, 0",
         "5, X",
         "abc",
         INT_MAX,
         SIZE_MAX,
         {" 1st Graph Data Error", " 1st Format Data Error"},
         false,
         {},
         0},
    };
    const std::pair<const char*, TargetRules> targets[] = {
        {"screen", kScreenRules}, {"printer", kPrinterRules}, {"metafile", kMetafileRules}};
    for (const Case& c : cases) {
        for (const auto& [targetName, rules] : targets) {
            SCOPED_TRACE(std::string(c.name) + ", target " + targetName);
            test::FormatLines lines;
            lines.line1 = c.line1;
            lines.line2 = "0, 0, 1, 0, 1";
            lines.line6 = c.line6;
            PageSlots slots;
            slots[0].format = model::Source::bytes(lines.text());
            slots[0].comment = model::Source::bytes(c.comment);
            LimitedSurface page;
            page.maxFont = c.maxFont;
            page.maxText = c.maxText;
            RecordingSurface screen;
            Notes notes;
            Target t = test::targetOf(rules, page, screen, &notes);
            t.factors = Factors{};
            t.screenFactors = Factors{};
            const PageResult result = drawPage(slots, t);

            std::vector<model::Message> expected;
            std::vector<std::string> noted;
            for (const std::string& title : c.titles) {
                // A graph that ends early is the format file's sizes; a comment block, its file's.
                const bool graph = title == " 1st Graph Data Error";
                expected.push_back(
                    {title, "データが不正です。ファイルを見直して下さい。描画を中断します。",
                     graph ? "slot A, format file: the graph cannot be drawn on this target: a "
                             "size or an offset is beyond what it can hold"
                           : "slot A, comment file: the comment block ends early: a row or the "
                             "character size CmtSize does not fit what this target can draw"});
                noted.push_back((graph ? "graph: " : "comments: ") + expected.back().text);
            }
            if (rules.reports) {
                EXPECT_EQ(notes.shown, expected);
            } else {
                EXPECT_TRUE(notes.shown.empty());
                EXPECT_EQ(notes.skipped, noted);
            }
            EXPECT_EQ(page.all<PathOp>().size(), c.frame ? 1u : 0u);
            const auto written = texts(page);
            for (const std::string& row : c.rows)
                EXPECT_NE(std::find(written.begin(), written.end(), row), written.end()) << row;
            EXPECT_EQ(std::find(written.begin(), written.end(), "never"), written.end());
            EXPECT_FLOAT_EQ(result.progress.PageBottom, c.pageBottom);
            EXPECT_TRUE(fontsRestored(page));
            EXPECT_TRUE(fontsRestored(screen));
        }
    }
}

TEST(DrawingFaults, SlotsAfterAFaultAreDrawn) {
    test::FormatLines bad;
    bad.line1 = "30, 20, 30, 5e25, 5, 1, 0";
    test::FormatLines good;
    PageSlots slots;
    slots[0].format = model::Source::bytes(bad.text());
    slots[0].comment = model::Source::bytes("abc");
    slots[1].format = model::Source::bytes(good.text());
    RecordingSurface page;
    Notes notes;
    Target t = screenTarget({15, 15}, page, nullptr, &notes);
    t.factors = Factors{};
    drawPage(slots, t);
    // Slot B's frame starts at its own slot: x = 120 mm, y = 10 + 5 mm.
    const auto frames = page.all<PathOp>();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].start, (surface::DevPoint{120, 15}));
    EXPECT_EQ(notes.shown.size(), 2u);  // slot A's graph and its comments
}

TEST(CommentRows, LinesOfAnyLengthWrapCharacterByCharacter) {
    // Blanks are 0 mm wide, every other character 1 mm.
    const auto width = [](std::string_view s) {
        double n = 0;
        for (unsigned char c : s) n += c != ' ' && (c & 0xC0) != 0x80;
        return n;
    };
    struct Case {
        const char* name;
        std::string line;
        float limit;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        // Zero-width blanks join the row before the character that reaches the limit.
        {"blanks take no width", "a   b   c", 2, {"a   b", "   c"}},
        {"blanks alone never reach the limit", "      ", 1, {"      "}},
        {"a limit of 0 gives one character a row", "abc", 0, {"a", "b", "c"}},
        {"a LF inside the width ends the row", "ab\ncdefgh", 4, {"ab\n", "cdef", "gh"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commentRows(c.line, c.limit, width), c.rows);
    }

    // 300000 characters at 1 mm, a limit of 100 mm: 3000 rows of 100.
    const std::string line(300000, 'x');
    const auto rows = commentRows(line, 100, width);
    ASSERT_EQ(rows.size(), 3000u);
    for (const auto& row : rows) ASSERT_EQ(row.size(), 100u);
}

}  // namespace
}  // namespace karvo::render
