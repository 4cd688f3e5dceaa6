// SPDX-License-Identifier: MIT
// Bad data files through karvo-render on every output: each file gives the program's message
// (or a note on the silent targets), the rest of the page is drawn, the exit status is 0, 1 or
// 2, and no file makes the renderer run longer than 10 s or use more than 2 GiB.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "metafile/wmf_reader.h"
#include "render_process.h"
#include "support/temp_files.h"

namespace {

namespace fs = std::filesystem;
using karvo::test::FormatLines;
using karvo::test::readAll;
using karvo::test::RenderProcess;
using karvo::test::TempDir;

// --- The program's texts --------------------------------------------------------------------

const std::string kFormatTitle = " 1st Format Data Error";
const std::string kNumericTitle = " 1st Graph Data Error";
const std::string kFormatUnreadable =
    "書式データファイルを開けません。ファイルを見直して下さい。描画を中断します。";
const std::string kFormatShort =
    "書式データファイルが 20 行に足りません。ファイルを見直して下さい。描画を中断します。";
const std::string kBadCount = "データ数が不正です。ファイルを見直して下さい。描画を中断します。";
const std::string kDigitLimit =
    "Graph Data の値は整数部が (7-ZND) 桁以下にして下さい。描画を中断します。";
const std::string kBadData = "データが不正です。ファイルを見直して下さい。描画を中断します。";
const std::string kCommentUnreadable =
    "コメントデータファイルを開けません。ファイルを見直して下さい。コメントを描かずに描画を継続しま"
    "す。";
const std::string kPageOverflow = "[Format Data Error] ページを越えます。印刷はできません。";

std::string badValue(int line, const std::string& key) {
    return "書式データファイル " + std::to_string(line) + " 行目の " + key +
           " が読めません。ファイルを見直して下さい。描画を中断します。";
}

// What karvo-render writes on standard error for slot A.
std::string shown(const std::string& title, const std::string& text) {
    return "[" + title + "] " + text;
}
std::string skipped(const std::string& text) {
    return "karvo-render: slot A was not drawn: " + text;
}
// The graph is drawn, its comment block not, or not to its end.
std::string commentsSkipped(const std::string& text) {
    return "karvo-render: the comments of slot A were not drawn whole: " + text;
}

/// The lines each output writes for slot A: the screen's messages (.png), the printer's
/// notes (.pdf) and the metafile's notes (.wmf and .svg).
struct Expected {
    std::vector<std::string> screen;
    std::vector<std::string> printer;
    std::vector<std::string> metafile;
};

Expected nothing() { return {}; }

// A stop of the graph: shown on the screen under `title`, noted by the other targets.
Expected stop(const std::string& title, const std::string& text) {
    return {{shown(title, text)}, {skipped(text)}, {skipped(text)}};
}

// Comments left out of a graph that is drawn: shown on the screen, noted as such by the others.
Expected commentStop(const std::string& title, const std::string& text) {
    return {{shown(title, text)}, {commentsSkipped(text)}, {commentsSkipped(text)}};
}

// --- Files ------------------------------------------------------------------------------

/// One file of slot A: bytes written to a fresh file, a path used as it is, or a file of
/// `bytes` followed by a hole up to `size` bytes (a sparse file that holds nothing more).
struct Input {
    std::string bytes;
    std::string path;  // when not empty: used instead of a written file
    std::uintmax_t size = 0;
};

Input bytes(std::string b) { return {std::move(b), {}, 0}; }
Input path(std::string p) { return {{}, std::move(p), 0}; }
Input sparse(std::string b, std::uintmax_t size) { return {std::move(b), {}, size}; }

// The graph of the page: a 60 × 40 × 30 box with comments of size 3, Z fixed from 0 to 10.
FormatLines goodLines() {
    FormatLines lines;
    lines.line1 = "60, 40, 30, 0, 5, 3, 0";
    return lines;
}
const std::string kGoodNumeric = "3 3\r\n1 2 3\r\n4 5 6\r\n7 8 9\r\n";
const std::string kGoodComment = "第 1 図\r\n山の形\r\n";

std::string goodFormat() { return goodLines().text(); }

std::string withLines(const std::function<void(FormatLines&)>& change) {
    FormatLines lines = goodLines();
    change(lines);
    return lines.text();
}

// Bytes 0..255 with neither CR nor LF: one long line of binary.
std::string binaryLine(std::size_t n) {
    std::string out;
    std::uint32_t x = 12345;
    while (out.size() < n) {
        x = x * 1103515245u + 12345u;
        const char c = static_cast<char>(x >> 24);
        if (c != '\r' && c != '\n') out += c;
    }
    return out;
}

std::string utf16le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

struct Case {
    std::string name;
    Input format;
    Input numeric;
    Input comment;
    Expected expected;
};

// --- Running karvo-render -----------------------------------------------------------------

enum class Output { Png, Pdf, Wmf, Svg };
constexpr std::array<Output, 4> kOutputs{Output::Png, Output::Pdf, Output::Wmf, Output::Svg};

const char* extension(Output o) {
    switch (o) {
        case Output::Png:
            return ".png";
        case Output::Pdf:
            return ".pdf";
        case Output::Wmf:
            return ".wmf";
        case Output::Svg:
            return ".svg";
    }
    return "";
}

// Slot B, the graph beside the bad one, is on the page: its Z axis on the page picture, its
// mesh right of 120 mm in the metafile.
void expectPageWithSlotB(Output o, const fs::path& output) {
    const std::string b = readAll(output);
    switch (o) {
        case Output::Png: {
            const QImage image(QString::fromStdString(output.string()));
            ASSERT_EQ(image.size(), QSize(794, 1123));
            // B's Z axis runs down x = 120 mm from y = 15 to 45 mm, at 3.7795 pixels per mm.
            int inked = 0;
            for (int y = 60; y < 168; ++y) {
                bool dark = false;
                for (int x = 451; x <= 457; ++x) dark = dark || qGray(image.pixel(x, y)) < 128;
                inked += dark;
            }
            EXPECT_GT(inked, 100) << "slot B's Z axis is missing";
            break;
        }
        case Output::Pdf:
            EXPECT_TRUE(b.starts_with("%PDF-"));
            EXPECT_NE(b.rfind("%%EOF"), std::string::npos);
            break;
        case Output::Wmf: {
            const auto wmf = karvo::surface::readWmf(std::vector<std::uint8_t>(b.begin(), b.end()));
            bool slotB = false;
            for (const auto& r : wmf.records) {
                if (!r.is(karvo::surface::WmfFunction::Polyline)) continue;
                bool right = true;
                for (const auto& p : r.points()) right = right && p.x >= 6803;  // 120 mm in twips
                slotB = slotB || right;
            }
            EXPECT_TRUE(slotB) << "slot B's mesh is missing";
            break;
        }
        case Output::Svg:
            EXPECT_TRUE(b.starts_with("<?xml"));
            EXPECT_NE(b.find("</svg>"), std::string::npos);
            break;
    }
}

// Writes each case's files, draws slot A from them beside a good slot B on every output and
// checks the messages, the exit status and the page.
void runCases(const std::vector<Case>& cases) {
    TempDir dir;
    const std::string b = "B=" + dir.write("b.dat", goodFormat()) + "," +
                          dir.write("b_z.dat", kGoodNumeric) + "," +
                          dir.write("b.txt", kGoodComment);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stem = "case" + std::to_string(index++);
        const auto place = [&](const Input& in, const char* suffix) {
            if (!in.path.empty()) return in.path;
            const std::string p = dir.write(stem + suffix, in.bytes);
            if (in.size > 0) fs::resize_file(p, in.size);
            return p;
        };
        const std::string a = "A=" + place(c.format, ".dat") + "," + place(c.numeric, "_z.dat") +
                              "," + place(c.comment, ".txt");
        // One run at a time, so that each has a processor to itself within its time limit.
        std::vector<RenderProcess> runs;
        for (Output o : kOutputs) {
            const fs::path out = dir.path() / (stem + extension(o));
            runs.push_back(
                karvo::test::startRender({"-o", out.string(), a, b}, out.string() + ".err"));
            karvo::test::waitFor(runs.back());
        }
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const Output o = kOutputs[k];
            SCOPED_TRACE(extension(o));
            const RenderProcess& r = runs[k];
            ASSERT_GE(r.pid, 0) << "karvo-render could not be started";
            const auto& want = o == Output::Png   ? c.expected.screen
                               : o == Output::Pdf ? c.expected.printer
                                                  : c.expected.metafile;
            EXPECT_EQ(karvo::test::programLines(r.err), want) << readAll(r.err);
            // 0: a page without messages, 1: a page with messages; anything else is a crash
            // (134), a hang (124) or more memory than the limit.
            EXPECT_EQ(r.status, want.empty() ? 0 : 1) << readAll(r.err);
            if (r.status == 0 || r.status == 1)
                expectPageWithSlotB(o, dir.path() / (stem + extension(o)));
        }
    }
}

// An n × n grid of heights 0 to 9 that rise and fall from node to node.
std::string wavyGrid(int n) {
    std::string out = std::to_string(n) + " " + std::to_string(n) + "\r\n";
    for (int iy = 0; iy < n; ++iy) {
        for (int ix = 0; ix < n; ++ix) out += std::to_string((ix * 7 + iy * 3) % 10) + " ";
        out += "\r\n";
    }
    return out;
}

std::string longText(std::size_t n, const std::string& unit) {
    std::string out;
    while (out.size() < n * unit.size()) out += unit;
    return out;
}

// --- The cases --------------------------------------------------------------------------------

TEST(BadInput, FormatFileContents) {
    const Input numeric = bytes(kGoodNumeric), comment = bytes(kGoodComment);
    std::string cutInCharacter = goodFormat();
    cutInCharacter.resize(cutInCharacter.rfind("高") + 1);  // the label's first byte only
    std::string tenLines = goodFormat();
    std::size_t end = 0;
    for (int i = 0; i < 10; ++i) end = tenLines.find("\r\n", end) + 2;
    tenLines.resize(end);

    const std::vector<Case> cases = {
        {"empty file", bytes(""), numeric, comment, stop(kFormatTitle, kFormatShort)},
        {"truncated after line 10", bytes(tenLines), numeric, comment,
         stop(kFormatTitle, kFormatShort)},
        {"truncated inside a character of the last label", bytes(cutInCharacter), numeric, comment,
         nothing()},
        {"binary without line ends", bytes(binaryLine(4096)), numeric, comment,
         stop(kFormatTitle, kFormatShort)},
        {"a NUL inside a value", bytes(withLines([](FormatLines& l) {
             l.line1 = std::string("60, 40\0, 30, 0, 5, 3, 0", 23);
         })),
         numeric, comment, stop(kFormatTitle, badValue(4, "Ly"))},
        {"invalid UTF-8 and CP932 bytes in free lines and labels",
         bytes(withLines([](FormatLines& l) { l.line6 = "5, \"\xFF\xFE\x81\""; })), numeric,
         comment, nothing()},
        // Every line end becomes two (CR NUL LF NUL), so line 4 holds a lone NUL.
        {"UTF-16", bytes(utf16le(goodLines().text())), numeric, comment,
         stop(kFormatTitle, badValue(4, "Lx"))},
        {"every checked value out of range",
         bytes(withLines([](FormatLines& l) {
             l.line1 = "60, 40, 30, 0, 5, 3, 2";
             l.line2 = "90, -1, 0, -1, 3";
             l.line3 = "4, 7, 0, 30";
             l.line4 = "4, 2, -100000, 40";
             l.line5 = "4, 9, 5, 3";
         })),
         numeric,
         comment,
         {{shown(kFormatTitle, "FNT は 0, 1 から選んで下さい。FNT=0 として描画を継続します。"),
           shown(kFormatTitle,
                 "FXD は 0 以上，90 未満に設定して下さい。FXD=30 として描画を継続します。"),
           shown(kFormatTitle,
                 "FYD は 0 以上，90 未満に設定して下さい。FYD=30 として描画を継続します。"),
           shown(kFormatTitle, "LWD は 1 以上に設定して下さい。LWD=1 として描画を継続します。"),
           shown(kFormatTitle,
                 "IPL は 0 以上の整数から選んで下さい。IPL=0 として描画を継続します。"),
           shown(kFormatTitle,
                 "LDR は -2, -1, 1, 2 の中から選んで下さい。LDR=1 として描画を継続します。"),
           shown(kFormatTitle,
                 "XND は 0 から 6 までの整数から選んで下さい。XND=0 として描画を継続します。"),
           shown(kFormatTitle,
                 "YMN の整数部は (7-YND) 桁以下の数字にして下さい。非表示にして描画を継続します。"),
           shown(kFormatTitle,
                 "ZND は 0 から 6 までの整数から選んで下さい。ZND=0 として描画を継続します。"),
           shown(kFormatTitle,
                 "ZMN は ZMX 以下に設定して下さい。zmn, zmx を自動検出して描画を継続します。")},
          {},
          {}}},
        {"NaN as Lx", bytes(withLines([](FormatLines& l) { l.line1 = "nan, 40, 30, 0, 5, 3, 0"; })),
         numeric, comment, stop(kFormatTitle, badValue(4, "Lx"))},
        {"infinity as FXD", bytes(withLines([](FormatLines& l) { l.line2 = "inf, 20, 1, 0, 1"; })),
         numeric, comment, stop(kFormatTitle, badValue(6, "FXD"))},
        {"minus infinity as XMN",
         bytes(withLines([](FormatLines& l) { l.line3 = "4, 0, -Infinity, 30"; })), numeric,
         comment, stop(kFormatTitle, badValue(9, "XMN"))},
        {"a length beyond single precision",
         bytes(withLines([](FormatLines& l) { l.line1 = "60, 1e39, 30, 0, 5, 3, 0"; })), numeric,
         comment, stop(kFormatTitle, badValue(4, "Ly"))},
        {"an integer beyond 16 bits",
         bytes(withLines([](FormatLines& l) { l.line1 = "60, 40, 30, 0, 5, 3, 32768"; })), numeric,
         comment, stop(kFormatTitle, badValue(4, "FNT"))},
        // Lx = 1e38 is a single, but the mesh's device points are far beyond 32 bits.
        {"a length no device can reach",
         bytes(withLines([](FormatLines& l) { l.line1 = "1e38, 40, 30, 0, 5, 3, 0"; })), numeric,
         comment, stop(kNumericTitle, kBadData)},
        // Pens of LWD + 2 printer pixels and LWD·5 + 4 twips overflow 16 bits; the screen's
        // pens do not depend on LWD.
        {"LWD 32767",
         bytes(withLines([](FormatLines& l) { l.line2 = "30, 20, 32767, 0, 1"; })),
         numeric,
         comment,
         {{}, {skipped(kBadData)}, {skipped(kBadData)}}},
        // (M + 1)·(IPL + 1) does not fit 16 bits.
        {"IPL 32767", bytes(withLines([](FormatLines& l) { l.line2 = "30, 20, 1, 32767, 1"; })),
         numeric, comment, stop(kNumericTitle, kBadData)},
        // The metafile's font of 2 · 15 · 1e6 twips does not fit 16 bits.
        {"a character size of a million",
         bytes(withLines([](FormatLines& l) { l.line3 = "1e6, 0, 0, 30"; })),
         numeric,
         comment,
         {{}, {}, {skipped(kBadData)}}},
        {"a free line of 300000 characters", bytes(longText(300000, "x") + goodFormat()), numeric,
         comment, nothing()},
        {"300000 blanks between two values", bytes(withLines([](FormatLines& l) {
             l.line1 = "60," + longText(300000, " ") + "40, 30, 0, 5, 3, 0";
         })),
         numeric, comment, nothing()},
        {"a number of 300000 digits", bytes(withLines([](FormatLines& l) {
             l.line1 = longText(299998, "0") + "60, 40, 30, 0, 5, 3, 0";
         })),
         numeric, comment, nothing()},
        // Centred on its axis, the label starts far beyond the metafile's 16-bit range, where
        // no text is recorded.
        {"a label of 100000 characters",
         bytes(withLines([](FormatLines& l) { l.line6 = "5, " + longText(100000, "軸"); })),
         numeric, comment, nothing()},
        {"3 GB after line 20", sparse(goodFormat(), 3'000'000'000u), numeric, comment, nothing()},
        // Far beside the page nothing shows; far below it the screen's page check speaks.
        {"a graph 5000 mm right of the page",
         bytes(withLines([](FormatLines& l) { l.line1 = "60, 40, 30, 5000, 5, 3, 0"; })), numeric,
         comment, nothing()},
        {"a graph 5000 mm left of the page",
         bytes(withLines([](FormatLines& l) { l.line1 = "60, 40, 30, -5000, 5, 3, 0"; })), numeric,
         comment, nothing()},
        {"a graph 5000 mm below the page",
         bytes(withLines([](FormatLines& l) { l.line1 = "60, 40, 30, 0, 5000, 3, 0"; })),
         numeric,
         comment,
         {{kPageOverflow}, {}, {}}},
    };
    runCases(cases);
}

TEST(BadInput, NumericFileContents) {
    const Input format = bytes(goodFormat()), comment = bytes(kGoodComment);
    const std::vector<Case> cases = {
        {"empty file", format, bytes(""), comment, stop(kNumericTitle, kBadData)},
        {"one height short", format, bytes("3 3 1 2 3 4 5 6 7 8"), comment,
         stop(kNumericTitle, kBadData)},
        {"truncated inside the counts", format, bytes("3"), comment, stop(kNumericTitle, kBadData)},
        {"binary", format, bytes(std::string(1, '\0') + binaryLine(4096)), comment,
         stop(kNumericTitle, kBadData)},
        {"full-width digits in CP932", format, bytes("\x82\x52 \x82\x52 1 2 3 4 5 6 7 8 9"),
         comment, stop(kNumericTitle, kBadData)},
        {"UTF-16", format, bytes(utf16le(kGoodNumeric)), comment, stop(kNumericTitle, kBadData)},
        {"XN of 1", format, bytes("1 5 1 2 3 4 5"), comment, stop(kNumericTitle, kBadCount)},
        {"a negative count", format, bytes("-3 3 1 2 3"), comment, stop(kNumericTitle, kBadCount)},
        {"a count beyond 16 bits", format, bytes("40000 2 1 2"), comment,
         stop(kNumericTitle, kBadData)},
        {"NaN among the heights", format, bytes("2 2 1 nan 3 4"), comment,
         stop(kNumericTitle, kBadData)},
        {"infinity among the heights", format, bytes("2 2 1 2 inf 4"), comment,
         stop(kNumericTitle, kBadData)},
        {"a height beyond single precision", format, bytes("2 2 1 2 3 -1e39"), comment,
         stop(kNumericTitle, kBadData)},
        // ZND 1: heights must lie within ±10 to the 6th.
        {"a height beyond the digit limit", format, bytes("2 2 1 2 3 1e30"), comment,
         stop(kNumericTitle, kDigitLimit)},
        // IPL 0: the arrays of 30001 elements fit; the heights are not there.
        {"claims 30000 × 30000", format, bytes("30000 30000\r\n1 2 3\r\n"), comment,
         stop(kNumericTitle, kBadData)},
        // XN + 1 overflows 16 bits before anything is allocated.
        {"claims 32767 × 32767", format, bytes("32767 32767\r\n1 2 3\r\n"), comment,
         stop(kNumericTitle, kBadData)},
        {"claims 32767 × 32767 in a 3 GB file", format, sparse("32767 32767\r\n", 3'000'000'000u),
         comment, stop(kNumericTitle, kBadData)},
        {"a height of 300000 digits", format, bytes("2 2 1 2 3 " + longText(300000, "1")), comment,
         stop(kNumericTitle, kBadData)},
        {"300000 separators between the heights", format,
         bytes("2 2 1 2" + longText(150000, ", ") + "3 4"), comment, nothing()},
        // A file of 65 KB whose mesh has 182 lines of up to 32401 points: drawn in full.
        {"180 × 180 heights with IPL 180",
         bytes(withLines([](FormatLines& l) { l.line2 = "30, 20, 1, 180, 1"; })),
         bytes(wavyGrid(180)), comment, nothing()},
    };
    runCases(cases);
}

TEST(BadInput, CommentFileContents) {
    const Input format = bytes(goodFormat()), numeric = bytes(kGoodNumeric);
    const Expected overflow{{kPageOverflow}, {}, {}};
    std::string controls;
    for (int c = 0; c < 32; ++c)
        if (c != '\r' && c != '\n') controls += static_cast<char>(c);
    const std::vector<Case> cases = {
        {"empty file", format, numeric, bytes(""), nothing()},
        {"binary and control characters", format, numeric,
         bytes(binaryLine(2000) + "\r\n" + controls), nothing()},
        {"invalid UTF-8 and CP932", format, numeric, bytes("\xFF\xFE\x81\r\n\x82\xA0\xC3(\r\n"),
         nothing()},
        {"UTF-16", format, numeric, bytes(utf16le("comment\r\n")), nothing()},
        // Wrapped to the graph's width, the rows run far past the bottom of the page.
        {"a line of 300000 characters", format, numeric, bytes(longText(300000, "x")), overflow},
        {"a line of 300000 Japanese characters", format, numeric, bytes(longText(300000, "山")),
         overflow},
        {"100000 lines with LF ends", format, numeric, bytes(longText(100000, "a\n")), overflow},
        // Characters of size 0.01 measure nothing, so the line is one row; a metafile text
        // holds at most 32767 bytes, and the block ends there.
        {"a row of 40000 characters",
         bytes(withLines([](FormatLines& l) { l.line1 = "60, 40, 30, 0, 5, 0.01, 0"; })),
         numeric,
         bytes(longText(40000, "x")),
         {{}, {}, {commentsSkipped(kBadData)}}},
    };
    runCases(cases);
}

// Small files that once cost minutes or gigabytes: millions of rows below the page, one line of
// megabytes, a label of a megabyte, a free line of 150 MB. Each must keep within the run's
// limits (2 GiB, 10 s) on every output; the rows below the page still count for its bottom.
TEST(BadInput, SmallFilesOfHugeCost) {
    const Input format = bytes(goodFormat()), numeric = bytes(kGoodNumeric),
                comment = bytes(kGoodComment);
    const Expected overflow{{kPageOverflow}, {}, {}};
    const std::vector<Case> cases = {
        {"5 MiB of LF", format, numeric, bytes(std::string(5u << 20, '\n')), overflow},
        {"3 MiB of CR LF", format, numeric, bytes(longText(3u << 19, "\r\n")), overflow},
        {"5 MiB of CR", format, numeric, bytes(std::string(5u << 20, '\r')), overflow},
        {"a comment line of 2 MB", format, numeric, bytes(longText(250000, "comment ")), overflow},
        {"a label of 1 MB",
         bytes(withLines([](FormatLines& l) { l.line6 = "5, " + longText(1000000, "x"); })),
         numeric, comment, nothing()},
        {"a free first line of 150 MB", bytes(longText(150'000'000, "f") + goodFormat()), numeric,
         comment, nothing()},
    };
    runCases(cases);
}

// A comment file of 3 GB, more than the run's memory, is read only as far as its rows count:
// the page and the printer stop past the page's end; the metafile's rows, whose twips reach
// the end of the 32-bit range before that, are wrapped until one leaves it, which ends the
// block. None holds more than the rows it wraps.
TEST(BadInput, ACommentFileLargerThanTheMemory) {
    if (karvo::test::kSanitizedBuild) GTEST_SKIP() << "the metafile's rows take long sanitized";
    const Input format = bytes(goodFormat()), numeric = bytes(kGoodNumeric);
    runCases({{"3 GB of one line",
               format,
               numeric,
               sparse("a", 3'000'000'000u),
               {{kPageOverflow}, {}, {commentsSkipped(kBadData)}}}});
}

TEST(BadInput, PathsThatAreNotReadableFiles) {
    TempDir dir;
    // A file that was there when it was chosen and is gone when the page is drawn.
    const std::string vanished = dir.write("vanished.txt", kGoodComment);
    fs::remove(vanished);
    const std::string folder = dir.path().string();
    const Input format = bytes(goodFormat()), numeric = bytes(kGoodNumeric),
                comment = bytes(kGoodComment);
    const Expected commentMissing = commentStop(kFormatTitle, kCommentUnreadable);
    std::vector<Case> cases = {
        {"format: a folder", path(folder), numeric, comment, stop(kFormatTitle, kFormatUnreadable)},
        {"format: /dev/zero", path("/dev/zero"), numeric, comment,
         stop(kFormatTitle, kFormatUnreadable)},
        {"format: missing", path(folder + "/none.dat"), numeric, comment,
         stop(kFormatTitle, kFormatUnreadable)},
        {"numeric: a folder", format, path(folder), comment, stop(kNumericTitle, kBadData)},
        {"numeric: /dev/zero", format, path("/dev/zero"), comment, stop(kNumericTitle, kBadData)},
        {"numeric: /dev/urandom", format, path("/dev/urandom"), comment,
         stop(kNumericTitle, kBadData)},
        {"numeric: missing", format, path(folder + "/none_z.dat"), comment,
         stop(kNumericTitle, kBadData)},
        {"comment: a folder", format, numeric, path(folder), commentMissing},
        {"comment: /dev/zero", format, numeric, path("/dev/zero"), commentMissing},
        {"comment: vanished after it was chosen", format, numeric, path(vanished), commentMissing},
    };
    runCases(cases);
}

TEST(BadInput, FilesWithoutReadPermission) {
    TempDir dir;
    const std::string locked = dir.write("locked.dat", goodFormat());
    ::chmod(locked.c_str(), 0);
    if (std::ifstream(locked).good())
        GTEST_SKIP() << "this user reads files without permission (root)";
    const std::string lockedNumeric = dir.write("locked_z.dat", kGoodNumeric);
    const std::string lockedComment = dir.write("locked.txt", kGoodComment);
    ::chmod(lockedNumeric.c_str(), 0);
    ::chmod(lockedComment.c_str(), 0);
    const Input format = bytes(goodFormat()), numeric = bytes(kGoodNumeric),
                comment = bytes(kGoodComment);
    runCases({
        {"format", path(locked), numeric, comment, stop(kFormatTitle, kFormatUnreadable)},
        {"numeric", format, path(lockedNumeric), comment, stop(kNumericTitle, kBadData)},
        {"comment", format, numeric, path(lockedComment),
         commentStop(kFormatTitle, kCommentUnreadable)},
    });
}

}  // namespace
