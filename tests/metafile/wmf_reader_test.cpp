// SPDX-License-Identifier: MIT
// The metafile reader: headers and records of a recording, and refusal of every truncated,
// inconsistent or damaged file without reading out of range.
#include "metafile/wmf_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "metafile/wmf_recorder.h"

namespace karvo::surface {
namespace {

// A polyline and a text on a window at 100,200 of 5669 x 2835 twips.
std::vector<std::uint8_t> recording(bool placeable) {
    // The recorder gets no clipping to its window, so the line and the text stay as given although
    // they lie outside it; their coordinates only have to fit 16 bits.
    WmfRecorder recorder({100, 200}, {5669, 2835});
    const DevPoint points[] = {{10, 20}, {-30, 40}};
    recorder.polyline(points, Pen{{1, 2, 3}, 4});
    recorder.drawText({5, 6}, "abc");
    return recorder.bytes(placeable);
}

// Both forms carry the same header and records; the placeable one puts 22 bytes in front of them.
TEST(WmfReader, ReadsHeadersAndRecords) {
    for (const bool placeable : {true, false}) {
        SCOPED_TRACE(placeable ? "placeable" : "plain");
        const std::vector<std::uint8_t> bytes = recording(placeable);
        const WmfFile file = readWmf(bytes);
        ASSERT_EQ(file.placeable.has_value(), placeable);
        // The placeable box holds two corners, not an origin and a size: right is 100 + 5669 =
        // 5769 and bottom is 200 + 2835 = 3035. 1440 units to the inch makes the unit a twip.
        if (placeable) {
            EXPECT_EQ(file.placeable->left, 100);
            EXPECT_EQ(file.placeable->top, 200);
            EXPECT_EQ(file.placeable->right, 5769);
            EXPECT_EQ(file.placeable->bottom, 3035);
            EXPECT_EQ(file.placeable->inch, 1440);
        }
        EXPECT_EQ(file.header.type, 1);
        EXPECT_EQ(file.header.headerSize, 9);
        EXPECT_EQ(file.header.version, 0x0300);
        // The size counts 16-bit WORDs and leaves the placeable header out. Here it is 9 for the
        // header and 79 for the records, 88 in all, so the plain file has 176 bytes and the
        // placeable one 198.
        EXPECT_EQ(file.header.size, (bytes.size() - (placeable ? 22 : 0)) / 2);
        // This is the largest number of objects alive at once, not the number created. Three pens
        // are made, but the line's pen and its black replacement are the only two that exist
        // together; the marking's pen reuses the slot that was freed.
        EXPECT_EQ(file.header.noObjects, 2);
        EXPECT_EQ(file.header.maxRecord,
                  8U);  // CREATEPENINDIRECT, POLYLINE of 2 points, TEXTOUT of 3 bytes

        const std::vector<WmfFunction> functions = {
            WmfFunction::SetWindowOrg,
            WmfFunction::SetWindowExt,
            WmfFunction::CreatePenIndirect,
            WmfFunction::SelectObject,
            WmfFunction::Polyline,
            WmfFunction::CreatePenIndirect,
            WmfFunction::SelectObject,
            WmfFunction::DeleteObject,
            WmfFunction::TextOut,
            // The window's marking: a null pen and a line across the window.
            WmfFunction::CreatePenIndirect,
            WmfFunction::SelectObject,
            WmfFunction::MoveTo,
            WmfFunction::LineTo,
            WmfFunction::Eof,
        };
        // An ASSERT, because the loop and the fixed indexes after it would read past the end of a
        // shorter list.
        ASSERT_EQ(file.records.size(), functions.size());
        for (std::size_t k = 0; k < functions.size(); ++k)
            EXPECT_TRUE(file.records[k].is(functions[k])) << k;
        EXPECT_EQ(file.records[0].point(), (DevPoint{100, 200}));
        EXPECT_EQ(file.records[1].point(), (DevPoint{5669, 2835}));
        // The pen's values are style, width and colour. Style 0 is a solid line; the marking's pen
        // in record 9 has style 5, the null pen, which draws nothing.
        EXPECT_EQ(file.records[2].pen(), (WmfPen{0, 4, {1, 2, 3}}));
        EXPECT_EQ(file.records[4].points(), (std::vector<DevPoint>{{10, 20}, {-30, 40}}));
        EXPECT_EQ(file.records[8].text(), "abc");
        EXPECT_EQ(file.records[8].textPoint(), (DevPoint{5, 6}));
        EXPECT_EQ(file.records[9].pen(), (WmfPen{5, 0, {0, 0, 0}}));
        EXPECT_EQ(file.records[12].point(), (DevPoint{5769, 3035}));
    }
}

// Every length from 0 to one byte short of the whole is tried, 198 for the placeable file and 176
// for the plain one. A cut between two records leaves only whole records behind, yet it is refused
// too, since the file is then shorter than its header says and has lost its EOF record.
TEST(WmfReader, RefusesEveryTruncation) {
    for (const bool placeable : {true, false}) {
        const std::vector<std::uint8_t> bytes = recording(placeable);
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            SCOPED_TRACE((placeable ? "placeable, " : "plain, ") + std::to_string(size) + " bytes");
            const std::vector<std::uint8_t> cut(bytes.begin(),
                                                bytes.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_THROW(static_cast<void>(readWmf(cut)), WmfError);
        }
    }
}

// Each row overwrites a few bytes of a valid recording, so one thing is wrong at a time. The
// message is compared as well as the type, to show that the intended check refused the file and
// not a later one that would also have noticed.
TEST(WmfReader, RefusesInconsistentFiles) {
    // Offsets in the plain file: header 0..17, SETWINDOWORG at 18, SETWINDOWEXT at 28.
    struct Case {
        const char* name;
        bool placeable;
        std::size_t at;
        std::vector<std::uint8_t> put;
        const char* message;
    };
    // Offset 32 is the function number of SETWINDOWEXT, after its four size bytes at 28; zero
    // turns it into an EOF record of 5 WORDs. Three WORDs and function 0 at offset 18 make the
    // first record a proper EOF with data behind it. A size of FFFFFFFF WORDs has a byte count
    // beyond 32 bits, so the range check must not double it in 32-bit arithmetic.
    const Case cases[] = {
        {"placeable checksum", true, 20, {0x00, 0x00}, "placeable header checksum mismatch"},
        {"header type", false, 0, {3, 0}, "not a metafile: header type 3"},
        {"header size", false, 2, {8, 0}, "header size is not 9 WORDs"},
        {"version", false, 4, {0, 2}, "unknown metafile version"},
        {"mtSize", false, 6, {0x10, 0}, "mtSize does not match the file's length"},
        {"mtMaxRecord", false, 12, {11, 0}, "mtMaxRecord is not the largest record"},
        {"record of no WORDs", false, 18, {0, 0, 0, 0}, "record size outside the file"},
        {"record beyond the end", false, 18, {0xFF, 0xFF, 0, 0}, "record size outside the file"},
        {"record size near 2^32",
         false,
         18,
         {0xFF, 0xFF, 0xFF, 0xFF},
         "record size outside the file"},
        {"EOF of 5 WORDs", false, 32, {0, 0}, "EOF record is not 3 WORDs"},
        {"EOF first", false, 18, {3, 0, 0, 0, 0, 0}, "data after the EOF record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = recording(c.placeable);
        std::copy(c.put.begin(), c.put.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.at));
        try {
            static_cast<void>(readWmf(bytes));
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const WmfError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// Records without headers (a recording's pieces) are the file's records; a record that is
// cut anywhere ends the reading after the whole ones before it.
TEST(WmfReader, ReadsRecordsWithoutHeadersAndRefusesOneCutShort) {
    const std::vector<std::uint8_t> bytes = recording(false);
    const WmfFile file = readWmf(bytes);
    // The first 18 bytes are the header, which scanWmfRecords does not expect; it wants to start
    // at a record.
    const std::span<const std::uint8_t> records = std::span(bytes).subspan(18);
    std::vector<WmfRecord> seen;
    WmfRecord record;
    // The visitor copies what it is shown, because the caller's one record object serves for the
    // whole scan.
    scanWmfRecords(records, record, [&](const WmfRecord& r) { seen.push_back(r); });
    ASSERT_EQ(seen.size(), file.records.size());
    for (std::size_t k = 0; k < seen.size(); ++k) {
        EXPECT_EQ(seen[k].function, file.records[k].function) << k;
        EXPECT_EQ(seen[k].params, file.records[k].params) << k;
    }
    // An empty range is valid: nothing is visited and nothing thrown, and no EOF record is
    // demanded.
    scanWmfRecords({}, record, [&](const WmfRecord&) { ADD_FAILURE() << "no records"; });

    // The first record ends after 10 bytes (SETWINDOWORG); cuts inside the second one.
    for (const std::size_t cut : {11U, 12U, 15U, 19U}) {
        // The second record fills bytes 10 to 19. The cuts leave 1, 2, 5 and 9 of its 10 bytes, so
        // the first three end inside its six-byte prefix and the last inside its parameters.
        SCOPED_TRACE(cut);
        std::size_t visited = 0;
        EXPECT_THROW(
            scanWmfRecords(records.first(cut), record, [&](const WmfRecord&) { ++visited; }),
            WmfError);
        // The record before the cut was delivered before the exception, so a visitor must be ready
        // for having acted on part of the data.
        EXPECT_EQ(visited, 1U);
    }
    // A size below the prefix's three WORDs.
    std::vector<std::uint8_t> tiny(records.begin(), records.end());
    // This is the low byte of the first record's size, which drops from 5 WORDs to 2.
    tiny[0] = 2;
    EXPECT_THROW(scanWmfRecords(tiny, record, [](const WmfRecord&) {}), WmfError);
}

TEST(WmfReader, RefusesAFileWithoutEofAndOneWithTrailingBytes) {
    std::vector<std::uint8_t> noEof = recording(false);
    // The last two bytes of the file are the EOF record's function number. Changing it leaves the
    // length, mtSize and the largest record right, so only the missing EOF remains to be noticed.
    noEof[noEof.size() - 2] = 0x02;  // the EOF record becomes a 3-WORD record of another kind
    std::vector<std::uint8_t> longer = recording(false);
    longer.push_back(0);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"no EOF", noEof, "metafile has no EOF record"},
        {"odd byte after the EOF record", longer, "mtSize does not match the file's length"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            static_cast<void>(readWmf(c.bytes));
            ADD_FAILURE() << "accepted";
        } catch (const WmfError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// Every byte of a recording damaged in turn: the reader and the typed record readers either
// succeed or throw WmfError, and never read outside the file (the sanitizer build checks).
TEST(WmfReader, SurvivesDamageToAnyByte) {
    // Three values for each of 198 positions. Where a value equals the byte already there, the
    // file is undamaged and must simply be read.
    const std::vector<std::uint8_t> bytes = recording(true);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        for (const std::uint8_t value :
             {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
            std::vector<std::uint8_t> damaged = bytes;
            damaged[at] = value;
            try {
                const WmfFile file = readWmf(damaged);
                // Accepted only when consistent: records and headers fill the file exactly.
                std::size_t words = 9;
                // The sum starts with the 9 WORDs of the header, which mtSize counts along with
                // the records. The 22 bytes of the placeable header are outside it and are added
                // only for the file's length.
                for (const WmfRecord& r : file.records) words += r.sizeWords();
                EXPECT_EQ(words, file.header.size) << at;
                EXPECT_EQ(2 * words + (file.placeable ? 22 : 0), damaged.size()) << at;
                // Each typed reader is tried on each record whatever its kind, since damage may
                // have changed a function number and so led to the wrong one.
                for (const WmfRecord& r : file.records) {
                    // The unary plus turns each lambda into a plain function pointer; without it
                    // the four would have different types and could not share one list.
                    for (const auto& read :
                         {+[](const WmfRecord& x) { static_cast<void>(x.points()); },
                          +[](const WmfRecord& x) { static_cast<void>(x.text()); },
                          +[](const WmfRecord& x) { static_cast<void>(x.textPoint()); },
                          +[](const WmfRecord& x) { static_cast<void>(x.font()); }}) {
                        // Caught one by one, so that a reader's refusal does not keep the others
                        // from being tried on the same record.
                        try {
                            read(r);
                        } catch (const WmfError&) {
                        }
                    }
                }
            } catch (const WmfError&) {
            }
        }
    }
}

// The records are built by hand from a function number and parameter WORDs, which lets them be
// shorter than a real file would have them. Three points need six WORDs and four are given; nine
// bytes of text need five WORDs and a position, and three are given; a pen's colour takes two
// WORDs after its style and its two width WORDs.
TEST(WmfReader, TypedReadersRefuseShortRecords) {
    struct Case {
        const char* name;
        WmfRecord record;
        void (*read)(const WmfRecord&);
        const char* message;
    };
    const Case cases[] = {
        {"polygon count beyond its points",
         {0x0324, {3, 1, 1, 2, 2}},
         [](const WmfRecord& r) { static_cast<void>(r.points()); },
         "point count does not match the record size"},
        {"pen without colour",
         {0x02FA, {0, 1, 0}},
         [](const WmfRecord& r) { static_cast<void>(r.pen()); },
         "record 0x02FA has too few parameters"},
        {"text longer than its record",
         {0x0521, {9, 0x6161, 0, 0}},
         [](const WmfRecord& r) { static_cast<void>(r.text()); },
         "record 0x0521 has too few parameters"},
        {"font without its face",
         {0x02FB, {10, 7, 0, 0, 500}},
         [](const WmfRecord& r) { static_cast<void>(r.font()); },
         "record 0x02FB has too few parameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.read(c.record);
            ADD_FAILURE() << "accepted";
        } catch (const WmfError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace karvo::surface
