// SPDX-License-Identifier: MIT
// Fuzz target of the list reading rules: a value line walked by a sequence of number and
// text reads that the first byte chooses, and every token's conversion to a field's type,
// checked against the C library's reading of the same number.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "model/list_reader.h"

namespace {

using karvo::fuzz::require;

bool hasNumberShape(std::string_view t) {
    std::size_t i = 0, digits = 0;
    const auto digit = [&] { return i < t.size() && t[i] >= '0' && t[i] <= '9'; };
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    while (digit()) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (digit()) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (digit()) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == t.size();
}

void checkNumber(std::string_view token) {
    const auto number = karvo::model::parseNumber(token);
    if (!hasNumberShape(token)) {
        require(!number, "only the number shape reads as a number");
        require(!karvo::model::parseSingle(token) && !karvo::model::parseInteger(token),
                "no field takes what is not a number");
        return;
    }
    const std::string text(token);
    errno = 0;
    const double c = std::strtod(text.c_str(), nullptr);
    if (std::isinf(c)) {
        require(!number, "a number beyond double precision fits no field");
        return;
    }
    require(number.has_value(), "a number in double range reads");
    // Numbers below the normal range read as zero.
    require(*number == c || (*number == 0 && std::fabs(c) < DBL_MIN),
            "the value is the nearest double");

    const auto single = karvo::model::parseSingle(token);
    const auto asFloat = static_cast<float>(*number);
    require(single.has_value() == std::isfinite(asFloat),
            "a single takes what single precision holds");
    if (single) require(*single == asFloat, "a single is the double rounded");

    const auto integer = karvo::model::parseInteger(token);
    const double rounded = std::nearbyint(*number);
    require(integer.has_value() == (rounded >= -32768 && rounded <= 32767),
            "an integer takes 16 bits");
    if (integer) require(*integer == rounded, "an integer rounds halves to even");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t plan = data[0];
    const std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);
    karvo::model::ValueCursor cursor(line);
    bool ended = false;
    // A read takes at least one character or ends the line, so this many reads reach its end.
    for (std::size_t k = 0; k <= line.size() + 1; ++k) {
        if ((plan >> (k % 8)) & 1u) {
            const auto text = cursor.nextText();
            if (!text) {
                ended = true;
                break;
            }
            checkNumber(*text);
        } else {
            const std::string_view token = cursor.nextToken();
            if (token.empty()) {
                ended = true;
                break;
            }
            for (const char c : token)
                require(!karvo::model::isSeparator(c), "a token holds no separator");
            checkNumber(token);
        }
    }
    require(ended, "every value line comes to its end");
    return 0;
}
