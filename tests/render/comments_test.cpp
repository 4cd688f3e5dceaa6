// SPDX-License-Identifier: MIT
// The comment block: the line rule, the wrap rule, row positions, fonts per target, the
// page-bottom mark, and a comment file that cannot be read.
#include "render/comments.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <new>

#include "japanese/cp932.h"
#include "model/messages.h"
#include "model/text_file.h"
#include "render/page_run.h"
#include "support/recording_surface.h"
#include "support/targets.h"
#include "support/temp_files.h"

namespace karvo::render {
namespace {

using test::FontOp;
using test::RecordingSurface;
using test::TextOp;
using Rows = std::vector<std::string>;

TEST(CommentLines, CrAndCrLfEndALineAndALoneLfStays) {
    EXPECT_EQ(commentLines("abc\r\n\r\ndef\r\n"), (Rows{"abc", "", "def"}));
    EXPECT_EQ(commentLines("a\rb"), (Rows{"a", "b"}));
    EXPECT_EQ(commentLines("one\ntwo\nthree\n"), (Rows{"one\ntwo\nthree\n"}));
    EXPECT_EQ(commentLines(""), Rows{});
    EXPECT_EQ(commentLines("\r\r\nx\r"), (Rows{"", "", "x"}));
    EXPECT_EQ(commentLines("\n\r\n"), (Rows{"\n"}));
}

TEST(CommentRows, BreakByWidthAndAfterEachLf) {
    // Each character is 1 mm wide.
    const auto chars = [](std::string_view s) {
        double n = 0;
        for (unsigned char c : s) n += (c & 0xC0) != 0x80;
        return n;
    };
    struct Case {
        const char* name;
        std::string line;
        float limit;
        Rows rows;
    };
    const Case cases[] = {
        {"narrower than the limit", "abc", 10, {"abc"}},
        {"the first prefix reaching the limit is printed whole",
         "abcdefgh",
         3,
         {"abc", "def", "gh"}},
        {"an empty line gives one empty row", "", 10, {""}},
        {"LF-only line ends give a row per line", "one\ntwo\n", 100, {"one\n", "two\n"}},
        {"a LF at the start of the rest gives an empty row", "a\n\nb", 100, {"a\n", "\n", "b"}},
        {"Japanese characters count as one each", "日本語の文", 2, {"日本", "語の", "文"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commentRows(c.line, c.limit, chars), c.rows);
    }
}

// The starts found as they are asked for are those of the whole line, also after the ones
// before a row are let go; LF is a '\n' byte whose next byte starts a character or ends the
// line.
TEST(CommentRows, StartsFoundAsNeededAreThoseOfTheWholeLine) {
    const std::string lines[] = {
        "",
        "abc",
        "日本語\nの文\n",
        "\n\n",
        "\x80\x80 leading continuation bytes",
        "a\n\x80 a LF before a continuation byte is no LF\nb",
        std::string(10'000, 'x') + "\n" + std::string(3'000, 'y') + "語\n",
        // Characters cut by the eight-byte words that the count takes at a time.
        "1234567語",
        "123456語語語語語語\xF0\x9F\x98\x80x\xF0\x9F\x98",
        "\xBF\xBF\xBF\xBF\xBF\xBF\xBF\xBF\xC0\xFF\x7F\x40",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line.substr(0, 20));
        const auto all = detail::codePointStarts(line);
        const std::size_t chars = all.size() - 1;
        const auto isLf = [&](std::size_t k) {
            return line[all[k]] == '\n' && all[k + 1] == all[k] + 1;
        };
        for (const std::size_t step : {std::size_t{1}, std::size_t{5000}}) {
            detail::CodePointStarts starts(line);
            ASSERT_EQ(starts.count(), chars);
            for (std::size_t k = 0; k <= chars; k += std::min(step, chars - k + 1)) {
                std::size_t lf = k;
                while (lf < chars && !isLf(lf)) ++lf;
                EXPECT_EQ(starts.nextLf(k), lf) << k;
                EXPECT_EQ(starts[std::min(k + 7, chars)], all[std::min(k + 7, chars)]) << k;
                EXPECT_EQ(starts[k], all[k]) << k;
                starts.dropBefore(k);
            }
        }
    }
}

// A line read in pieces wraps into the rows of the same line in memory, wherever the pieces
// are cut: characters, LFs and the probes of a row split between two pieces.
TEST(CommentRows, ALineReadInPiecesWrapsAsInMemory) {
    // Each character 1 mm wide, a 'z' none: a row of z's never reaches the limit.
    const auto width = [](std::string_view s) {
        double n = 0;
        for (unsigned char c : s) n += (c & 0xC0) != 0x80 && c != 'z' ? 1 : 0;
        return n;
    };
    const std::string lines[] = {
        "",
        "a",
        "abcdefgh",
        "日本語\nの文\n\n",
        "\n\n",
        "\x80\x80 leading continuation bytes",
        "a\n\x80 a LF before a continuation byte is no LF\nb",
        std::string(3'000, 'x') + "\n" + std::string(1'000, 'z') + "語\n" + std::string(500, 'y'),
        "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\nzz",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line.substr(0, 20));
        for (const float limit : {-1.0f, 0.5f, 3.0f, 10.0f, 250.0f}) {
            const Rows expected = commentRows(line, limit, width);
            for (const std::size_t piece : {1, 2, 3, 7, 100, 100'000}) {
                std::size_t at = 0;
                detail::LineWindow window([&](std::string& to) {
                    if (at == line.size()) return false;
                    const std::size_t n = std::min(piece, line.size() - at);
                    to.append(line, at, n);
                    at += n;
                    return true;
                });
                Rows rows;
                // Bytes that continue a character before the line's first start are passed.
                std::size_t passed = 0;
                while (passed < line.size() && (line[passed] & 0xC0) == 0x80) ++passed;
                detail::wrapRows(window, limit, width, [&](std::string_view row) {
                    EXPECT_EQ(window.passed(), passed);
                    passed += row.size();
                    rows.emplace_back(row);
                });
                EXPECT_EQ(rows, expected) << limit << " " << piece;
            }
        }
    }
}

// A graph with a flat base (FXD = FYD = 0), Lx 60 and Ly 40: the wrap limit is 200 mm; the
// frame bottom is at 100 mm and O at x = 50.
struct CommentFixture {
    model::FormatData f;
    GraphGeometry g;
    RecordingSurface page, screen;
    Target t;
    PageProgress progress;
    struct Messages : MessageSink {
        std::vector<model::Message> shown;
        std::vector<std::string> notes;
        void show(const model::Message& m) override { shown.push_back(m); }
        void commentsSkipped(int, const model::Message& m) override { notes.emplace_back(m.text); }
    } messages;

    explicit CommentFixture(const TargetRules& rules)
        : t(test::targetOf(rules, page, screen, &messages)) {
        f.Lx = 60;
        f.Ly = 40;
        f.CmtSize = 5;
        f.CommentFace = "ＭＳ 明朝";
        g.OrgX = 50;
        progress.FrameBottom = 100;
        progress.PageBottom = 100;
        t.factors.devPerMmX = t.factors.devPerMmY = 5;
        t.screenFactors = t.factors;
    }

    std::vector<TextOp> draw(std::string_view text) {
        Cmt(2, model::Source::bytes(std::string(text)), f, g, t, progress);
        return page.all<TextOp>();
    }
};

TEST(Comments, RowsStartThreeLinesBelowTheFrame) {
    CommentFixture x(kScreenRules);
    const auto rows = x.draw("abc\r\n\r\ndef\r\n");
    ASSERT_EQ(rows.size(), 3u);
    // w = 2 · 5 = 10 px, lh = 1.5 · 10 / 5 = 3 mm; x0 = 50 - 10 = 40 mm.
    const std::pair<const char*, int> expected[] = {{"abc", 109}, {"", 112}, {"def", 115}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].text, expected[i].first);
        EXPECT_EQ(rows[i].ref, (surface::DevPoint{200, expected[i].second * 5}));
        EXPECT_EQ(rows[i].font, (surface::FontSpec{"ＭＳ 明朝", 15, 10, 0}));
    }
    EXPECT_FLOAT_EQ(x.progress.PageBottom, 118);
}

TEST(Comments, LongLinesWrapAtTheGraphWidthPlusOneHundred) {
    CommentFixture x(kScreenRules);
    // Each character is 10 device units = 2 mm; the limit is 60 + 40 + 100 = 200 mm.
    const auto rows = x.draw(std::string(150, 'x'));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text.size(), 100u);
    EXPECT_EQ(rows[1].text.size(), 50u);
    EXPECT_EQ(rows[1].ref.x, rows[0].ref.x);
}

TEST(Comments, FontLifetimePerTarget) {
    struct Case {
        const char* name;
        TargetRules rules;
        int fonts;  // fonts written with for a file of two lines, the first wrapping once
    };
    const Case cases[] = {
        {"screen: one for the file", kScreenRules, 1},
        {"printer: one per line", kPrinterRules, 2},
        {"metafile: one per row", kMetafileRules, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommentFixture x(c.rules);
        x.t.factors.devPerScrPxX = x.t.factors.devPerScrPxY = 1;
        const auto rows = x.draw(std::string(150, 'x') + "\r\nend");
        ASSERT_EQ(rows.size(), 3u);
        // The printer's font fitting measures candidate fonts too; count the fonts rows use.
        int used = 0;
        bool fresh = false;
        for (const auto& op : x.page.ops) {
            if (const auto* f = std::get_if<FontOp>(&op)) fresh = !f->font.face.empty();
            if (std::holds_alternative<TextOp>(op) && fresh) ++used, fresh = false;
        }
        EXPECT_EQ(used, c.fonts);
        EXPECT_TRUE(x.page.all<FontOp>().back().font.face.empty());
    }
}

// Rows wholly outside what the page can show are not drawn and get no font, but move the
// rows below them and the page-bottom mark as drawn rows do. A page of 0..999 device units
// (0..200 mm) high: rows from 109 mm, 3 mm apart; the first row is always drawn.
TEST(Comments, RowsOutsideThePageOnlyMoveTheMark) {
    struct Case {
        const char* name;
        TargetRules rules;
        surface::DevRect reach;
        std::size_t drawn;
    };
    // 40 lines of 150 characters, two rows each: 80 rows down to 109 + 80 · 3 = 349 mm. The
    // page ends at 1000 units = 200 mm; a row whose top lies within two cells (2 · 15 + 2
    // units) of that is kept: rows at 109 .. 205 mm, 33 of them.
    const Case cases[] = {
        {"screen", kScreenRules, {0, 0, 999, 999}, 33},
        {"printer", kPrinterRules, {0, 0, 999, 999}, 33},
        {"metafile", kMetafileRules, {0, 0, 999, 999}, 33},
        {"unbounded", kScreenRules, surface::kUnbounded, 80},
        // Beyond the right edge nothing but the first row is drawn.
        {"right of the page", kScreenRules, {0, 0, 100, 999}, 1},
        // Above the page: the rows from 109 mm are all below its top edge.
        {"page below the rows", kScreenRules, {0, 2000, 999, 2999}, 1},
    };
    std::string text;
    for (int i = 0; i < 40; ++i) text += std::string(150, 'x') + "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommentFixture x(c.rules);
        x.t.factors.devPerScrPxX = x.t.factors.devPerScrPxY = 1;
        x.page.reachRect = c.reach;
        const auto rows = x.draw(text);
        ASSERT_EQ(rows.size(), c.drawn);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].text.size(), i % 2 == 0 ? 100u : 50u);
            EXPECT_EQ(rows[i].ref.y, static_cast<int>(109 + 3 * i) * 5);
        }
        EXPECT_FLOAT_EQ(x.progress.PageBottom, 109 + 80 * 3);
        EXPECT_TRUE(x.messages.notes.empty());
        // Every font made is restored.
        const auto fonts = x.page.all<FontOp>();
        EXPECT_EQ(fonts.size() % 2, 0u);
    }
}

// Millions of rows cost their count: a file of 3 million LF-only and CR LF lines.
TEST(Comments, MillionsOfEmptyRowsBelowThePage) {
    for (const TargetRules& rules : {kScreenRules, kPrinterRules, kMetafileRules}) {
        CommentFixture x(rules);
        x.t.factors.devPerScrPxX = x.t.factors.devPerScrPxY = 1;
        x.page.reachRect = {0, 0, 999, 999};
        const auto rows = x.draw(std::string(1'000'000, '\n') + "\r\n" + [] {
            std::string s;
            for (int i = 0; i < 2'000'000; ++i) s += "\r\n";
            return s;
        }());
        EXPECT_LT(rows.size(), 40u);
        EXPECT_FLOAT_EQ(x.progress.PageBottom, 109.0f + 3.0f * 3'000'000);
    }
}

// With no later row of slots below the block, the rows past the page's end and below what
// the target shows are neither wrapped nor counted: the page shows the same rows, the mark
// still says that the page runs over, and the rest of the line costs nothing. The page is
// 0..999 device units (0..200 mm) high; one line of 20 000 characters makes 200 rows of 100
// from 109 mm, 3 mm apart, down to 709 mm. The line never repeats a row (the numbers from 0
// on), so no row is measured twice either way.
TEST(Comments, ABlockPastThePageEndWithNothingBelowStopsCounting) {
    std::string numbers;
    for (int i = 0; numbers.size() < 25'000; ++i) numbers += std::to_string(i);
    const std::string text =
        numbers.substr(0, 20'000) + "\r\nend\r\n" + numbers.substr(20'000, 5'000);
    struct Case {
        const char* name;
        TargetRules rules;
        surface::DevRect reach;
        std::size_t drawn;  // rows whose top lies within two cells (32 units) of the reach
    };
    const Case cases[] = {
        // 0..999 units end above the page's end (279 mm), 0..2999 below it.
        {"screen", kScreenRules, {0, 0, 999, 999}, 33},
        {"printer", kPrinterRules, {0, 0, 999, 999}, 33},
        {"metafile", kMetafileRules, {0, 0, 999, 999}, 33},
        {"screen, long page", kScreenRules, {0, 0, 999, 2999}, 166},
        {"metafile, long page", kMetafileRules, {0, 0, 999, 2999}, 166},
        // Rows past the page's end but above what shows: the first row, then 391..604 mm.
        {"screen, page further down", kScreenRules, {0, 2000, 999, 2999}, 73},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Run {
            std::vector<TextOp> rows;
            float pageBottom;
            std::size_t measured;
            std::vector<std::string> notes;
        };
        const auto run = [&](bool laterRowsFollow) {
            CommentFixture x(c.rules);
            x.t.factors.devPerScrPxX = x.t.factors.devPerScrPxY = 1;
            x.page.reachRect = c.reach;
            x.progress.laterRowsFollow = laterRowsFollow;
            auto rows = x.draw(text);
            return Run{std::move(rows), x.progress.PageBottom, x.page.measured + x.screen.measured,
                       x.messages.notes};
        };
        const Run all = run(true);
        const Run stopped = run(false);
        EXPECT_FLOAT_EQ(all.pageBottom, 109.0f + 3 * (200 + 1 + 50));
        ASSERT_EQ(stopped.rows.size(), all.rows.size());
        for (std::size_t i = 0; i < all.rows.size(); ++i) {
            EXPECT_EQ(stopped.rows[i].text, all.rows[i].text);
            EXPECT_EQ(stopped.rows[i].ref, all.rows[i].ref);
            EXPECT_EQ(stopped.rows[i].font, all.rows[i].font);
        }
        EXPECT_EQ(all.rows.size(), c.drawn);
        EXPECT_GT(stopped.pageBottom, kPageLimit);
        EXPECT_LT(stopped.pageBottom, all.pageBottom);
        EXPECT_LT(stopped.measured, all.measured) << stopped.measured << " of " << all.measured;
        EXPECT_TRUE(stopped.notes.empty());
    }
}

// Only a block with no later row of slots below it stops counting: slot C is placed below
// every row of slot A's block (size 5 on the screen: 56 characters a row, 4 mm apart, 358
// rows down to about 1500 mm), however short the target's page.
TEST(Comments, ALaterRowOfSlotsIsPlacedBelowEveryRow) {
    test::FormatLines lines;
    lines.line1 = "30, 20, 30, 0, 5, 5, 0";
    PageSlots slots;
    slots[0].format = model::Source::bytes(lines.text());
    slots[0].comment = model::Source::bytes(std::string(20'000, 'x'));
    slots[2].format = model::Source::bytes(lines.text());
    const auto frameOfC = [&](surface::DevRect reach) {
        RecordingSurface page, screen;
        page.reachRect = reach;
        const PageResult result = drawPage(slots, test::targetOf(kScreenRules, page, screen));
        const auto frames = page.all<test::PathOp>();
        EXPECT_EQ(frames.size(), 2u);
        EXPECT_GT(result.progress.PageBottom, 1400.0f);
        return frames.empty() ? surface::DevPoint{} : frames.back().start;
    };
    EXPECT_EQ(frameOfC({0, 0, 999, 999}), frameOfC(surface::kUnbounded));
}

// A row whose place leaves the device's 32-bit range ends the block, also out of sight and
// with nothing below: a cell of 750 000 units and rows of one character reach 2^31 after
// about 2 900 rows of a line of 5 000.
TEST(Comments, ARowBeyondTheDeviceRangeEndsTheBlockEvenWhenNotCounted) {
    for (const bool laterRowsFollow : {true, false}) {
        SCOPED_TRACE(laterRowsFollow ? "later rows follow" : "nothing below");
        CommentFixture x(kScreenRules);
        x.t.factors.devPerScrPxX = x.t.factors.devPerScrPxY = 50'000;
        x.page.reachRect = {0, 0, 999, 999};
        x.progress.laterRowsFollow = laterRowsFollow;
        const auto rows = x.draw(std::string(5'000, 'x'));
        EXPECT_EQ(rows.size(), 1u);
        ASSERT_EQ(x.messages.shown.size(), 1u);
        EXPECT_EQ(x.messages.shown[0].text,
                  "データが不正です。ファイルを見直して下さい。描画を中断します。");
    }
}

TEST(Comments, EmptyFileWritesNothingAndLeavesTheMark) {
    CommentFixture x(kMetafileRules);
    EXPECT_TRUE(x.draw("").empty());
    EXPECT_FLOAT_EQ(x.progress.PageBottom, 100);
}

TEST(Comments, UnreadableFileIsReportedAndThePageGoesOn) {
    CommentFixture screen(kScreenRules);
    const test::TempDir dir;
    Cmt(2, model::Source::file((dir.path() / "vanished.txt").string()), screen.f, screen.g,
        screen.t, screen.progress);
    ASSERT_EQ(screen.messages.shown.size(), 1u);
    EXPECT_EQ(screen.messages.shown[0].title, " 2nd Format Data Error");
    EXPECT_EQ(screen.messages.shown[0].text,
              "コメントデータファイルを開けません。ファイルを見直して下さい。コメントを描かずに描画"
              "を継続します。");
    EXPECT_TRUE(screen.page.ops.empty());

    CommentFixture printer(kPrinterRules);
    Cmt(2, model::Source::file("/dev/zero"), printer.f, printer.g, printer.t, printer.progress);
    EXPECT_TRUE(printer.messages.shown.empty());
    EXPECT_EQ(printer.messages.notes.size(), 1u);
}

// A file far longer than what shows draws the block of its start: the same rows, fonts and
// mark as a short file of the same start, and the rows of that start's text wrapped in memory.
// The page is 0..999 device units (0..200 mm) high and nothing is placed below, so the block
// stops past the page's end (279 mm); the long files hold a million lines or 4 MiB of one.
TEST(Comments, AFileFarPastThePageDrawsAsItsStart) {
    const auto times = [](std::string_view s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        const char* name;
        std::string head, repeated, tail;
        std::string firstRow;
    };
    const Case cases[] = {
        {"a line past the width", "", "xxxx", "", std::string(100, 'x')},
        {"lines past the page", "", "abc\r\n", "", "abc"},
        {"a bad UTF-8 byte at the very end", "日本語\r\n", "abc\r\n", "\xFF",
         japanese::decodeCp932("日本語")},
        {"CP932", "", "\x93\xFA\x96\x7B\x8C\xEA\r\n", "", "日本語"},
        {"CR LF, CR and LF", "", "a\r\nb\rc\nd\r\n", "", "a"},
        {"a byte-order mark", "\xEF\xBB\xBF", "日本語\r\n", "", "日本語"},
        {"a long line, then short ones", std::string(1 << 22, 'y') + "\r\n", "abc\r\n", "",
         std::string(100, 'y')},
    };
    const test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shortFile = c.head + times(c.repeated, 3'000) + c.tail;
        const std::string longFile = dir.write(
            "long.txt",
            c.head + times(c.repeated, (1 << 22) / static_cast<int>(c.repeated.size())) + c.tail);
        for (const TargetRules& rules : {kScreenRules, kPrinterRules, kMetafileRules}) {
            struct Drawing {
                std::vector<TextOp> rows;
                float pageBottom;
                std::vector<std::string> notes;
                std::size_t shown;
            };
            const auto draw = [&](const model::Source& source) {
                CommentFixture x(rules);
                x.t.factors.devPerScrPxX = x.t.factors.devPerScrPxY = 1;
                x.page.reachRect = {0, 0, 999, 999};
                x.progress.laterRowsFollow = false;
                Cmt(2, source, x.f, x.g, x.t, x.progress);
                return Drawing{x.page.all<TextOp>(), x.progress.PageBottom, x.messages.notes,
                               x.messages.shown.size()};
            };
            const Drawing small = draw(model::Source::bytes(shortFile));
            const Drawing large = draw(model::Source::file(longFile));
            ASSERT_EQ(large.rows.size(), small.rows.size());
            for (std::size_t i = 0; i < small.rows.size(); ++i) {
                EXPECT_EQ(large.rows[i].text, small.rows[i].text) << i;
                EXPECT_EQ(large.rows[i].ref, small.rows[i].ref) << i;
                EXPECT_EQ(large.rows[i].font, small.rows[i].font) << i;
            }
            EXPECT_FLOAT_EQ(large.pageBottom, small.pageBottom);
            EXPECT_GT(large.pageBottom, kPageLimit);
            EXPECT_EQ(large.notes, small.notes);
            EXPECT_EQ(large.shown + small.shown, 0u);
            ASSERT_FALSE(small.rows.empty());
            EXPECT_EQ(small.rows.front().text, c.firstRow);
            if (rules == kScreenRules) {
                // The rows of the whole text as the lines in memory wrap it (2 mm a character,
                // 200 mm a row).
                const auto width = [](std::string_view s) {
                    double n = 0;
                    for (unsigned char ch : s) n += (ch & 0xC0) != 0x80 ? 2 : 0;
                    return n;
                };
                Rows expected;
                for (const std::string& line : commentLines(model::decodeText(shortFile)))
                    for (std::string& row : commentRows(line, 200, width))
                        if (expected.size() < small.rows.size()) expected.push_back(row);
                ASSERT_EQ(expected.size(), small.rows.size());
                for (std::size_t i = 0; i < expected.size(); ++i)
                    EXPECT_EQ(small.rows[i].text, expected[i]) << i;
            }
        }
    }
}

// The bytes this process has read from files so far (Linux's count of read calls' bytes).
std::uint64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

// A file of 1 TiB, its text at its start and the rest a hole, draws its block at once: the
// file is read only as far as its rows show (and past the page's end, to where the block
// stops), not to its end, which no memory holds and no reading reaches soon. So is a CP932
// file, whose first byte that is not UTF-8 decides its encoding at once.
TEST(Comments, AHugeFileIsReadOnlyAsFarAsItsRowsShow) {
    struct Case {
        const char* name;
        std::string start;
        std::string firstRow;
    };
    const Case cases[] = {
        {"ASCII", "abc\r\ndef\r\n", "abc"},
        {"CP932", "\x93\xFA\x96\x7B\r\ndef\r\n", "日本"},
    };
    const test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("sparse.txt", c.start);
        // 1 TiB, or 64 GiB where the file system holds no file that large.
        ASSERT_TRUE(::truncate(path.c_str(), off_t{1} << 40) == 0 ||
                    ::truncate(path.c_str(), off_t{1} << 36) == 0);
        CommentFixture x(kScreenRules);
        x.t.factors.devPerScrPxX = x.t.factors.devPerScrPxY = 1;
        x.page.reachRect = {0, 0, 999, 999};
        x.progress.laterRowsFollow = false;
        const std::uint64_t before = bytesReadSoFar();
        Cmt(2, model::Source::file(path), x.f, x.g, x.t, x.progress);
        const std::uint64_t read = bytesReadSoFar() - before;
        EXPECT_LT(read, std::uint64_t{64} << 20);
        EXPECT_TRUE(x.messages.shown.empty());
        const auto rows = x.page.all<TextOp>();
        ASSERT_EQ(rows.size(), 33u);
        EXPECT_EQ(rows[0].text, c.firstRow);
        EXPECT_EQ(rows[1].text, "def");
        // The hole's NUL bytes are text too: rows of 100 of them.
        EXPECT_EQ(rows[2].text, std::string(100, '\0'));
        EXPECT_GT(x.progress.PageBottom, kPageLimit);
    }
}

// The rows drawn are those of one content of the file: one that changes while its rows are
// wrapped is read again, and none of the rows of the first reading is drawn; one that changes
// during both readings draws nothing, and says so.
TEST(Comments, TheRowsOfAFileThatChangesWhileReadAreOfOneContent) {
    struct Measuring : RecordingSurface {
        std::function<void()> measuring;
        double textWidth(std::string_view text) override {
            if (measuring) measuring();
            return RecordingSurface::textWidth(text);
        }
    };
    for (const int changes : {1, 2}) {
        SCOPED_TRACE(changes);
        const test::TempDir dir;
        const std::string path = dir.write("comment.txt", "first\r\n");
        CommentFixture x(kScreenRules);
        Measuring page;
        Target t = test::targetOf(kScreenRules, page, x.screen, &x.messages);
        t.factors = x.t.factors;
        t.screenFactors = x.t.screenFactors;
        // Each reading selects the block's font, then reads the file and measures its rows:
        // its first measurement changes the file (its size), as long as changes are left.
        int left = changes;
        std::size_t readings = 0;
        const std::string contents[] = {"second\r\n", "the third\r\n"};
        page.measuring = [&] {
            const auto fonts = page.all<FontOp>();
            const auto selected = static_cast<std::size_t>(std::count_if(
                fonts.begin(), fonts.end(), [](const FontOp& f) { return !f.font.face.empty(); }));
            if (left == 0 || selected == readings) return;
            dir.write("comment.txt", contents[readings++]);
            --left;
        };
        Cmt(2, model::Source::file(path), x.f, x.g, t, x.progress);
        const auto rows = page.all<TextOp>();
        if (changes == 1) {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].text, "second");
            EXPECT_TRUE(x.messages.shown.empty());
        } else {
            EXPECT_TRUE(rows.empty());
            ASSERT_EQ(x.messages.shown.size(), 1u);
            EXPECT_EQ(x.messages.shown[0].text, model::text::kCommentChanged);
        }
    }
}

// Memory that runs out while the rows are found (a row of characters that measure nothing
// is held whole) is told as for a file larger than the memory left: the file cannot be read,
// nothing of it is drawn, the mark stays, and the page goes on.
TEST(Comments, MemoryThatRunsOutWhileTheRowsAreFoundIsAFileThatCannotBeRead) {
    struct Exhausted : RecordingSurface {
        double textWidth(std::string_view text) override {
            if (text.size() > 3) throw std::bad_alloc();
            return RecordingSurface::textWidth(text);
        }
    };
    CommentFixture x(kScreenRules);
    Exhausted page;
    Target t = test::targetOf(kScreenRules, page, x.screen, &x.messages);
    t.factors = x.t.factors;
    t.screenFactors = x.t.screenFactors;
    Cmt(2, model::Source::bytes("ab\r\ncdefgh\r\n"), x.f, x.g, t, x.progress);
    EXPECT_TRUE(page.all<TextOp>().empty());
    EXPECT_FLOAT_EQ(x.progress.PageBottom, 100);
    ASSERT_EQ(x.messages.shown.size(), 1u);
    EXPECT_EQ(x.messages.shown[0].text, model::text::kCommentUnreadable);
}

TEST(Comments, SizeZeroIgnoresTheCommentFile) {
    test::FormatLines lines;  // CmtSize 0
    PageSlots slots;
    slots[0].format = model::Source::bytes(lines.text());
    slots[0].comment = model::Source::bytes("never drawn");
    RecordingSurface page;
    drawPage(slots, screenTarget({15, 15}, page, nullptr));
    for (const auto& text : page.all<TextOp>()) EXPECT_NE(text.text, "never drawn");
}

}  // namespace
}  // namespace karvo::render
