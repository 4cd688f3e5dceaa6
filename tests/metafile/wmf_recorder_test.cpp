// SPDX-License-Identifier: MIT
// The metafile recorder: exact record bytes, the object table with its stock objects, the
// pen changes of a path, clipping to 16 bits, and a check by an independent WMF reader.
#include "metafile/wmf_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "japanese/cp932.h"
#include "metafile/wmf_reader.h"
#include "support/temp_files.h"

namespace karvo::surface {
namespace {

// One twip wide, which the recorder writes as width 0. It still gets a pen record of its own,
// separate from the black pen that is put back after drawing.
constexpr Pen kHairline{kBlack, 1};

// Bytes written as hex pairs separated by spaces; "00*23" stands for 23 bytes 00.
std::vector<std::uint8_t> hexBytes(const std::string& text) {
    // The first two characters of a token are the byte in hex, and what follows a star is its
    // count in decimal: "00*23" gives 23 zero bytes, "FF" gives one byte. A token that is not hex
    // makes stoul throw, so such a typo ends the test instead of shortening the data.
    std::vector<std::uint8_t> out;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        const auto star = token.find('*');
        const auto byte = static_cast<std::uint8_t>(std::stoul(token.substr(0, 2), nullptr, 16));
        out.insert(out.end(), star == std::string::npos ? 1 : std::stoul(token.substr(star + 1)),
                   byte);
    }
    return out;
}

// Reads a little-endian number by starting at its highest byte: 2C 00 00 00 gives 44. The access
// through at() throws beyond the end, so a recording that is too short is reported instead of read
// past. The result holds at most four bytes.
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int k = size - 1; k >= 0; --k) v = (v << 8) | b.at(at + static_cast<std::size_t>(k));
    return v;
}

std::string pointText(DevPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

std::string colorText(Rgb c) {
    // Six digits and the closing NUL fit the eight characters. The order is red, green, blue, so
    // pure red reads ff0000.
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// The window's marking (the four records before EOF) of `file`: a null pen, its selection,
// and a line across the window; as one readable line, or what is there instead.
std::string marking(const WmfFile& file) {
    const std::size_t n = file.records.size();
    // Seven is the least a complete recording has: two window records, the four of the marking and
    // EOF. With fewer, the subtractions below would reach into the window records or wrap around.
    if (n < 7) return "too few records";
    const WmfRecord& pen = file.records[n - 5];
    const WmfRecord& select = file.records[n - 4];
    const WmfRecord& from = file.records[n - 3];
    const WmfRecord& to = file.records[n - 2];
    // The kind is tested before pen() is called, so that a record of another kind is reported as
    // no marking and not read as a pen.
    if (!pen.is(WmfFunction::CreatePenIndirect) || pen.pen().style != 5 ||
        !select.is(WmfFunction::SelectObject) || !from.is(WmfFunction::MoveTo) ||
        !to.is(WmfFunction::LineTo))
        return "no marking";
    // The slot is part of the line because it tells which slots were free at the end of the
    // drawing.
    return "null pen in " + std::to_string(select.u16(0)) + ", " + pointText(from.point()) +
           " to " + pointText(to.point());
}

// The records after the two window records and before the window's marking, one readable
// line each.
std::vector<std::string> trace(const WmfRecorder& recorder) {
    // The bytes are a copy, so the recorder can be used and traced again afterwards. They pass
    // through readWmf, which checks sizes, counts and EOF on the way, so tests built on traces
    // also rely on the reader.
    const WmfFile file = readWmf(recorder.bytes(false));
    // rfind with position 0 compares only the beginning of the string, so this asks for a prefix.
    EXPECT_EQ(marking(file).rfind("null pen in ", 0), 0U) << marking(file);
    std::vector<std::string> out;
    // Starts after SETWINDOWORG and SETWINDOWEXT and stops before the last five records, the
    // marking and EOF. The 5 is added on the left because the size is unsigned and a subtraction
    // could wrap on a short list.
    for (std::size_t k = 2; k + 5 < file.records.size(); ++k) {
        const WmfRecord& r = file.records[k];
        std::string line;
        // A lambda, so that the points are read only for the two kinds that have them; points()
        // may refuse a record of another kind.
        const auto points = [&] {
            std::string s;
            for (const DevPoint& p : r.points()) {
                s += ' ';  // not " " + ...: a false -Wrestrict of GCC 12 at -O3
                s += pointText(p);
            }
            return s;
        };
        switch (static_cast<WmfFunction>(r.function)) {
            case WmfFunction::CreatePenIndirect:
                line = "pen w" + std::to_string(r.pen().width) + " " + colorText(r.pen().color);
                break;
            case WmfFunction::CreateBrushIndirect:
                line = "brush " + colorText(r.brush().color);
                break;
            case WmfFunction::CreateFontIndirect:
                // Face names and texts are stored in CP932 and are turned back into UTF-8 here, so
                // the expected lines can be written as they were passed in.
                line = "font " + japanese::decodeCp932(r.font().face);
                break;
            case WmfFunction::SelectObject:
                line = "select " + std::to_string(r.u16(0));
                break;
            case WmfFunction::DeleteObject:
                line = "delete " + std::to_string(r.u16(0));
                break;
            case WmfFunction::MoveTo:
                line = "moveto " + pointText(r.point());
                break;
            case WmfFunction::LineTo:
                line = "lineto " + pointText(r.point());
                break;
            case WmfFunction::Polyline:
                line = "polyline" + points();
                break;
            case WmfFunction::Polygon:
                line = "polygon" + points();
                break;
            case WmfFunction::TextOut:
                line = "text " + pointText(r.textPoint()) + " " + japanese::decodeCp932(r.text());
                break;
            default:
                // Kinds without a case of their own still show up, by number, so an unexpected
                // record cannot vanish from a trace. A background mode record, 0x0102, reads
                // "function 258".
                line = "function " + std::to_string(r.function);
        }
        out.push_back(line);
    }
    return out;
}

// The drawing lines of a trace: what a clipping rule decides.
std::vector<std::string> geometry(const WmfRecorder& recorder) {
    // The prefix "poly" covers both polylines and polygons. Pens, brushes, fonts and selections
    // are left out, which keeps clipping tests independent of how slots are handed out.
    std::vector<std::string> out;
    for (const std::string& line : trace(recorder))
        if (line.rfind("poly", 0) == 0 || line.rfind("moveto", 0) == 0 ||
            line.rfind("lineto", 0) == 0 || line.rfind("text", 0) == 0)
            out.push_back(line);
    return out;
}

// The window is only 100 by 100, but without window clipping it cuts nothing; what limits the
// coordinates here is the range of 16 bits.
WmfRecorder page() { return WmfRecorder({0, 0}, {100, 100}); }

TEST(WmfRecorder, WritesPlaceableHeaderHeaderWindowMarkingAndEof) {
    const WmfRecorder recorder({100, 200}, {5669, 2835});
    const std::vector<std::uint8_t> expected = hexBytes(
        // Placeable: key, hmf, bbox 100,200 .. 5769,3035, 1440 per inch, reserved, checksum
        // 0xCDD7 ^ 0x9AC6 ^ 100 ^ 200 ^ 5769 ^ 3035 ^ 1440.
        "D7 CD C6 9A 00 00 64 00 C8 00 89 16 DB 0B A0 05 00 00 00 00 4F 4F "
        // Header: type 1, 9 WORDs, version 3.0, mtSize 9 + 5 + 5 + 8 + 4 + 5 + 5 + 3, one
        // object (the marking's pen), largest record 8.
        "01 00 09 00 00 03 2C 00 00 00 01 00 08 00 00 00 00 00 "
        "05 00 00 00 0B 02 C8 00 64 00 "  // SETWINDOWORG y, x
        "05 00 00 00 0C 02 13 0B 25 16 "  // SETWINDOWEXT y, x
        // The window's marking: a null pen (style 5, width 0, black) in slot 0, selected, and
        // a line from the window's origin to its far corner (y, x).
        "08 00 00 00 FA 02 05 00 00 00 00 00 00 00 00 00 "
        "04 00 00 00 2D 01 00 00 "
        "05 00 00 00 14 02 C8 00 64 00 "
        "05 00 00 00 13 02 DB 0B 89 16 "
        "03 00 00 00 00 00");
    EXPECT_EQ(recorder.bytes(true), expected);
    // The plain file is the placeable one without its first 22 bytes. The rest is the same to the
    // byte, as mtSize does not count the placeable header.
    EXPECT_EQ(recorder.bytes(false),
              std::vector<std::uint8_t>(expected.begin() + 22, expected.end()));
}

// Taking the recording gives the same bytes as copying it, and spends the recorder.
TEST(WmfRecorder, TakenBytesAreTheCopiedBytes) {
    for (const bool placeable : {true, false}) {
        SCOPED_TRACE(placeable);
        WmfRecorder recorder({-40, 10}, {5669, 2835});
        // These points leave the window on several sides but fit 16 bits, so they are recorded as
        // they are.
        const std::vector<DevPoint> line = {{0, 0}, {30000, 5}, {-20, 700}};
        recorder.polyline(line, Pen{kBlack, 12});
        recorder.fillPolygon(line, kWhite, 3);
        recorder.selectFont({"ＭＳ 明朝", 40, 20, 900});
        recorder.drawText({5, 6}, "Ｚ軸");
        recorder.restoreFont();
        // The copy has to come first, because takeBytes leaves nothing to copy. The checks after
        // it show that a spent recorder refuses drawing as well as both ways of getting bytes,
        // even on the second try.
        const std::vector<std::uint8_t> copied = recorder.bytes(placeable);
        EXPECT_EQ(recorder.takeBytes(placeable), copied);
        EXPECT_NO_THROW(static_cast<void>(readWmf(copied)));
        EXPECT_THROW(recorder.polyline(line, Pen{kBlack, 1}), std::logic_error);
        EXPECT_THROW(static_cast<void>(recorder.bytes(placeable)), std::logic_error);
        EXPECT_THROW(static_cast<void>(recorder.takeBytes(placeable)), std::logic_error);
    }
}

// A recording handed to a sink while it is made: its headers and then its pieces are the bytes
// of the same recording kept whole, each piece whole records, none much larger than it must.
TEST(WmfRecorder, ARecordingToASinkIsTheRecordingKeptWhole) {
    // Drawing is given as a plain function so that the same calls can be run on two recorders.
    struct Case {
        const char* name;
        WmfClip clip;
        void (*draw)(WmfRecorder&);
    };
    // x cycles through 0 to 2999 and y runs from -100 to 8899, so with a window of 2000 by 8000
    // the line keeps crossing the edges.
    const auto zigzag = [](int n, int shift) {
        std::vector<DevPoint> points;
        for (int k = 0; k < n; ++k) points.push_back({k % 3000 + shift, (k * 37) % 9000 - 100});
        return points;
    };
    // Static, because lambdas that become function pointers cannot capture and may only use
    // variables without automatic storage.
    static const std::vector<DevPoint> kLong = zigzag(40000, 0);   // more than one record holds
    static const std::vector<DevPoint> kShort = zigzag(900, -50);  // crosses the window's edge
    const Case cases[] = {
        {"nothing drawn", {}, [](WmfRecorder&) {}},
        {"one call of each kind",
         {},
         [](WmfRecorder& r) {
             r.setBkMode(WmfRecorder::kTransparent);
             r.polyline(kShort, Pen{{200, 10, 0}, 3});
             r.fillPolygon(kShort, kWhite, 1);
             const LineLeg legs[] = {{{500, 500}, kHairline}, {{900, 100}, Pen{kBlack, 4}}};
             r.strokePath({10, 10}, legs);
             r.selectFont({"ＭＳ 明朝", 40, 20, 900});
             r.drawText({5, 6}, "Ｚ軸");
             r.restoreFont();
         }},
        {"many pieces",
         {},
         [](WmfRecorder& r) {
             // The polygon stops at 30000 points because one polygon must fit one record, while
             // the polyline of 40000 is split over two. A round writes about 280,000 bytes, so
             // pieces fill many times, and the changing pen width makes the rounds differ.
             for (int n = 0; n < 12; ++n) {
                 r.fillPolygon(std::span(kLong).first(30000), kWhite, 1);
                 r.polyline(kLong, Pen{kBlack, n});
             }
         }},
        {"a selection's window",
         {true, {}},
         [](WmfRecorder& r) {
             // The clipping decides here how many records there are, so both recorders must come
             // to the same cuts.
             for (int n = 0; n < 200; ++n) r.polyline(kShort, kHairline);
             r.drawText({-30, 40}, "left of the window");
         }},
    };
    for (const Case& c : cases) {
        for (const bool placeable : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (placeable ? ", placeable" : ""));
            WmfRecorder whole({0, 0}, {2000, 8000}, c.clip);
            c.draw(whole);
            std::vector<std::vector<std::uint8_t>> pieces;
            WmfRecorder streamed({0, 0}, {2000, 8000}, c.clip,
                                 [&](std::span<const std::uint8_t> records) {
                                     // The span is only a view of the recorder's memory, so the
                                     // sink copies the bytes it wants to keep.
                                     pieces.emplace_back(records.begin(), records.end());
                                 });
            c.draw(streamed);
            // The headers come last because they hold the total size, the object count and the
            // largest record, known only when drawing is over. This call also delivers what is
            // left, up to the EOF record, so the pieces are complete only after it. Whoever writes
            // a file must leave 18 bytes free at its start, or 40 with the placeable header.
            std::vector<std::uint8_t> joined = streamed.finishRecords(placeable);
            EXPECT_EQ(joined.size(), placeable ? 40U : 18U);
            std::size_t largest = 0;
            for (const auto& piece : pieces) {
                // Reading each piece on its own, without a header, proves that no record is
                // divided between two pieces.
                WmfRecord record;
                EXPECT_NO_THROW(scanWmfRecords(piece, record, [&](const WmfRecord& r) {
                    largest = std::max(largest, 2 * r.sizeWords());
                }));
                joined.insert(joined.end(), piece.begin(), piece.end());
            }
            // A piece is handed over once it has reached 65536 bytes, so it can exceed that by
            // less than the one record that filled it. The last piece is left out, as it may be of
            // any size.
            for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
                EXPECT_GE(pieces[k].size(), std::size_t{1} << 16) << "piece " << k;
                EXPECT_LT(pieces[k].size(), (std::size_t{1} << 16) + largest) << "piece " << k;
            }
            // Compared inside EXPECT_TRUE so that a failure prints a length and not hundreds of
            // thousands of bytes.
            EXPECT_TRUE(joined == whole.bytes(placeable)) << joined.size() << " bytes";
            EXPECT_THROW(streamed.polyline(kShort, kHairline), std::logic_error);
            EXPECT_THROW(static_cast<void>(streamed.finishRecords(placeable)), std::logic_error);
        }
    }
}

TEST(WmfRecorder, ARecordingToASinkIsNeverTakenWholeNorOneWithoutFinishedAsOne) {
    // With a sink, the records have already been given away, so neither a copy nor a taking of the
    // whole can be offered.
    WmfRecorder streamed({0, 0}, {100, 100}, {}, [](std::span<const std::uint8_t>) {});
    EXPECT_THROW(static_cast<void>(streamed.bytes(true)), std::logic_error);
    EXPECT_THROW(static_cast<void>(streamed.takeBytes(true)), std::logic_error);
    WmfRecorder whole = page();
    EXPECT_THROW(static_cast<void>(whole.finishRecords(true)), std::logic_error);
    // The refused finishRecords did not spend this recorder: its bytes can still be had.
    EXPECT_NO_THROW(static_cast<void>(whole.bytes(true)));
}

// What the sink throws (a full disk) comes out of the drawing call that filled the piece.
TEST(WmfRecorder, TheSinksFailureEndsTheDrawingCall) {
    // A type of its own, so that it cannot be mistaken for an exception the recorder throws
    // itself.
    struct Full : std::runtime_error {
        Full() : std::runtime_error("full") {}
    };
    int calls = 0;
    WmfRecorder recorder({0, 0}, {30000, 30000}, {}, [&](std::span<const std::uint8_t>) {
        ++calls;
        throw Full();
    });
    // 20000 points take 80000 bytes, more than the 65536 that fill a piece, so this single call
    // reaches the sink.
    std::vector<DevPoint> line;
    for (int k = 0; k < 20000; ++k) line.push_back({k, k % 7});
    EXPECT_THROW(recorder.polyline(line, kHairline), Full);
    // The failed piece is not offered a second time within the call.
    EXPECT_EQ(calls, 1);
}

// The bytes compared are those between the window records and the marking. A record is its size in
// WORDs over four bytes, its function number over two, then its parameters. After each drawing
// call a stock object is selected before the call's own is deleted, which is why even a single
// line leaves a second pen behind.
TEST(WmfRecorder, RecordsEachCallAsAGdiMetafileDoes) {
    struct Case {
        const char* name;
        void (*draw)(WmfRecorder&);
        std::string records;
        std::uint16_t noObjects;
        std::uint32_t maxRecord;
    };
    // The black pen of width 0 that is selected after drawing so that the pen used can be deleted.
    const std::string stockPen = "08 00 00 00 FA 02 00 00 00 00 00 00 00 00 00 00 ";
    const Case cases[] = {
        {"background mode", [](WmfRecorder& r) { r.setBkMode(WmfRecorder::kTransparent); },
         // No object but the marking's pen, and no record larger than its 8 WORDs.
         "04 00 00 00 02 01 01 00", 1, 8},
        {"polyline",
         [](WmfRecorder& r) {
             // Size 8 is 3 WORDs of prefix, 1 of count and 4 of points, with x before y. -3 is
             // written as FD FF, its two's complement with the low byte first.
             const DevPoint points[] = {{1, 2}, {-3, 4}};
             r.polyline(points, Pen{{0x11, 0x22, 0x33}, 5});
         },
         "08 00 00 00 FA 02 00 00 05 00 00 00 11 22 33 00 "
         "04 00 00 00 2D 01 00 00 "
         "08 00 00 00 25 03 02 00 01 00 02 00 FD FF 04 00 " +
             stockPen +
             "04 00 00 00 2D 01 01 00 "
             "04 00 00 00 F0 01 00 00",
         2, 8},
        {"filled polygon",
         [](WmfRecorder& r) {
             // Outline and brush share the colour. Size 0A is 3 + 1 + 6 WORDs and the largest
             // record here. The pen and brush of the call are still alive when the stock pen and
             // the white stock brush are made, so four slots are in use at once.
             const DevPoint points[] = {{10, 20}, {30, 20}, {20, 40}};
             r.fillPolygon(points, {0xAA, 0xBB, 0xCC}, 2);
         },
         "08 00 00 00 FA 02 00 00 02 00 00 00 AA BB CC 00 "
         "04 00 00 00 2D 01 00 00 "
         "07 00 00 00 FC 02 00 00 AA BB CC 00 00 00 "
         "04 00 00 00 2D 01 01 00 "
         "0A 00 00 00 24 03 03 00 0A 00 14 00 1E 00 14 00 14 00 28 00 " +
             stockPen +
             "04 00 00 00 2D 01 02 00 "
             "07 00 00 00 FC 02 00 00 FF FF FF 00 00 00 "
             "04 00 00 00 2D 01 03 00 "
             "04 00 00 00 F0 01 00 00 "
             "04 00 00 00 F0 01 01 00",
         4, 10},
        {"path",
         [](WmfRecorder& r) {
             // MOVETO and LINETO carry y before x, unlike the points of a polyline: 5,6 is written
             // 06 00 05 00.
             const LineLeg legs[] = {{{7, 8}, Pen{{1, 2, 3}, 2}}};
             r.strokePath({5, 6}, legs);
         },
         "08 00 00 00 FA 02 00 00 02 00 00 00 01 02 03 00 "
         "04 00 00 00 2D 01 00 00 "
         "05 00 00 00 14 02 06 00 05 00 "
         "05 00 00 00 13 02 08 00 07 00 " +
             stockPen +
             "04 00 00 00 2D 01 01 00 "
             "04 00 00 00 F0 01 00 00",
         2, 8},
        {"font and text",
         [](WmfRecorder& r) {
             // A font record has 3 WORDs of prefix, 5 of numbers, 4 of single-byte settings and 16
             // for the 32-byte face, 28 in all. The text is 3 bytes, padded to 4 so that the
             // position after it starts on a WORD; y comes before x.
             r.selectFont({"ＭＳ 明朝", 30, 20, 900});
             r.drawText({100, 200}, "高a");
             r.restoreFont();
         },
         // Height 30, width 20, escapement 900, orientation 0, weight 500; SHIFTJIS_CHARSET
         // (128); the face in CP932, NUL-padded to 32 bytes.
         "1C 00 00 00 FB 02 1E 00 14 00 84 03 00 00 F4 01 00 00 00 80 00 00 00 00 "
         "82 6C 82 72 20 96 BE 92 A9 00*23 "
         "04 00 00 00 2D 01 00 00 "
         "08 00 00 00 21 05 03 00 8D 82 61 00 C8 00 64 00 "
         // The system font: height 16, width 7, weight 700, SHIFTJIS_CHARSET, "System".
         "1C 00 00 00 FB 02 10 00 07 00 00 00 00 00 BC 02 00 00 00 80 00 00 00 00 "
         "53 79 73 74 65 6D 00*26 "
         "04 00 00 00 2D 01 01 00 "
         "04 00 00 00 F0 01 00 00",
         2, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfRecorder recorder = page();
        c.draw(recorder);
        const std::vector<std::uint8_t> wmf = recorder.bytes(false);
        const std::vector<std::uint8_t> records = hexBytes(c.records);
        // Then the window's marking (44 bytes) and EOF.
        ASSERT_EQ(wmf.size(), 18 + 20 + records.size() + 44 + 6);
        // Skips the 18-byte header and two window records of 10 bytes, and drops the marking's 44
        // bytes and EOF's 6.
        EXPECT_EQ(std::vector<std::uint8_t>(wmf.begin() + 38, wmf.end() - 50), records);
        // In the plain header mtSize stands at byte 6, the object count at 10 and the largest
        // record at 12.
        EXPECT_EQ(le(wmf, 6, 4), (wmf.size()) / 2) << "mtSize";
        EXPECT_EQ(le(wmf, 10, 2), c.noObjects) << "mtNoObjects";
        EXPECT_EQ(le(wmf, 12, 4), c.maxRecord) << "mtMaxRecord";
    }
}

// The first fill takes slots 0 and 1, and its stock pen and brush take 2 and 3 and keep them. The
// line and the font each use slot 0 again after it is freed, and the System font settles in 1. The
// last fill therefore finds 0 for its pen and has to go on to 4 for its brush, which makes five
// slots. Stock objects are then only selected again, never created twice.
TEST(WmfRecorder, TakesTheLowestFreeSlotAndKeepsStockObjectsOnceCreated) {
    WmfRecorder recorder = page();
    const DevPoint triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    const DevPoint line[] = {{0, 0}, {5, 5}};
    recorder.fillPolygon(triangle, kWhite, 1);
    recorder.polyline(line, kHairline);
    recorder.selectFont({"ＭＳ ゴシック", 20, 13, 0});
    recorder.drawText({1, 2}, "Z");
    recorder.restoreFont();
    recorder.fillPolygon(triangle, kBlack, 2);
    // The 1-twip outline and hairline are recorded as the cosmetic pen (width 0).
    const std::vector<std::string> expected = {
        "pen w0 ffffff",
        "select 0",
        "brush ffffff",
        "select 1",
        "polygon 0,0 10,0 0,10",
        "pen w0 000000",
        "select 2",
        "brush ffffff",
        "select 3",
        "delete 0",
        "delete 1",
        "pen w0 000000",
        "select 0",
        "polyline 0,0 5,5",
        "select 2",
        "delete 0",
        "font ＭＳ ゴシック",
        "select 0",
        "text 1,2 Z",
        "font System",
        "select 1",
        "delete 0",
        "pen w2 000000",
        "select 0",
        "brush 000000",
        "select 4",
        "polygon 0,0 10,0 0,10",
        "select 2",
        "select 3",
        "delete 0",
        "delete 4",
    };
    EXPECT_EQ(trace(recorder), expected);
    EXPECT_EQ(le(recorder.bytes(false), 10, 2), 5) << "mtNoObjects";
}

// Restoring goes back one level at a time. The outer font still exists in slot 0, so it is only
// selected again; the System font is created when the outermost one is given up. In both steps the
// old font is deleted after another has been selected.
TEST(WmfRecorder, RestoresNestedFontsInTurn) {
    WmfRecorder recorder = page();
    recorder.selectFont({"ＭＳ 明朝", 20, 13, 0});
    recorder.selectFont({"ＭＳ ゴシック", 30, 20, 900});
    recorder.restoreFont();
    recorder.restoreFont();
    const std::vector<std::string> expected = {
        "font ＭＳ 明朝", "select 0",    "font ＭＳ ゴシック", "select 1", "select 0",
        "delete 1",       "font System", "select 1",           "delete 0",
    };
    EXPECT_EQ(trace(recorder), expected);
}

TEST(WmfRecorder, RecordsAPenUnderOneDevicePixelAsTheCosmeticPen) {
    // LWD = 1 gives a pen of 1 twip, under one pixel of every device up to 1440 dpi: GDI draws
    // it as one pixel, as it draws the cosmetic pen (width 0), which is what the record says.
    struct Case {
        int width;
        const char* recorded;
    };
    // 0 and 1 give the same record, and 2 is the first width written as given.
    const Case cases[] = {{0, "pen w0 000000"},
                          {1, "pen w0 000000"},
                          {2, "pen w2 000000"},
                          {6, "pen w6 000000"},
                          {11, "pen w11 000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        WmfRecorder recorder = page();
        const DevPoint line[] = {{0, 0}, {5, 5}};
        recorder.polyline(line, Pen{kBlack, c.width});
        EXPECT_EQ(trace(recorder).at(0), c.recorded);
        WmfRecorder outlined = page();
        const DevPoint triangle[] = {{0, 0}, {10, 0}, {0, 10}};
        outlined.fillPolygon(triangle, kBlack, c.width);
        EXPECT_EQ(trace(outlined).at(0), c.recorded);
    }
}

TEST(WmfRecorder, ChangesThePenOfAPathInItsSlot) {
    // The frame's sequence: the Z-axis pen, deleted while selected; a new pen for the base
    // edges in the freed slot; then the previous pen back and the edge pen deleted.
    WmfRecorder recorder = page();
    // Neighbouring legs with equal pens share one pen record; a change costs a deletion, a
    // creation and a selection.
    const Pen axis{kBlack, 3};
    const Pen edge{{0xFF, 0, 0}, 2};
    const LineLeg legs[] = {
        {{0, 10}, axis}, {{0, 20}, axis}, {{10, 20}, edge}, {{10, 30}, edge}, {{20, 30}, axis},
    };
    // Unlike the other calls, a path deletes its pen before the next one is made, so the new pen
    // lands in the same slot and the object count stays at two, the second being the stock pen. No
    // MOVETO follows a change of pen, because the current position does not depend on the pen.
    recorder.strokePath({0, 0}, legs);
    const std::vector<std::string> expected = {
        "pen w3 000000", "select 0",      "moveto 0,0", "lineto 0,10",  "lineto 0,20",
        "delete 0",      "pen w2 ff0000", "select 0",   "lineto 10,20", "lineto 10,30",
        "delete 0",      "pen w3 000000", "select 0",   "lineto 20,30", "pen w0 000000",
        "select 1",      "delete 0",
    };
    EXPECT_EQ(trace(recorder), expected);
    EXPECT_EQ(le(recorder.bytes(false), 10, 2), 2) << "mtNoObjects";
}

TEST(WmfRecorder, ClipsPolylinesToSixteenBitsWithoutWrapping) {
    // The difference between these two is 4294967295, which does not fit a signed 32-bit number,
    // so the cut has to be computed in something wider.
    constexpr std::int32_t kLow = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kHigh = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* name;
        std::vector<DevPoint> points;
        std::vector<std::string> geometry;
    };
    // The rounded cut: x = 32767 lies 2767 of 10000 along the leg, so y is 100 + 27.67, recorded
    // as 128. Halfway cuts go to the even neighbour, 0.5 to 0 and 1.5 to 2. Where a line leaves
    // and comes back, the part outside is dropped and two polylines result, so no false edge joins
    // them. From -40000,0 to 0,40000 both ends move: x = -32768 gives y = 7232, and y = 32767
    // gives x = -7233.
    const Case cases[] = {
        {"cut at x = 32767", {{0, 0}, {40000, 0}}, {"polyline 0,0 32767,0"}},
        {"cut point rounded", {{30000, 100}, {40000, 200}}, {"polyline 30000,100 32767,128"}},
        {"half rounded down to even", {{32766, 0}, {32768, 1}}, {"polyline 32766,0 32767,0"}},
        {"half rounded up to even", {{32766, 1}, {32768, 2}}, {"polyline 32766,1 32767,2"}},
        {"65636 would wrap to 100", {{0, 0}, {65636, 0}}, {"polyline 0,0 32767,0"}},
        {"out and back in",
         {{0, 0}, {40000, 0}, {40000, 10}, {0, 10}},
         {"polyline 0,0 32767,0", "polyline 32767,10 0,10"}},
        {"negative sides", {{-40000, 5}, {0, 5}, {0, -70000}}, {"polyline -32768,5 0,5 0,-32768"}},
        {"both ends outside", {{-40000, 0}, {0, 40000}}, {"polyline -32768,7232 -7233,32767"}},
        {"extremes of 32 bits",
         {{kLow, kLow}, {kHigh, kHigh}},
         {"polyline -32768,-32768 32767,32767"}},
        {"on the edges as given",
         {{-32768, 32767}, {32767, -32768}},
         {"polyline -32768,32767 32767,-32768"}},
        {"one point inside as given", {{5, 5}}, {"polyline 5,5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfRecorder recorder = page();
        recorder.polyline(c.points, kHairline);
        EXPECT_EQ(geometry(recorder), c.geometry);
    }
}

// A polygon is never split as a line is: the cut runs along the limit, so the shape stays closed
// and can be filled.
TEST(WmfRecorder, ClipsPolygonsToSixteenBits) {
    struct Case {
        const char* name;
        std::vector<DevPoint> points;
        std::vector<std::string> geometry;
    };
    // On the slope x + y = 60000, x = 32767 gives y = 27233 and y = 32767 gives x = 27233. The
    // result starts at 0,32767 because clipping begins with the edge from the last point back to
    // the first. A polygon wholly inside is not clipped at all, so even two points are written as
    // they came.
    const Case cases[] = {
        {"square across x = 32767",
         {{30000, 0}, {40000, 0}, {40000, 10000}, {30000, 10000}},
         {"polygon 30000,0 32767,0 32767,10000 30000,10000"}},
        // Cut by x = 32767 first, then by y = 32767, along x + y = 60000.
        {"corner far outside",
         {{0, 0}, {60000, 0}, {0, 60000}},
         {"polygon 0,32767 0,0 32767,0 32767,27233 27233,32767"}},
        {"two points inside as given", {{1, 1}, {2, 2}}, {"polygon 1,1 2,2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfRecorder recorder = page();
        recorder.fillPolygon(c.points, kWhite, 1);
        EXPECT_EQ(geometry(recorder), c.geometry);
    }
}

TEST(WmfRecorder, ClipsPathLegsAndLeavesOutLegsWhollyOutside) {
    struct Case {
        const char* name;
        DevPoint start;
        std::vector<DevPoint> ends;
        std::vector<std::string> geometry;
    };
    // Dropping the leg outside leaves the current position at 32767,0, while the next visible part
    // begins at 32767,100; hence the second MOVETO. The leg after a leg that ends inside needs
    // none.
    const Case cases[] = {
        {"out, along outside, back in",
         {0, 0},
         {{40000, 0}, {40000, 100}, {0, 100}},
         {"moveto 0,0", "lineto 32767,0", "moveto 32767,100", "lineto 0,100"}},
        {"start outside",
         {-40000, 0},
         {{0, 0}, {0, 10}},
         {"moveto -32768,0", "lineto 0,0", "lineto 0,10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfRecorder recorder = page();
        std::vector<LineLeg> legs;
        // One pen for all legs, so that only clipping shapes the result.
        for (const DevPoint& p : c.ends) legs.push_back({p, kHairline});
        recorder.strokePath(c.start, legs);
        EXPECT_EQ(geometry(recorder), c.geometry);
    }
}

// A selection's recording: clipped to the window from (1000, 1000) to (3000, 2500) twips.
WmfRecorder selection(TextAdvance advance = {}) {
    // The first value of the clip turns on cutting at the window, the second is the callback that
    // measures a text. With the default there is no callback, and a text's length is estimated
    // from its bytes.
    return WmfRecorder({1000, 1000}, {2000, 1500}, {true, std::move(advance)});
}

// The window's edges belong to it, so a line running exactly along x = 1000 is kept.
TEST(WmfWindowClip, CutsPolylinesWhereTheyLeaveAndEnterTheWindow) {
    struct Case {
        const char* what;
        std::vector<DevPoint> points;
        std::vector<std::string> geometry;
    };
    // In the second case the line comes back between 1500,3000 and 2000,2000 and crosses y = 2500
    // halfway, at x = 1750; that crossing starts the second polyline. The outside case passes from
    // left to right above the window and leaves no record.
    const Case cases[] = {
        {"inside, on the corners",
         {{1000, 1000}, {2000, 1800}, {3000, 2500}},
         {"polyline 1000,1000 2000,1800 3000,2500"}},
        {"out, in, out and in again",
         {{500, 1500}, {1500, 1500}, {1500, 3000}, {2000, 2000}, {2500, 2000}},
         {"polyline 1000,1500 1500,1500 1500,2500", "polyline 1750,2500 2000,2000 2500,2000"}},
        {"across the whole window", {{0, 1200}, {4000, 1200}}, {"polyline 1000,1200 3000,1200"}},
        {"outside", {{0, 0}, {500, 500}, {4000, 800}}, {}},
        {"along the edge", {{1000, 0}, {1000, 4000}}, {"polyline 1000,1000 1000,2500"}},
        // The crossing of y = 1000 lies at x = 1333.3.
        {"cut point rounded", {{1000, 0}, {1600, 1800}}, {"polyline 1333,1000 1600,1800"}},
        // Crossings of x = 3000 at y = 1000.5 and 1001.5: halves to even.
        {"half rounded down to even",
         {{2000, 1000}, {4000, 1001}},
         {"polyline 2000,1000 3000,1000"}},
        {"half rounded up to even", {{2000, 1001}, {4000, 1002}}, {"polyline 2000,1001 3000,1002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmfRecorder recorder = selection();
        recorder.polyline(c.points, kHairline);
        EXPECT_EQ(geometry(recorder), c.geometry);
    }
}

// A polygon must keep some area inside to be recorded, which is stricter than for lines: one that
// only touches an edge is dropped.
TEST(WmfWindowClip, ClipsPolygonsToTheWindow) {
    struct Case {
        const char* what;
        std::vector<DevPoint> points;
        std::vector<std::string> geometry;
    };
    // The covering square keeps none of its own points; what remains is the window's four corners,
    // starting at the bottom left for the same reason as before, the edge from the last point to
    // the first being cut first.
    const Case cases[] = {
        {"inside as given",
         {{1100, 1100}, {2900, 1100}, {2000, 2400}},
         {"polygon 1100,1100 2900,1100 2000,2400"}},
        {"over the top-left corner",
         {{500, 500}, {2000, 500}, {2000, 2000}, {500, 2000}},
         {"polygon 1000,1000 2000,1000 2000,2000 1000,2000"}},
        {"covering the window",
         {{0, 0}, {5000, 0}, {5000, 5000}, {0, 5000}},
         {"polygon 1000,2500 1000,1000 3000,1000 3000,2500"}},
        {"outside", {{0, 0}, {900, 0}, {900, 900}}, {}},
        // Cut to the edge y = 1000 only: a line, no area.
        {"touching the top edge from above", {{1500, 500}, {2500, 500}, {2000, 1000}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmfRecorder recorder = selection();
        recorder.fillPolygon(c.points, kWhite, 2);
        EXPECT_EQ(geometry(recorder), c.geometry);
    }
}

TEST(WmfWindowClip, PathsKeepTheirPensAndMoveWhereTheyComeBack) {
    const Pen a{kBlack, 4}, b{kBlack, 9}, c{kBlack, 14};
    // Leg a leaves through the bottom at 2000,2500. Leg c runs from 2500,3000 back up and enters
    // at 2500,2500, so it needs a MOVETO. The pen of width 9 is never created, since pens are made
    // only for legs that leave something to draw.
    const LineLeg legs[] = {{{2000, 3000}, a}, {{2500, 3000}, b}, {{2500, 2000}, c}};
    WmfRecorder recorder = selection();
    recorder.strokePath({2000, 2000}, legs);
    // The leg of pen b lies wholly below the window and is left out.
    const std::vector<std::string> expected = {
        "pen w4 000000",    "select 0",       "moveto 2000,2000", "lineto 2000,2500",
        "delete 0",         "pen w14 000000", "select 0",         "moveto 2500,2500",
        "lineto 2500,2000", "pen w0 000000",  "select 1",         "delete 0",
    };
    EXPECT_EQ(trace(recorder), expected);
}

// A text is kept whole or dropped whole, not cut. The test is generous on purpose of its margins:
// a text dropped wrongly would be missing from the picture, while one kept needlessly only adds a
// record.
TEST(WmfWindowClip, KeepsEveryTextThatReachesIntoTheWindow) {
    struct Case {
        const char* what;
        // In tenths of a degree, counterclockwise: 0 runs right, 900 straight up, 450 up to the
        // right and 2250 down to the left. y grows downwards, so a text turned up reaches smaller
        // y.
        int escapement;
        DevPoint ref;
        // Some rows in numbers: from x = 500 the box ends at 500 + 900 = 1400, past the left edge
        // at 1000, but from -100 it ends at 800. From y = 560 it ends at 1010 and from 540 at 990,
        // just short of the top. On the right 3140 - 150 = 2990 is still within 3000 and 3160 -
        // 150 = 3010 is not. Turned up, 2900 - 900 = 2000 reaches above the bottom edge at 2500,
        // but 3500 - 900 = 2600 does not.
        bool kept;
    };
    // "ABCD" in a font of cell height 300 and width 150, measured 600 twips long. Its box
    // runs from 150 before the reference point to 150 beyond 1.25 · 600 along the text, and
    // from 150 above its cells' top to 150 below their bottom (450).
    const Case cases[] = {
        {"inside", 0, {1500, 1500}, true},
        {"running over the right edge", 0, {2500, 1500}, true},
        {"starting left of the window, running into it", 0, {500, 1500}, true},
        {"ending 500 twips left of the window", 0, {-100, 1500}, false},
        {"hanging from the bottom edge", 0, {1500, 2500}, true},
        {"crossing the top edge", 0, {1500, 900}, true},
        {"cells ending 140 twips above the window", 0, {1500, 560}, true},
        {"cells ending 160 twips above the window", 0, {1500, 540}, false},
        {"right of the window by less than the margin", 0, {3140, 1500}, true},
        {"right of the window by more than the margin", 0, {3160, 1500}, false},
        {"turned up, reaching in from below", 900, {1500, 2900}, true},
        {"turned up, far below", 900, {1500, 3500}, false},
        // Turned 45 degrees from below the bottom-left corner: up and to the right into it.
        {"turned, into the corner", 450, {700, 2800}, true},
        {"turned, away from the corner", 2250, {700, 2800}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<FontSpec, std::string>> measured;
        WmfRecorder recorder = selection([&measured](const FontSpec& font, std::string_view text) {
            measured.emplace_back(font, std::string(text));
            return 600.0;
        });
        const FontSpec font{"ＭＳ Ｐ明朝", 300, 150, c.escapement};
        recorder.selectFont(font);
        recorder.drawText(c.ref, "ABCD");
        recorder.restoreFont();
        const std::vector<std::string> texts = geometry(recorder);
        EXPECT_EQ(texts.size(), c.kept ? 1U : 0U);
        // Measured only when the reference point itself lies outside, in the recorded font.
        const bool refInside =
            c.ref.x >= 1000 && c.ref.x <= 3000 && c.ref.y >= 1000 && c.ref.y <= 2500;
        // A reference point within the window, edges included, settles the matter without a
        // measurement. Otherwise exactly one is made, so a costly callback is not asked twice
        // about the same text.
        EXPECT_EQ(measured.size(), refInside ? 0U : 1U);
        for (const auto& [f, text] : measured) {
            EXPECT_EQ(f, font);
            EXPECT_EQ(text, "ABCD");
        }
    }
}

// The estimate is the number of CP932 bytes times the font's width, 4 · 150 = 600. The verdicts
// therefore match the measured rows: from 500 the box ends at 1400 and is kept, from -100 it ends
// at 800 and is dropped.
TEST(WmfWindowClip, EstimatesATextWithoutAMeasureByItsBytes) {
    // 4 bytes of a font 150 wide: 600 twips, as above; a double-byte character counts two.
    struct Case {
        const char* what;
        DevPoint ref;
        const char* text;
        bool kept;
    };
    const Case cases[] = {
        {"ASCII, reaching in", {500, 1500}, "ABCD", true},
        {"ASCII, too short to reach", {-100, 1500}, "ABCD", false},
        {"two kanji, four bytes, reaching in", {500, 1500}, "高さ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmfRecorder recorder = selection();
        recorder.selectFont({"ＭＳ 明朝", 300, 150, 0});
        recorder.drawText(c.ref, c.text);
        recorder.restoreFont();
        EXPECT_EQ(geometry(recorder).size(), c.kept ? 1U : 0U);
    }
}

// The callback is supplied but clipping to the window is off, so it must stay unused. The first
// text lies beyond the page and is kept, because only the 16-bit range counts; the second, at x =
// 40000, cannot be written at all.
TEST(WmfWindowClip, WholePageRecordingMeasuresNoText) {
    int calls = 0;
    WmfRecorder recorder({0, 0}, {11907, 16840},
                         {false, [&calls](const FontSpec&, std::string_view) {
                              ++calls;
                              return 0.0;
                          }});
    recorder.selectFont({"ＭＳ 明朝", 300, 150, 0});
    recorder.drawText({20000, 20000}, "beyond the page, inside 16 bits");
    recorder.drawText({40000, 0}, "beyond 16 bits");
    recorder.restoreFont();
    EXPECT_EQ(geometry(recorder),
              std::vector<std::string>{"text 20000,20000 beyond the page, inside 16 bits"});
    EXPECT_EQ(calls, 0);
}

// The marking spans the window's corners and not the extent of what was drawn, so the line
// reaching down to y = 4000 does not change it.
TEST(WmfWindowClip, MarksTheWindowAfterEverythingElse) {
    struct Case {
        const char* what;
        bool drawn;  // a line and a text, whose pen and font are deleted afterwards
        bool placeable;
        const char* marking;
    };
    // The slot is 0 in the rows with drawing too: the line's pen and the font each used slot 0 and
    // gave it back, while the stock pen and the System font hold 1 and 2.
    const Case cases[] = {
        {"nothing drawn", false, true, "null pen in 0, 1000,1000 to 3000,2500"},
        {"after drawing", true, true, "null pen in 0, 1000,1000 to 3000,2500"},
        {"without placeable header", true, false, "null pen in 0, 1000,1000 to 3000,2500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmfRecorder recorder = selection();
        if (c.drawn) {
            const DevPoint line[] = {{1200, 1200}, {3000, 4000}};
            recorder.polyline(line, Pen{kBlack, 11});
            recorder.selectFont({"ＭＳ Ｐ明朝", 300, 150, 0});
            recorder.drawText({1500, 1500}, "高さ");
            recorder.restoreFont();
        }
        const WmfFile file = readWmf(recorder.takeBytes(c.placeable));
        EXPECT_EQ(marking(file), c.marking);
        EXPECT_EQ(file.placeable.has_value(), c.placeable);
        // Lower bounds, because the marking's pen alone accounts for one object and 8 WORDs and
        // the drawn rows have more.
        EXPECT_GE(file.header.noObjects, 1);
        EXPECT_GE(file.header.maxRecord, 8U);
    }
}

// The geometry is decided before any pen, brush or font record is written. Otherwise the trace
// would show objects created and deleted for nothing, and the object count would rise above one.
TEST(WmfRecorder, RecordsNothingForACallWhollyOutside) {
    struct Case {
        const char* name;
        void (*draw)(WmfRecorder&);
    };
    const Case cases[] = {
        {"polyline",
         [](WmfRecorder& r) {
             // Both points have x = 40000, so the segment between them never comes below 32767
             // either.
             const DevPoint points[] = {{40000, 0}, {40000, 50000}};
             r.polyline(points, kHairline);
         }},
        {"polygon",
         [](WmfRecorder& r) {
             const DevPoint points[] = {{-40000, 0}, {-35000, 0}, {-35000, 10}};
             r.fillPolygon(points, kBlack, 1);
         }},
        {"path",
         [](WmfRecorder& r) {
             const LineLeg legs[] = {{{0, -40000}, kHairline}};
             r.strokePath({10, -40000}, legs);
         }},
        {"path without legs",
         [](WmfRecorder& r) {
             // A start and no legs: nothing to stroke.
             r.strokePath({10, 10}, {});
         }},
        {"text",
         [](WmfRecorder& r) {
             // Starts right of the page.
             r.drawText({40000, 0}, "a");
         }},
        {"empty text",
         [](WmfRecorder& r) {
             // No character to write.
             r.drawText({0, 0}, "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfRecorder recorder = page();
        c.draw(recorder);
        EXPECT_EQ(trace(recorder), std::vector<std::string>{});
        EXPECT_EQ(le(recorder.bytes(false), 10, 2), 1) << "mtNoObjects: the marking's pen only";
    }
}

TEST(WmfRecorder, WritesTextOnTheEdgeOfTheRange) {
    WmfRecorder recorder = page();
    // Both limits of the 16-bit range are themselves allowed. Only the reference point is tested,
    // not how far the text runs.
    recorder.drawText({-32768, 32767}, "a");
    EXPECT_EQ(geometry(recorder), std::vector<std::string>{"text -32768,32767 a"});
}

// A polyline's count is a signed 16-bit number, so a record holds at most 32767 points.
TEST(WmfRecorder, SplitsAPolylineLongerThanARecordHolds) {
    WmfRecorder recorder = page();
    std::vector<DevPoint> points;
    points.reserve(40000);
    // Each k gives a different point, so a run that starts one place too early or too late is
    // noticed.
    for (int k = 0; k < 40000; ++k) points.push_back({k % 100, k / 100});
    recorder.polyline(points, kHairline);
    const WmfFile file = readWmf(recorder.bytes(false));
    std::vector<std::vector<DevPoint>> runs;
    for (const WmfRecord& r : file.records)
        if (r.is(WmfFunction::Polyline)) runs.push_back(r.points());
    ASSERT_EQ(runs.size(), 2U);
    // The first run holds points 0 to 32766 and the second 32766 to 39999, 7234 points. Point
    // 32766 is in both: without the repetition the segment between the two records would be
    // missing.
    EXPECT_EQ(runs[0], std::vector<DevPoint>(points.begin(), points.begin() + 32767));
    EXPECT_EQ(runs[1], std::vector<DevPoint>(points.begin() + 32766, points.end()));
}

// The face field has 32 bytes and the last must stay NUL, which leaves 31. Fifteen double-byte
// characters take 30, and a sixteenth would need 32, so the cut falls back to 30 rather than keep
// half a character. With "a" in front the same fifteen fill the 31 bytes exactly.
TEST(WmfRecorder, TruncatesTheFaceNameAtACharacterBoundary) {
    struct Case {
        const char* name;
        std::string face;
        std::string recorded;
    };
    std::string kanji20;
    std::string kanji15;
    for (int k = 0; k < 20; ++k) kanji20 += "明";
    for (int k = 0; k < 15; ++k) kanji15 += "明";
    const Case cases[] = {
        {"double-byte characters", kanji20, kanji15},
        {"ASCII", std::string(40, 'F'), std::string(31, 'F')},
        {"exactly 31 bytes", "a" + kanji15, "a" + kanji15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfRecorder recorder = page();
        recorder.selectFont({c.face, 10, 7, 0});
        EXPECT_EQ(trace(recorder).at(0), "font " + c.recorded);
    }
}

TEST(WmfRecorder, RefusesWhatSixteenBitsCannotHold) {
    const DevPoint line[] = {{0, 0}, {1, 1}};
    WmfRecorder recorder = page();
    // The first window is too wide by itself. In the second each number fits, but its far corner
    // would be at 30000 + 5000 = 35000, which the marking has to write.
    EXPECT_THROW(WmfRecorder({0, 0}, {40000, 100}), SurfaceError);
    EXPECT_THROW(WmfRecorder({30000, 0}, {5000, 100}), SurfaceError);
    EXPECT_THROW(recorder.polyline(line, Pen{kBlack, 40000}), SurfaceError);
    EXPECT_THROW(recorder.selectFont({"ＭＳ 明朝", 40000, 7, 0}), SurfaceError);
    // A polygon of 40000 points is refused where a polyline would be split, since two halves would
    // be filled as two shapes.
    EXPECT_THROW(recorder.fillPolygon(std::vector<DevPoint>(40000, DevPoint{1, 1}), kBlack, 1),
                 SurfaceError);
    // A background mode is either 1, transparent, or 2, opaque.
    EXPECT_THROW(recorder.setBkMode(3), std::invalid_argument);
    EXPECT_THROW(recorder.restoreFont(), std::logic_error);
    // The same recorder served for the refused drawing calls, so this also shows that none of them
    // left a pen, brush or font record behind before throwing.
    EXPECT_EQ(trace(recorder), std::vector<std::string>{}) << "a refused call records nothing";
}

TEST(WmfRecorder, IsReadByLibwmf) {
    const char* const kWmf2svg = "/usr/bin/wmf2svg";
    if (!std::filesystem::exists(kWmf2svg)) GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
    WmfRecorder recorder({0, 0}, {11906, 16838});
    recorder.setBkMode(WmfRecorder::kTransparent);
    // The lines have 3, 2 and 4 points, different numbers, so the counts found in the SVG also
    // show their order.
    const std::vector<std::vector<DevPoint>> lines = {
        {{1000, 1000}, {5000, 2000}, {9000, 1000}},
        {{1000, 3000}, {9000, 3000}},
        {{1000, 4000}, {2000, 5000}, {3000, 4000}, {4000, 5000}},
    };
    for (const auto& l : lines) recorder.polyline(l, Pen{{0xFF, 0, 0}, 20});
    const DevPoint triangle[] = {{2000, 8000}, {6000, 8000}, {4000, 12000}};
    recorder.fillPolygon(triangle, kWhite, 15);

    const test::TempDir dir;
    const std::vector<std::uint8_t> wmf = recorder.bytes(true);
    const std::string in = dir.write("picture.wmf", std::string(wmf.begin(), wmf.end()));
    // libwmf loads the PostScript base fonts before it draws anything and stops when they are
    // missing; a Fontmap naming an installed TrueType face stands in for them.
    std::string fontmap;
    for (const char* name : {"Times-Roman", "Helvetica", "Courier", "Symbol"})
        fontmap +=
            std::string("/") + name + " (/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf) ;\n";
    const std::string map = dir.write("Fontmap", fontmap);
    const std::string out = (dir.path() / "picture.svg").string();
    // The paths stand in single quotes for the shell, and the error output goes to a file in the
    // temporary directory so that it does not mix with the test's own.
    const std::string command = std::string(kWmf2svg) + " --wmf-gs-fontmap='" + map + "' -o '" +
                                out + "' '" + in + "' 2>'" + (dir.path() / "errors").string() + "'";
    // An ASSERT, because without a successful run there is no SVG to examine.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::ifstream svgFile(out);
    const std::string svg((std::istreambuf_iterator<char>(svgFile)),
                          std::istreambuf_iterator<char>());
    const std::string polyline = "<polyline points=\"";
    std::vector<std::size_t> pointCounts;
    // Each point is written as "x,y", so the commas inside the attribute count the points. The
    // search goes on one character after the last hit and ends when no further element is found.
    for (std::size_t at = svg.find(polyline); at != std::string::npos;
         at = svg.find(polyline, at + 1)) {
        const std::size_t begin = at + polyline.size();
        const auto points = std::string_view(svg).substr(begin, svg.find('"', begin) - begin);
        pointCounts.push_back(
            static_cast<std::size_t>(std::count(points.begin(), points.end(), ',')));
    }
    // Exactly three entries: the marking, drawn with the null pen, must not appear as a further
    // polyline.
    EXPECT_EQ(pointCounts, (std::vector<std::size_t>{3, 2, 4}));
    EXPECT_NE(svg.find("<polygon"), std::string::npos);
}

// The header counts the metafile's 16-bit words in 32 bits: the 18-byte header and its records
// together hold at most 4294967295 words, 8589934590 bytes.
TEST(WmfRecorder, TheHeaderCountsAtMostFourGigaWords) {
    struct Case {
        // Counts the records up to and including EOF but not the 18-byte header. It needs 64 bits,
        // since the limit in bytes lies beyond 32.
        std::uint64_t recordBytes;
        bool fits;
    };
    // 8589934572 + 18 = 8589934590 bytes are exactly 4294967295 words. Two bytes more make
    // 4294967296, one word beyond what the field can hold. The check takes only a number, so no
    // recording of that size has to be made.
    const Case cases[] = {
        {6, true},  // the EOF record alone
        {8589934572ULL, true},
        {8589934574ULL, false},
        {9'600'000'000ULL, false},  // six slots of 10000 x 10000 heights
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordBytes);
        EXPECT_EQ(WmfRecorder::fitsHeader(c.recordBytes), c.fits);
    }
}

}  // namespace
}  // namespace karvo::surface
