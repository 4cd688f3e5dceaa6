// SPDX-License-Identifier: MIT
// The numbers of a numeric data file: one of up to 4096 characters reads wherever it stands —
// at the end of the file, before a separator, cut by the end of a read block — and a longer
// one is not a number.
#include <gtest/gtest.h>

#include <string>

#include "model/numeric_data.h"
#include "support/temp_files.h"

namespace karvo::model {
namespace {

TEST(NumericTokens, LongNumbersReadTheSameWhereverTheyStand) {
    // 4 written with 4095 leading zeros: 4096 characters.
    const std::string longest = std::string(4095, '0') + "4";
    const std::string tooLong = "0" + longest;
    // Heights up to where the 1 MiB read block ends inside the long number.
    const std::string start = "2 2 1 2 3 ";
    const std::string padding((1u << 20) - start.size() - 100, ' ');
    struct Case {
        const char* name;
        std::string text;
        NumericStop stop;
    };
    const Case cases[] = {
        {"at the end of the file", "2 2 1 2 3 " + longest, NumericStop::None},
        {"before a blank", "2 2 1 2 3 " + longest + " ", NumericStop::None},
        {"before CR LF", "2 2 1 2 3 " + longest + "\r\n", NumericStop::None},
        {"as a count", "2 " + std::string(4095, '0') + "2 1 2 3 4", NumericStop::None},
        {"cut by the end of a read block", start + padding + longest, NumericStop::None},
        {"one character longer, at the end", "2 2 1 2 3 " + tooLong, NumericStop::BadData},
        {"one character longer, before a blank", "2 2 1 2 3 " + tooLong + " ",
         NumericStop::BadData},
        {"one character longer, cut by a block", start + padding + tooLong + " ",
         NumericStop::BadData},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = readNumeric(Source::file(dir.write("z.dat", c.text)), {});
        EXPECT_EQ(r.stop, c.stop);
        if (c.stop == NumericStop::None) {
            EXPECT_FLOAT_EQ(r.data.z(2, 2), 4);
        }
    }
}

}  // namespace
}  // namespace karvo::model
