// SPDX-License-Identifier: MIT
// Inputs the fuzz targets found that the readers got wrong, kept with their files in
// tests/model/data: numbers beyond double range told apart by their size, not their exponent.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "model/list_reader.h"

namespace karvo::model {
namespace {

TEST(FuzzFindings, NumbersBelowDoubleRangeReadAsZero) {
    struct Case {
        const char* name;
        std::string token;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"tiny decimal with a positive exponent", "." + std::string(340, '0') + "7e3", 0.0},
        {"tiny decimal without exponent", "0." + std::string(400, '0') + "1", 0.0},
        {"negative exponent", "-1e-400", 0.0},
        {"huge number without exponent", "1" + std::string(400, '0'), std::nullopt},
        {"huge mantissa with a negative exponent", "1" + std::string(420, '0') + "e-100",
         std::nullopt},
        {"positive exponent", "1e400", std::nullopt},
        {"just inside the range", "0.001e311", 1e308},
        {"leading zeros do not count", "000000000000000000001e308", 1e308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseNumber(c.token), c.value);
        // A single takes the number rounded; zero when it underflowed.
        EXPECT_EQ(parseSingle(c.token).has_value(), c.value.has_value() && *c.value == 0.0);
    }
}

TEST(FuzzFindings, ValueLineOfTheListFuzzer) {
    // The fuzz input: a plan byte (all number reads), then the value line.
    std::ifstream in(KARVO_TEST_DATA "/fuzz_tiny_decimal_positive_exponent.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string input = s.str();
    ASSERT_FALSE(input.empty());
    ValueCursor cursor(std::string_view(input).substr(1));
    const std::optional<double> expected[] = {0.0,    500.0, 500.0,       5000.0,
                                              -100.0, 100.0, std::nullopt};
    for (const auto& value : expected) {
        const std::string_view token = cursor.nextToken();
        SCOPED_TRACE(std::string(token.substr(0, 40)));
        EXPECT_EQ(parseNumber(token), value);
    }
    EXPECT_TRUE(cursor.nextToken().empty());
}

}  // namespace
}  // namespace karvo::model
