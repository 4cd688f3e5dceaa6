// SPDX-License-Identifier: MIT
// A graph placed beyond what a metafile's 16-bit coordinates hold, drawn through karvo-render
// and read back: what lies beyond ±32767 twips is cut at that edge, nothing wraps round into
// the page, and what lies within is recorded exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "metafile/wmf_reader.h"
#include "render_process.h"
#include "support/temp_files.h"

namespace {

namespace fs = std::filesystem;
using karvo::surface::DevPoint;
using karvo::surface::WmfFunction;
using karvo::surface::WmfRecord;

// A graph without texts on a flat base (FXD = FYD = 0): 60 × 40 × 30 mm, Z fixed 0..10.
std::string flatGraph(const std::string& offX, const std::string& offY) {
    karvo::test::FormatLines lines;
    lines.line1 = "60, 40, 30, " + offX + ", " + offY + ", 0, 0";
    lines.line2 = "0, 0, 1, 0, 1";
    lines.line3 = "0, 0, 0, 30";
    lines.line4 = "0, 0, 0, 40";
    lines.line5 = "0, 1, 0, 10";
    lines.line6 = "0, \"\"";
    lines.line7 = "0, \"\"";
    lines.line8 = "0, \"\"";
    return lines.text();
}

// The records of the metafile karvo-render writes for `slots`, without the window's marking
// (a null pen's line across the page) that ends every recording.
std::vector<WmfRecord> record(const karvo::test::TempDir& dir,
                              const std::vector<std::string>& slots) {
    const fs::path out = dir.path() / "page.wmf";
    std::vector<std::string> args{"-o", out.string()};
    args.insert(args.end(), slots.begin(), slots.end());
    auto run = karvo::test::startRender(args, out.string() + ".err");
    karvo::test::waitFor(run);
    EXPECT_EQ(run.status, 0) << karvo::test::readAll(run.err);
    const std::string b = karvo::test::readAll(out);
    auto records = karvo::surface::readWmf(std::vector<std::uint8_t>(b.begin(), b.end())).records;
    const std::size_t n = records.size();
    if (n < 5 || !records[n - 5].is(WmfFunction::CreatePenIndirect) ||
        records[n - 5].pen().style != 5 || !records[n - 3].is(WmfFunction::MoveTo) ||
        records[n - 3].point() != DevPoint{0, 0} || !records[n - 2].is(WmfFunction::LineTo) ||
        records[n - 2].point() != DevPoint{11907, 16840}) {
        ADD_FAILURE() << "the page's marking is missing";
        return records;
    }
    records.erase(records.end() - 5, records.end() - 1);
    return records;
}

bool isGeometry(const WmfRecord& r) {
    return r.is(WmfFunction::Polygon) || r.is(WmfFunction::Polyline) || r.is(WmfFunction::MoveTo) ||
           r.is(WmfFunction::LineTo) || r.is(WmfFunction::TextOut);
}

std::vector<WmfRecord> geometry(const std::vector<WmfRecord>& records) {
    std::vector<WmfRecord> out;
    for (const auto& r : records)
        if (isGeometry(r)) out.push_back(r);
    return out;
}

std::vector<std::vector<DevPoint>> all(const std::vector<WmfRecord>& records, WmfFunction f) {
    std::vector<std::vector<DevPoint>> out;
    for (const auto& r : records)
        if (r.is(f)) out.push_back(r.points());
    return out;
}

TEST(MetafileRange, AGraphFarOffThePageRecordsNothingOnIt) {
    karvo::test::TempDir dir;
    // Slot A beside the far graph: its comments and texts too.
    karvo::test::FormatLines a;
    a.line1 = "60, 40, 30, 0, 5, 3, 0";
    const std::string slotA = "A=" + dir.write("a.dat", a.text()) + "," +
                              dir.write("a_z.dat", "2 2 1 2 3 4") + "," +
                              dir.write("a.txt", "a comment");
    const auto alone = geometry(record(dir, {slotA}));
    ASSERT_FALSE(alone.empty());

    const char* offsets[][2] = {{"5000", "5"},  {"-5000", "5"},   {"0", "5000"},
                                {"0", "-5000"}, {"5000", "5000"}, {"1e6", "-1e6"}};
    for (const auto& o : offsets) {
        SCOPED_TRACE(std::string("OffX ") + o[0] + ", OffY " + o[1]);
        karvo::test::FormatLines far;
        far.line1 = std::string("60, 40, 30, ") + o[0] + ", " + o[1] + ", 3, 0";
        const std::string slotB = "B=" + dir.write("b.dat", far.text()) + "," +
                                  dir.write("b_z.dat", "3 3 1 2 3 4 5 6 7 8 9") + "," +
                                  dir.write("b.txt", "far away");
        const auto both = geometry(record(dir, {slotA, slotB}));
        ASSERT_EQ(both.size(), alone.size());
        for (std::size_t k = 0; k < both.size(); ++k) {
            EXPECT_EQ(both[k].function, alone[k].function) << k;
            EXPECT_EQ(both[k].params, alone[k].params) << k;
        }
    }
}

TEST(MetafileRange, AGraphAcrossTheRightEdgeIsCutThere) {
    karvo::test::TempDir dir;
    // Slot B at x = 120 mm, OffX 440: T = (560, 15) mm, O = (560, 45), A = (620, 45), B = (660,
    // 45), at 56.692909 twips per mm: x 31748, 35150 and 37417 twips; y 850 and 2551. The flat
    // heights 5 of 0..10 stand 15 mm above the base: y 30 mm = 1701 twips.
    const auto records = record(dir, {"B=" + dir.write("b.dat", flatGraph("440", "5")) + "," +
                                      dir.write("b_z.dat", "2 2 5 5 5 5")});
    // The frame: the Z axis whole, the X axis to the edge, the base edge beyond it left out.
    std::vector<std::pair<std::uint16_t, DevPoint>> path;
    for (const auto& r : records)
        if (r.is(WmfFunction::MoveTo) || r.is(WmfFunction::LineTo))
            path.emplace_back(r.function, r.point());
    const std::vector<std::pair<std::uint16_t, DevPoint>> expectedPath{
        {static_cast<std::uint16_t>(WmfFunction::MoveTo), {31748, 850}},
        {static_cast<std::uint16_t>(WmfFunction::LineTo), {31748, 2551}},
        {static_cast<std::uint16_t>(WmfFunction::LineTo), {32767, 2551}},
    };
    EXPECT_EQ(path, expectedPath);
    // The mesh: the Y line through O and the X line along O–A, each from x 31748 to the edge;
    // the far lines lie wholly beyond it.
    const std::vector<std::vector<DevPoint>> expectedLines{
        {{31748, 1701}, {32767, 1701}},
        {{32767, 1701}, {31748, 1701}},
    };
    EXPECT_EQ(all(records, WmfFunction::Polyline), expectedLines);
    // The hiding polygons reach down to 200 mm below A (13890 twips) and stop at the edge.
    const auto polygons = all(records, WmfFunction::Polygon);
    ASSERT_EQ(polygons.size(), 2u);
    for (const auto& polygon : polygons)
        for (const DevPoint& p : polygon) {
            EXPECT_GE(p.x, 31748);
            EXPECT_LE(p.x, 32767);
            EXPECT_GE(p.y, 1701);
            EXPECT_LE(p.y, 13890);
        }
}

TEST(MetafileRange, AGraphAcrossTheBottomEdgeKeepsWhatLiesAbove) {
    karvo::test::TempDir dir;
    // OffY 540: T = (120, 550) mm, O = (120, 580): x 6803, y 31181 and 32882 twips. The heights
    // stand at 565 mm = 32031 twips, inside; the base and everything below it are not.
    const auto records = record(dir, {"B=" + dir.write("b.dat", flatGraph("0", "540")) + "," +
                                      dir.write("b_z.dat", "2 2 5 5 5 5")});
    std::vector<DevPoint> path;
    for (const auto& r : records)
        if (r.is(WmfFunction::MoveTo) || r.is(WmfFunction::LineTo)) path.push_back(r.point());
    EXPECT_EQ(path, (std::vector<DevPoint>{{6803, 31181}, {6803, 32767}}));
    // Every mesh line whole: x at 120, 160, 180 and 220 mm = 6803, 9071, 10205, 12472 twips.
    const std::vector<std::vector<DevPoint>> expectedLines{
        {{6803, 32031}, {9071, 32031}},
        {{12472, 32031}, {9071, 32031}},
        {{10205, 32031}, {6803, 32031}},
        {{10205, 32031}, {12472, 32031}},
    };
    EXPECT_EQ(all(records, WmfFunction::Polyline), expectedLines);
    for (const auto& polygon : all(records, WmfFunction::Polygon))
        for (const DevPoint& p : polygon) {
            EXPECT_GE(p.y, 32031);
            EXPECT_LE(p.y, 32767);
        }
}

}  // namespace
