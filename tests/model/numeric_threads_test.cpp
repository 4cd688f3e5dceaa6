// SPDX-License-Identifier: MIT
// The heights of a large numeric data file converted on several threads: every grid, stop
// and extreme is the one the reading on the calling thread gives, wherever the pieces and
// windows of the file are cut.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/numeric_data.h"
#include "support/temp_files.h"

namespace karvo::model {
namespace {

// "XN YN" then the heights `values`, `perLine` to a line, separated by `sep`, lines ended by
// `eol`.
std::string gridText(int xn, int yn, const std::vector<std::string>& values, int perLine,
                     const std::string& sep, const std::string& eol) {
    // The counts get a line of their own whatever `perLine` and `sep` are; the test below finds
    // their end by the first LF. The number of values is not held against xn times yn, so a case
    // can claim more or fewer heights than it writes.
    std::string text = std::to_string(xn) + " " + std::to_string(yn) + eol;
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += values[i];
        // i + 1 is the number of values written so far: with two to a line, the line ends follow
        // values 2, 4 and so on. A last line that is not full ends with `sep`.
        text += (i + 1) % static_cast<std::size_t>(perLine) == 0 ? eol : sep;
    }
    return text;
}

// Heights of many shapes: plain decimals, signs, exponents, long mantissas, whole numbers.
std::vector<std::string> heights(int count) {
    static const char* const kShapes[] = {"0.0125153",
                                          "-3.5",
                                          "+.25",
                                          "7.",
                                          "1e-5",
                                          "1.5E3",
                                          "-3e+2",
                                          "0.000001234567",
                                          "12",
                                          "-0",
                                          "0",
                                          "0.30000000000000004",
                                          "1234567.8901234567890123",
                                          "-9.999"};
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i) {
        const auto shape = static_cast<std::size_t>(i) % std::size(kShapes);
        // Every third height is a half number made from its index, the others come from the table:
        // 0 gives "-48.5", 1 gives "-3.5", 2 gives "+.25", 3 gives "-45.5". The cycles of 3, 14
        // and 97 share no factor, so the mixture does not soon repeat and a piece stored at the
        // wrong place shows.
        v.emplace_back(i % 3 == 0 ? std::to_string(i % 97 - 48) + ".5" : kShapes[shape]);
    }
    return v;
}

// Heights below 10, for the digit limit of six decimals.
std::vector<std::string> smallHeights(int count) {
    std::vector<std::string> v;
    // i % 19 - 9 runs from -9 to 9, so the heights lie between -9.25 and 9.25, inside the limit of
    // 10 that ZND 6 sets. A case then meets the limit just where it puts a 10 itself.
    for (int i = 0; i < count; ++i) v.push_back(std::to_string(i % 19 - 9) + ".25");
    return v;
}

// Tells -0 from 0, which == does not. The order in which the pieces' extremes are merged shows in
// that sign.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Asks for the same result after a stop as well: the same heights kept and the same extremes, not
// merely the same stop.
void expectSame(const NumericReadResult& alone, const NumericReadResult& spread) {
    EXPECT_EQ(spread.stop, alone.stop);
    EXPECT_EQ(spread.data.XN, alone.data.XN);
    EXPECT_EQ(spread.data.YN, alone.data.YN);
    // ASSERT leaves this function on unequal sizes, before memcmp would read past the shorter
    // grid.
    ASSERT_EQ(spread.data.ZGrid.size(), alone.data.ZGrid.size());
    EXPECT_EQ(std::memcmp(spread.data.ZGrid.data(), alone.data.ZGrid.data(),
                          alone.data.ZGrid.size() * sizeof(float)),
              0);
    EXPECT_TRUE(sameBits(spread.data.ZDataMin, alone.data.ZDataMin))
        << spread.data.ZDataMin << " " << alone.data.ZDataMin;
    EXPECT_TRUE(sameBits(spread.data.ZDataMax, alone.data.ZDataMax));
}

TEST(NumericThreads, EveryCutOfTheFileReadsAsOnOneThread) {
    struct Case {
        const char* name;
        std::string text;
        int ZND = 0;
        bool autoRange = false;
        NumericStop stop;  // what the reading alone gives (checked too)
    };
    const auto grid = [](int xn, int yn) { return heights(xn * yn); };
    const auto small = [](int xn, int yn) { return smallHeights(xn * yn); };
    // Takes the heights by value and returns the changed copy, so calls can be nested to place two
    // tokens. at() throws on an index outside the list instead of writing past it.
    auto with = [](std::vector<std::string> v, std::size_t at, const std::string& token) {
        v.at(at) = token;
        return v;
    };
    // The zeros lead the exponent, so the value stays 1e1 however many there are. The token is
    // longer than the whole window of most of the spreads below.
    const std::string longExact = "1e" + std::string(5000, '0') + "1";  // 10, 5003 characters
    // Where two heights are at fault, the one earlier in the file decides the stop, even if the
    // thread with the later piece finds its own first: "10" at 100 and "x" at 101 give DigitLimit,
    // the reverse gives BadData. Faults behind the grid must not count: 20 x 19 ends after 380
    // heights, so the 10 at index 390 is not judged.
    const Case cases[] = {
        {"2 x 2, LF", gridText(2, 2, grid(2, 2), 2, " ", "\n"), 0, false, NumericStop::None},
        {"7 x 5, commas, CR LF", gridText(7, 5, grid(7, 5), 7, ",", "\r\n"), 0, false,
         NumericStop::None},
        {"40 x 30, tabs, LF", gridText(40, 30, grid(40, 30), 40, "\t", "\n"), 0, false,
         NumericStop::None},
        {"40 x 30, one a line, CR LF", gridText(40, 30, grid(40, 30), 1, " ", "\r\n"), 0, false,
         NumericStop::None},
        {"no line end after the last", gridText(9, 9, grid(9, 9), 9, " ", "\n") + "5", 0, false,
         NumericStop::None},
        {"bad first height", gridText(20, 20, with(grid(20, 20), 0, "x"), 20, " ", "\n"), 0, false,
         NumericStop::BadData},
        {"bad height in the middle",
         gridText(20, 20, with(grid(20, 20), 211, "1.2.3"), 20, " ", "\r\n"), 0, false,
         NumericStop::BadData},
        {"bad last height", gridText(20, 20, with(grid(20, 20), 399, "7x"), 20, " ", "\n"), 0,
         false, NumericStop::BadData},
        {"inf among the heights", gridText(20, 20, with(grid(20, 20), 150, "inf"), 20, " ", "\n"),
         0, false, NumericStop::BadData},
        {"beyond single precision",
         gridText(20, 20, with(grid(20, 20), 300, "1e39"), 20, " ", "\n"), 0, false,
         NumericStop::BadData},
        {"one height short", gridText(21, 20, grid(20, 20), 20, " ", "\n"), 0, false,
         NumericStop::BadData},
        {"heights beyond the grid", gridText(20, 19, grid(20, 20), 20, " ", "\n"), 0, false,
         NumericStop::None},
        {"garbage after the grid", gridText(20, 20, grid(20, 20), 20, " ", "\n") + "junk x\n", 0,
         false, NumericStop::None},
        {"long token after the grid", gridText(20, 20, grid(20, 20), 20, " ", "\n") + longExact, 0,
         false, NumericStop::None},
        {"long number among the heights",
         gridText(20, 20, with(grid(20, 20), 200, longExact), 20, " ", "\n"), 0, false,
         NumericStop::None},
        {"long non-number among the heights",
         gridText(20, 20, with(grid(20, 20), 200, std::string(5000, '7')), 20, " ", "\n"), 0, false,
         NumericStop::BadData},
        {"digit limit, middle", gridText(20, 20, with(small(20, 20), 222, "10"), 20, " ", "\n"), 6,
         false, NumericStop::DigitLimit},
        {"digit limit, last", gridText(20, 20, with(small(20, 20), 399, "-10"), 20, " ", "\n"), 6,
         false, NumericStop::DigitLimit},
        {"digit limit before a bad height",
         gridText(20, 20, with(with(small(20, 20), 100, "10"), 101, "x"), 20, " ", "\n"), 6, false,
         NumericStop::DigitLimit},
        {"bad height before a digit limit",
         gridText(20, 20, with(with(small(20, 20), 100, "x"), 101, "10"), 20, " ", "\n"), 6, false,
         NumericStop::BadData},
        {"digit limit after the grid",
         gridText(20, 19, with(small(20, 20), 390, "10"), 20, " ", "\n"), 6, false,
         NumericStop::None},
        {"zero then minus zero", gridText(2, 2, {"0", "-0", "0", "-0"}, 2, " ", "\n"), 0, false,
         NumericStop::None},
        {"minus zero then zero", gridText(2, 2, {"-0", "0", "-0", "0"}, 2, " ", "\n"), 0, false,
         NumericStop::None},
        {"flat automatic range",
         gridText(30, 30, std::vector<std::string>(900, "5"), 30, " ", "\n"), 0, true,
         NumericStop::FlatRange},
        {"nothing after the counts", "40 40\r\n", 0, false, NumericStop::BadData},
    };
    // A window is threads times bytesPerThread: {2, 3} and {3, 2} both make six bytes but cut them
    // at different places, and {8, 1 << 20} makes 8 MiB.
    struct Spread {
        unsigned threads;
        std::size_t bytesPerThread;
    };
    // Windows from six bytes (most tokens cut by a window) to more than the file.
    const Spread spreads[] = {{2, 3}, {3, 2}, {4, 5}, {2, 13}, {3, 64}, {4, 1000}, {8, 1 << 20}};
    for (const Case& c : cases) {
        // Also with a block of blanks after the counts, so that the heights come in
        // windows read after the first block of the file.
        const std::size_t countsEnd = c.text.find('\n') + 1;
        // Blanks are separators, so the padded text has the same values and must give the same
        // stop.
        const std::string padded = c.text.substr(0, countsEnd) +
                                   std::string(std::size_t{1} << 20, ' ') +
                                   c.text.substr(countsEnd);
        for (const std::string* text : {&c.text, &padded}) {
            SCOPED_TRACE(std::string(c.name) + (text == &padded ? ", after a block" : ""));
            // One source serves the reading alone and all the spreads, so each reading has to
            // begin at the start of the bytes again.
            const Source source = Source::bytes(*text);
            NumericChecks checks;
            checks.ZND = c.ZND;
            checks.autoRange = c.autoRange;
            const auto alone = readNumeric(source, checks, {.threads = 1});
            // Checked against the table as well, since comparing the readings with each other
            // would not show a mistake they share.
            EXPECT_EQ(alone.stop, c.stop);
            for (const Spread& s : spreads) {
                SCOPED_TRACE(std::to_string(s.threads) + " threads, " +
                             std::to_string(s.bytesPerThread) + " bytes each");
                // fromBytes = 0 makes the threads take part however short the text is. With the
                // default, texts this small would be read on one thread and the comparison would
                // show nothing.
                expectSame(alone, readNumeric(source, checks,
                                              {.threads = s.threads,
                                               .fromBytes = 0,
                                               .bytesPerThread = s.bytesPerThread}));
            }
        }
    }
}

TEST(NumericThreads, CountsReachTheArraysOnceBeforeAnyHeight) {
    // The long number makes the threads hand the file back to the reading alone.
    const std::string text = "3 2\n1 2 1e" + std::string(5000, '0') + "1 4 5 6\n";
    for (const bool sized : {true, false}) {
        SCOPED_TRACE(sized ? "arrays sized" : "arrays not sized");
        int calls = 0;
        NumericChecks checks;
        // Handing the file back starts the reading again after the counts have been reported. The
        // hook must still run once, because the caller sizes its arrays in it.
        checks.beforeHeights = [&](std::int16_t xn, std::int16_t yn) {
            ++calls;
            EXPECT_EQ(xn, 3);
            EXPECT_EQ(yn, 2);
            return sized;
        };
        const auto r = readNumeric(Source::bytes(text), checks,
                                   {.threads = 3, .fromBytes = 0, .bytesPerThread = 4});
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(r.stop, sized ? NumericStop::None : NumericStop::BadData);
        if (sized) {
            ASSERT_EQ(r.data.ZGrid.size(), 6u);
            // The third height is the long number, 1e1 with 5000 zeros in its exponent.
            EXPECT_EQ(r.data.z(3, 1), 10.0f);
        } else {
            // A refusal by the hook leaves no heights behind, on this path too.
            EXPECT_TRUE(r.data.ZGrid.empty());
        }
    }
}

TEST(NumericThreads, LargeFileOnTheCoresAsOnOneThread) {
    // More than the size from which the cores share the reading, on disk.
    const int n = 400;
    const std::string text = gridText(n, n, heights(n * n), n, " ", "\r\n");
    // Guards the test itself: a shorter text would stay below the size from which the reading is
    // shared, and the default setting would then be compared with itself.
    ASSERT_GT(text.size(), std::size_t{1} << 20);
    test::TempDir dir;
    const Source source = Source::file(dir.write("z.dat", text));
    NumericChecks checks;
    checks.autoRange = true;
    const auto alone = readNumeric(source, checks, {.threads = 1});
    ASSERT_EQ(alone.stop, NumericStop::None);
    ASSERT_EQ(alone.data.ZGrid.size(), static_cast<std::size_t>(n * n));
    // No thread setting is given, so this is the default way of reading.
    expectSame(alone, readNumeric(source, checks));
    // Windows of 40000 bytes, so the file is read in many rounds; fromBytes keeps its default,
    // which the size checked above exceeds.
    expectSame(alone, readNumeric(source, checks, {.threads = 4, .bytesPerThread = 10000}));
}

}  // namespace
}  // namespace karvo::model
