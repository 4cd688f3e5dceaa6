// SPDX-License-Identifier: MIT
// The numeric data files read ahead of the drawing: what a slot's turn takes is what it would
// have read itself, or nothing, and then the turn reads the file itself.
#include "render/read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_files.h"

namespace karvo::render {
namespace {

using model::NumericChecks;
using model::NumericReadResult;
using model::NumericStop;

// ZND 1 (heights below 10^6), ZMN 0 and ZMX 10 unless `zLine` says otherwise.
std::string formatText(const std::string& zLine = "4, 1, 0, 10") {
    test::FormatLines lines;
    lines.line5 = zLine;
    return lines.text();
}

// The checks a slot's turn takes from formatText(zLine), with its own beforeHeights.
NumericChecks checksOf(int znd, bool autoRange) {
    NumericChecks checks;
    checks.ZND = znd;
    checks.autoRange = autoRange;
    return checks;
}

void expectSame(const NumericReadResult& got, const NumericReadResult& want) {
    EXPECT_EQ(got.stop, want.stop);
    EXPECT_EQ(got.data.XN, want.data.XN);
    EXPECT_EQ(got.data.YN, want.data.YN);
    EXPECT_EQ(got.data.ZGrid, want.data.ZGrid);
    EXPECT_EQ(got.data.ZDataMin, want.data.ZDataMin);
    EXPECT_EQ(got.data.ZDataMax, want.data.ZDataMax);
}

TEST(NumericReadAhead, EachSlotTakesWhatItsTurnWouldRead) {
    struct Case {
        const char* name;
        std::string zLine;
        std::string numeric;
        int znd;
        bool autoRange;
    };
    const Case cases[] = {
        {"heights", "4, 1, 0, 10", "3 2\n1 2 3\n4 5 6\n", 1, false},
        {"a bad height", "4, 1, 0, 10", "3 2\n1 2 x\n4 5 6\n", 1, false},
        {"too few heights", "4, 1, 0, 10", "3 2\n1 2 3\n4\n", 1, false},
        {"a bad count", "4, 1, 0, 10", "1 2\n1 2\n", 1, false},
        {"beyond the digit limit", "4, 5, 0, 10", "2 2\n1 2\n3 400\n", 5, false},
        {"a flat range", "4, 1, 0, 0", "2 2\n7 7\n7 7\n", 1, true},
        {"no counts", "4, 1, 0, 10", "", 1, false},
    };
    test::TempDir dir;
    std::array<SlotFiles, 6> slots;
    std::vector<NumericReadResult> wanted;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (i >= slots.size()) break;
        slots[i] = slotFiles(dir.write("f" + std::to_string(i), formatText(c.zLine)),
                             dir.write("n" + std::to_string(i), c.numeric), "");
        wanted.push_back(model::readNumeric(slots[i].numeric, checksOf(c.znd, c.autoRange)));
    }
    NumericReadAhead ahead(slots, true);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::vector<std::pair<int, int>> counts;
        NumericChecks checks = checksOf(cases[i].znd, cases[i].autoRange);
        checks.beforeHeights = [&](std::int16_t xn, std::int16_t yn) {
            counts.emplace_back(xn, yn);
            return true;
        };
        const auto got = ahead.take(static_cast<int>(i), checks);
        ASSERT_TRUE(got.has_value());
        expectSame(*got, wanted[i]);
        // The turn's own arrays are sized for the counts, once, when a count was read.
        const bool counted = wanted[i].data.XN > 1 && wanted[i].data.YN > 1;
        EXPECT_EQ(counts.size(), counted ? 1u : 0u);
        if (counted) {
            EXPECT_EQ(counts[0], std::make_pair(int{wanted[i].data.XN}, int{wanted[i].data.YN}));
        }
    }
}

TEST(NumericReadAhead, TurnsThatCannotUseTheReadingReadTheirFileThemselves) {
    test::TempDir dir;
    const std::string numeric = "2 2\n1 2\n3 4\n";
    std::array<SlotFiles, 6> slots;
    // A: its turn has other checks than the format file gave (it was changed meanwhile).
    slots[0] = slotFiles(dir.write("fa", formatText()), dir.write("na", numeric), "");
    // B: its numeric file is changed, in its size and times, while A is drawn.
    slots[1] = slotFiles(dir.write("fb", formatText()), dir.write("nb", numeric), "");
    // C: a FIFO is never opened ahead of its turn (nobody writes it: opening it would hang).
    const std::string fifo = (dir.path() / "nc").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    slots[2] = slotFiles(dir.write("fc", formatText()), fifo, "");
    // D: its format file fails, so nothing tells its checks.
    slots[3] = slotFiles(dir.write("fd", "1, 2\r\n"), dir.write("nd", numeric), "");
    // E: no numeric file; F: no format file.
    slots[4] = slotFiles(dir.write("fe", formatText()), "", "");
    slots[5] = slotFiles("", dir.write("nf", numeric), "");

    NumericReadAhead ahead(slots, true);
    EXPECT_FALSE(ahead.take(0, checksOf(2, false)).has_value());
    // B is read while A is drawn, before or after it changes: what its turn takes is the file
    // as it is at the turn.
    const std::string changed = "2 2\n1 2\n3 5.5\n";
    dir.write("nb", changed);
    const timespec times[2] = {{1, 0}, {1, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir.path() / "nb").c_str(), times, 0), 0);
    const auto b = ahead.take(1, checksOf(1, false));
    if (b) expectSame(*b, model::readNumeric(slots[1].numeric, checksOf(1, false)));
    EXPECT_FALSE(ahead.take(2, checksOf(1, false)).has_value());
    EXPECT_FALSE(ahead.take(3, checksOf(0, false)).has_value());
    EXPECT_FALSE(ahead.take(4, checksOf(1, false)).has_value());
    EXPECT_FALSE(ahead.take(5, checksOf(0, false)).has_value());
}

TEST(NumericReadAhead, TurnsReadTheirOwnFilesWhenNothingIsReadAhead) {
    test::TempDir dir;
    std::array<SlotFiles, 6> slots;
    // A FIFO nobody writes: it would hang a reading that opened it.
    const std::string fifo = (dir.path() / "n").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    slots[0] = slotFiles(dir.write("f", formatText()), dir.write("n0", "2 2\n1 2\n3 4\n"), "");
    slots[1] = slotFiles(dir.write("f1", formatText()), fifo, "");
    NumericReadAhead ahead(slots, false);
    EXPECT_FALSE(ahead.take(0, checksOf(1, false)).has_value());
    EXPECT_FALSE(ahead.take(1, checksOf(1, false)).has_value());
}

TEST(NumericReadAhead, ArraysThatCannotBeMadeStopTheGraphAsItsTurnWould) {
    test::TempDir dir;
    std::array<SlotFiles, 6> slots;
    slots[0] = slotFiles(dir.write("f", formatText()), dir.write("n", "3 2\n1 2 3\n4 5 6\n"), "");
    NumericChecks checks = checksOf(1, false);
    checks.beforeHeights = [](std::int16_t, std::int16_t) { return false; };
    const NumericReadResult want = model::readNumeric(slots[0].numeric, checks);
    NumericReadAhead ahead(slots, true);
    const auto got = ahead.take(0, checks);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->stop, NumericStop::BadData);
    expectSame(*got, want);
}

TEST(NumericReadAhead, SlotsLeftOutDoNotHoldUpTheLaterOnes) {
    test::TempDir dir;
    std::array<SlotFiles, 6> slots;
    for (int i = 0; i < 6; ++i)
        slots[static_cast<std::size_t>(i)] = slotFiles(
            dir.write("f" + std::to_string(i), formatText()),
            dir.write("n" + std::to_string(i), "2 2\n1 2\n3 " + std::to_string(i + 4)), "");
    NumericReadAhead ahead(slots, true);
    // The turns of B, C and E never ask (their format files failed at the turn, say).
    for (const int i : {0, 3, 5}) {
        SCOPED_TRACE(i);
        const auto got = ahead.take(i, checksOf(1, false));
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->data.ZDataMax, static_cast<float>(i + 4));
    }
}

TEST(NumericReadAhead, GoneBeforeAnyTurnItLeavesNothingRunning) {
    test::TempDir dir;
    std::string big = "400 400\n";
    for (int i = 0; i < 400 * 400; ++i)
        big += std::to_string(i % 97) + (i % 400 == 399 ? "\n" : " ");
    std::array<SlotFiles, 6> slots;
    for (int i = 0; i < 6; ++i)
        slots[static_cast<std::size_t>(i)] =
            slotFiles(dir.write("f" + std::to_string(i), formatText()),
                      dir.write("n" + std::to_string(i), big), "");
    for (int round = 0; round < 20; ++round) {
        NumericReadAhead ahead(slots, true);
        if (round % 2 == 1) {
            const auto got = ahead.take(0, checksOf(1, false));
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(got->data.ZGrid.size(), 400u * 400u);
        }
    }
}

}  // namespace
}  // namespace karvo::render
