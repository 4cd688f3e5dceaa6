// SPDX-License-Identifier: MIT
// The message table's texts that take values: the filling rule and the texts it makes.
#include "model/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using karvo::model::filled;

// The number after % picks the value, counted from 1, so the order of the places in the pattern is
// free and one value may be used twice: "%1%1" gives "44". A place whose number has no value, here
// %3 and %0, stays as written, and so does a lone %.
TEST(Messages, FillsEachNumberedPlaceWithItsValue) {
    struct Case {
        const char* pattern;
        std::string expected;
    };
    const Case cases[] = {
        {"%1 行目の %2", "4 行目の Lx"},
        {"%2 before %1", "Lx before 4"},
        {"%1%1", "44"},
        {"no values", "no values"},
        {"%3 has no value, nor %0, nor 100%", "%3 has no value, nor %0, nor 100%"},
        {"%", "%"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(filled(c.pattern, {"4", "Lx"}), c.expected);
    }
}

TEST(Messages, WritesTheTitlesAndTheUnreadableValueAsTheProgramDoes) {
    EXPECT_EQ(karvo::model::text::formatBadValue(11, "XND"),
              "書式データファイル 11 行目の XND が読めません。ファイルを見直して下さい。"
              "描画を中断します。");
    // The leading space belongs to the title.
    EXPECT_EQ(karvo::model::formatTitle(1), " 1st Format Data Error");
    EXPECT_EQ(karvo::model::formatTitle(4), " 4th Format Data Error");
    EXPECT_EQ(karvo::model::numericTitle(2), " 2nd Graph Data Error");
    // A number outside the titled range gives an empty text.
    EXPECT_EQ(karvo::model::formatTitle(5), "");
    EXPECT_EQ(karvo::model::numericTitle(6), "");
    EXPECT_EQ(karvo::model::numericTitle(0), "");
}

}  // namespace
