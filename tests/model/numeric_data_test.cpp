// SPDX-License-Identifier: MIT
// The numeric data file: counts, heights and extremes, the stops, files that claim more than
// they hold, and grids already read (taken as their files).
#include "model/numeric_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_files.h"

namespace karvo::model {
namespace {

// Goes through a real file, not through bytes in memory. The reading is finished when this
// returns, so a test can write the same file name again for its next case.
NumericReadResult readText(const test::TempDir& dir, std::string_view text,
                           NumericChecks checks = {}) {
    return readNumeric(Source::file(dir.write("grid.dat", text)), checks);
}

TEST(NumericData, LineStructureIsFree) {
    test::TempDir dir;
    // The same eight numbers twice: once with commas and CR LF, once with one number a line. The
    // reader must take them as one stream of values in which line ends only separate.
    const auto oneLine = readText(dir, "3 2\r\n1, 2, 3, 4, 5, 6\r\n");
    const auto perLine = readText(dir, "3\n2\n1\n2\n3\n4\n5\n6\n");
    for (const auto* r : {&oneLine, &perLine}) {
        ASSERT_EQ(r->stop, NumericStop::None);
        EXPECT_EQ(r->data.XN, 3);
        EXPECT_EQ(r->data.YN, 2);
        // X index fastest: the second row starts with 4.
        EXPECT_FLOAT_EQ(r->data.z(1, 2), 4);
        // z() takes the X index, then the Y index, both from 1. With XN = 3, z(3, 1) is the third
        // height read and z(1, 2) the fourth.
        EXPECT_FLOAT_EQ(r->data.z(3, 1), 3);
        EXPECT_FLOAT_EQ(r->data.ZDataMin, 1);
        EXPECT_FLOAT_EQ(r->data.ZDataMax, 6);
    }
    EXPECT_EQ(oneLine.data.ZGrid, perLine.data.ZGrid);
}

TEST(NumericData, StopsOfTheGraph) {
    struct Case {
        const char* name;
        std::string text;
        NumericChecks checks;
        NumericStop stop;
    };
    NumericChecks znd6;
    // With ZND 6 one digit is left before the decimal point, so a height must lie strictly between
    // -10 and 10: 9.999999 passes and 10 stops.
    znd6.ZND = 6;
    // Left as constructed, so the two ZND 0 cases also pin the default limit: 9999999 passes and
    // -10000000 stops.
    NumericChecks znd0;
    NumericChecks automatic;
    // A flat grid stops the graph just when the range is taken from the data; the same four fives
    // with a fixed range read without a stop.
    automatic.autoRange = true;
    // A count that fits 16 bits but is too small, such as -3, is BadCount, while 40000 does not
    // fit and is BadData. Once XN times YN heights are read the rest is not looked at, which is
    // why "junk" after a full grid does no harm.
    const Case cases[] = {
        {"XN 1", "1 5 1 2 3 4 5", {}, NumericStop::BadCount},
        {"YN 1", "2 1 1 2", {}, NumericStop::BadCount},
        {"negative count", "-3 2", {}, NumericStop::BadCount},
        {"ZND 6 refuses 10", "2 2 1 2 10 3", znd6, NumericStop::DigitLimit},
        {"ZND 6 takes 9.999999", "2 2 1 2 9.999999 -9.999999", znd6, NumericStop::None},
        {"ZND 0 takes 9999999", "2 2 9999999 -9999999 0 0", znd0, NumericStop::None},
        {"ZND 0 refuses -10000000", "2 2 0 -10000000 0 0", znd0, NumericStop::DigitLimit},
        {"one height short", "2 2 1 2 3", {}, NumericStop::BadData},
        {"text among heights", "2 2 1 x 3 4", {}, NumericStop::BadData},
        {"count beyond 16 bits", "40000 2", {}, NumericStop::BadData},
        {"count not a number", "abc", {}, NumericStop::BadData},
        {"empty file", "", {}, NumericStop::BadData},
        {"flat automatic range", "2 2 5 5 5 5", automatic, NumericStop::FlatRange},
        {"flat fixed range draws", "2 2 5 5 5 5", {}, NumericStop::None},
        {"extra numbers ignored", "2 2 1 2 3 4 5 6 junk", {}, NumericStop::None},
        {"inf is not a height", "2 2 1 inf 3 4", {}, NumericStop::BadData},
        {"height beyond single precision", "2 2 1 1e39 3 4", {}, NumericStop::BadData},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readText(dir, c.text, c.checks).stop, c.stop);
    }
}

// A stop's detail says where the reading stopped and what stood there, on one thread and on
// several alike; a byte order mark at the start is no value.
TEST(NumericData, StopsSayWhereAndWhat) {
    struct Case {
        const char* name;
        std::string text;
        int ZND;
        NumericStop stop;
        std::string detail;
    };
    // Values are numbered from the start of the file, the two counts included, so height n is
    // value n + 2: the NaN is height 3 of 6 and value 5. A lone CR ends a line as LF and CR LF do.
    // The UTF-16 text is built with its length, 8, because it holds zero bytes at which a plain C
    // string would end.
    const Case cases[] = {
        {"a CSV header", "x,y,z\n1,2,3\n", 0, NumericStop::BadData,
         "line 1, value 1 (XN): \"x\" is not a number (the file starts with the counts XN and YN; "
         "a header line such as \"x,y,z\" is not read)"},
        {"a NaN", "3 2\n1 2\nNaN 4 5 6\n", 0, NumericStop::BadData,
         "line 3, value 5 (height 3 of 6): \"NaN\" is not a number"},
        {"CR line ends", "2 2\r1 2\r3 x\r", 0, NumericStop::BadData,
         "line 3, value 6 (height 4 of 4): \"x\" is not a number"},
        {"too few heights", "3 2\r\n1 2 3\r\n4 5\r\n", 0, NumericStop::BadData,
         "the file ends after 5 of 6 heights (XN = 3, YN = 2)"},
        {"a count beyond 16 bits", "40000 2 1 2", 0, NumericStop::BadData,
         "line 1, value 1 (XN): 40000 is beyond the 16-bit range -32768..32767"},
        {"no YN", "3\n", 0, NumericStop::BadData,
         "the file ends after XN: YN and the heights are missing"},
        {"no values", "\r\n \r\n", 0, NumericStop::BadData,
         "the file holds no values: it must start with XN and YN"},
        {"UTF-16",
         std::string("\xFF\xFE"
                     "2\0 \0"
                     "2\0",
                     8),
         0, NumericStop::BadData,
         "line 1, value 1 (XN): \"\\xFF\\xFE2\\x00\" is not a number: the file is UTF-16 (it "
         "starts with a UTF-16 byte order mark); save it as UTF-8"},
        {"a height beyond ZND's digits", "2 2\n1 2\n3 1e9\n", 0, NumericStop::DigitLimit,
         "line 3, value 6 (height 4 of 4) is 1e9; with ZND = 0 it must lie strictly between "
         "-10000000 and 10000000 (at most 7 digits before the decimal point)"},
        {"too small a grid", "1 5 1 2 3 4 5", 0, NumericStop::BadCount,
         "XN = 1 and YN = 5 (the first two values): a grid needs at least 2 by 2 points"},
        {"a byte order mark",
         "\xEF\xBB\xBF"
         "2 2 1 2 3 4",
         0, NumericStop::None, ""},
        {"a byte order mark on a line of its own", "\xEF\xBB\xBF\r\n2 2\r\n1 2 3 x", 0,
         NumericStop::BadData, "line 3, value 6 (height 4 of 4): \"x\" is not a number"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            NumericChecks checks;
            checks.ZND = c.ZND;
            // The fields are threads, fromBytes and bytesPerThread. Starting at one byte with four
            // bytes a thread lets even these short texts be shared: four threads take windows of
            // 16 bytes, so line and value numbers have to be carried across the cuts.
            const NumericThreads spread{threads, 1, 4};
            const auto r = readNumeric(Source::file(dir.write("grid.dat", c.text)), checks, spread);
            EXPECT_EQ(r.stop, c.stop);
            EXPECT_EQ(r.detail, c.detail);
            // The detail must not depend on where the bytes come from, so the same text is also
            // read from memory.
            const auto inMemory = readNumeric(Source::bytes(c.text), checks, spread);
            EXPECT_EQ(inMemory.detail, c.detail);
        }
    }
    // The literal is split after the byte order mark because a hex escape runs on over following
    // hex digits: the 2 would otherwise become part of the \xBF escape.
    const auto bom = readNumeric(Source::bytes("\xEF\xBB\xBF"
                                               "2 2 1 2 3 4"),
                                 {});
    EXPECT_EQ(bom.data.ZGrid, (std::vector<float>{1, 2, 3, 4}));
    const auto missing = readNumeric(Source::file((dir.path() / "none.dat").string()), {});
    EXPECT_EQ(missing.detail, "cannot be read: No such file or directory");
}

TEST(NumericData, CountsReachTheArraysBeforeAnyHeight) {
    test::TempDir dir;
    int calls = 0;
    NumericChecks checks;
    // The hook gets the counts before a height is converted. Its false ends the reading as BadData
    // although the text is complete and valid.
    checks.beforeHeights = [&](std::int16_t xn, std::int16_t yn) {
        ++calls;
        EXPECT_EQ(xn, 3);
        EXPECT_EQ(yn, 2);
        return false;  // the arrays could not be sized
    };
    EXPECT_EQ(readText(dir, "3 2 1 2 3 4 5 6", checks).stop, NumericStop::BadData);
    EXPECT_EQ(calls, 1);
}

TEST(NumericData, HugeClaimedGridAllocatesOnlyWhatTheFileHolds) {
    test::TempDir dir;
    // 32767 is the largest 16-bit count, so the counts themselves pass and the stop comes from the
    // missing heights. Storage has to grow with the heights found and not with the product of the
    // counts; the bound of 64 leaves room for the vector's growth steps.
    const auto r = readText(dir, "32767 32767\r\n1 2 3\r\n");
    EXPECT_EQ(r.stop, NumericStop::BadData);
    // 32767² heights would be 4 GiB; the file holds three.
    EXPECT_LT(r.data.ZGrid.capacity(), 64u);
}

TEST(NumericData, ValuesCutByTheReadBlockStillParse) {
    test::TempDir dir;
    // More than one read block of heights, each written with many digits.
    const int n = 300;
    std::string text = std::to_string(n) + " " + std::to_string(n) + "\n";
    // Each height takes 14 characters, so the 90000 heights fill 1260000 bytes. A number cut at a
    // block's end and read as two, say 12.3456 and 789012, would show as a wrong height below.
    for (int i = 0; i < n * n; ++i) text += "12.3456789012 ";
    const auto r = readText(dir, text);
    ASSERT_EQ(r.stop, NumericStop::None);
    ASSERT_EQ(r.data.ZGrid.size(), static_cast<std::size_t>(n * n));
    // ASSERT ends the test at the first wrong height instead of printing up to 90000 failures.
    for (float z : r.data.ZGrid) ASSERT_FLOAT_EQ(z, 12.3456789012f);
}

// /dev/zero opens like a file but never ends, so a reader that did not refuse it first would hang
// here and not merely fail.
TEST(NumericData, DevicesAndFoldersAreRefusedAtOnce) {
    test::TempDir dir;
    for (const std::string& path :
         {std::string("/dev/zero"), dir.path().string(), (dir.path() / "gone.dat").string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(readNumeric(Source::file(path), {}).stop, NumericStop::BadData);
    }
}

// Every shape of number a height may take reads to the single-precision value of the decimal
// it writes, rounded once from the exact double: short and long mantissas, exponents, signs.
TEST(NumericData, HeightsReadToTheNearestSingle) {
    struct Case {
        const char* token;
        float value;
    };
    // Singles near 1234567 lie 0.125 apart, so 1234567.89 goes to 1234567.875; near 9999999 they
    // lie 1 apart, so 9999999.4 goes to 9999999. The smallest single is about 1.4e-45, and 1e-46
    // is less than half of it, which makes it zero.
    const Case cases[] = {
        {"0.1", 0.1f},
        {"-2.5", -2.5f},
        {"+.25", 0.25f},
        {"7.", 7.0f},
        {"1e-5", 1e-5f},
        {"1.5E3", 1500.0f},
        {"-3e+2", -300.0f},
        {"0.000001234567", 1.234567e-6f},
        {"1234567.8901234567890123", 1234567.875f},  // more digits than one double step
        {"0.30000000000000004", 0.3f},
        {"9999999.4", 9999999.0f},
        {"1e-46", 0.0f},   // below the smallest single: zero
        {"5e-324", 0.0f},  // the smallest double
        {"1e-400", 0.0f},  // below every double: zero
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        const auto r = readText(dir, std::string("2 2\n1 2 3 ") + c.token + "\n");
        ASSERT_EQ(r.stop, NumericStop::None);
        // Compared exactly: EXPECT_FLOAT_EQ accepts a few steps of difference and would let a
        // wrong rounding pass.
        EXPECT_EQ(r.data.z(2, 2), c.value);
    }
    // A minus zero keeps its sign, and is not below an ordinary zero.
    const auto zero = readText(dir, "2 2 0 -0 -0.0e7 0");
    ASSERT_EQ(zero.stop, NumericStop::None);
    EXPECT_TRUE(std::signbit(zero.data.z(2, 1)));
    // -0 < 0 is false, so a minimum that gives way just to a smaller height keeps the first one,
    // the plain 0.
    EXPECT_FALSE(std::signbit(zero.data.ZDataMin));
    // All but the last are malformed as decimals or not numbers at all; 4e39 is well formed but
    // beyond the largest single, about 3.4e38.
    for (const char* bad : {"1e", "1.2.3", "--1", "0x10", "nan", "1e+", "4e39"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(readText(dir, std::string("2 2 1 2 3 ") + bad).stop, NumericStop::BadData);
    }
}

// A grid already read is read as its file: the same stops in the same order, the same heights
// and extremes (the first of equal extremes kept, as -0 and 0 show).
TEST(NumericData, GridOfHeightsReadsAsItsFile) {
    struct Case {
        const char* name;
        std::string text;
        NumericChecks checks;
    };
    NumericChecks znd6;
    znd6.ZND = 6;
    NumericChecks automatic;
    automatic.autoRange = true;
    const Case cases[] = {
        {"grid", "3 2 1 2 3 4 5 6.5", {}},
        {"zeros of both signs", "2 2 -0 0 0 -0", {}},
        {"XN 1", "1 3 1 2 3", {}},
        {"YN 1", "3 1 1 2 3", {}},
        {"beyond ZND 6, after a fine height", "2 2 1 10 3 20", znd6},
        {"flat automatic range", "2 2 5 5 5 5", automatic},
        {"flat fixed range", "2 2 5 5 5 5", {}},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read without the case's checks, so that the heights they would stop at, such as 10 under
        // ZND 6, still get into the grid.
        const NumericReadResult file = readText(dir, c.text);
        auto grid = std::make_shared<GraphData>(file.data);
        // 12345 is no height of any case, so extremes copied from the grid instead of searched for
        // would fail the comparison below.
        grid->ZDataMin = grid->ZDataMax = 12345;  // found again, not taken
        const NumericReadResult fromFile = readText(dir, c.text, c.checks);
        const NumericReadResult fromGrid = readNumeric(Source::heights(grid), c.checks);
        EXPECT_EQ(fromGrid.stop, fromFile.stop);
        EXPECT_EQ(fromGrid.data.XN, fromFile.data.XN);
        EXPECT_EQ(fromGrid.data.YN, fromFile.data.YN);
        // The sizes must agree after a stop too, and the loop below indexes both grids by one of
        // them.
        ASSERT_EQ(fromGrid.data.ZGrid.size(), fromFile.data.ZGrid.size());
        // The signs are compared apart because -0 == 0 holds, so the comparison of the whole
        // vectors cannot tell the two zeros from each other.
        for (std::size_t k = 0; k < fromFile.data.ZGrid.size(); ++k)
            EXPECT_EQ(std::signbit(fromGrid.data.ZGrid[k]), std::signbit(fromFile.data.ZGrid[k]));
        EXPECT_EQ(fromGrid.data.ZGrid, fromFile.data.ZGrid);
        // The extremes are compared just for a complete reading; after a stop this test asks
        // nothing of them.
        if (fromFile.stop == NumericStop::None) {
            EXPECT_EQ(std::signbit(fromGrid.data.ZDataMin), std::signbit(fromFile.data.ZDataMin));
            EXPECT_EQ(fromGrid.data.ZDataMin, fromFile.data.ZDataMin);
            EXPECT_EQ(fromGrid.data.ZDataMax, fromFile.data.ZDataMax);
        }
    }
}

TEST(NumericData, GridThatNoFileCouldHoldIsBadData) {
    // Builds the grid by hand, so the counts need not fit the number of heights and the heights
    // may be values that the text reader refuses.
    const auto gridOf = [](std::vector<float> heights, std::int16_t xn, std::int16_t yn) {
        auto grid = std::make_shared<GraphData>();
        grid->XN = xn;
        grid->YN = yn;
        grid->ZGrid = std::move(heights);
        return Source::heights(grid);
    };
    EXPECT_EQ(readNumeric(gridOf({1, NAN, 3, 4}, 2, 2), {}).stop, NumericStop::BadData);
    EXPECT_EQ(readNumeric(gridOf({1, 2, INFINITY, 4}, 2, 2), {}).stop, NumericStop::BadData);
    // Three heights under counts that ask for four: the grid counterpart of a file that ends too
    // early.
    EXPECT_EQ(readNumeric(gridOf({1, 2, 3}, 2, 2), {}).stop, NumericStop::BadData);
    // The counts reach the arrays first; a refusal there stops the graph.
    NumericChecks refused;
    // Holds the counts the hook was given, to show that it ran although the reading was refused.
    std::pair<int, int> seen;
    refused.beforeHeights = [&](std::int16_t xn, std::int16_t yn) {
        seen = {xn, yn};
        return false;
    };
    EXPECT_EQ(readNumeric(gridOf({1, 2, 3, 4, 5, 6}, 3, 2), refused).stop, NumericStop::BadData);
    EXPECT_EQ(seen, std::make_pair(3, 2));
    // To the readers of the other files it is a file that cannot be opened.
    FileError error = FileError::None;
    // A grid has no bytes to hand out, so open() returns null and reports the reason through the
    // pointer.
    EXPECT_EQ(gridOf({1, 2, 3, 4}, 2, 2).open(&error), nullptr);
    EXPECT_EQ(error, FileError::Unreadable);
    // A null grid makes an empty source.
    EXPECT_EQ(Source::heights(nullptr).empty(), true);
}

}  // namespace
}  // namespace karvo::model
