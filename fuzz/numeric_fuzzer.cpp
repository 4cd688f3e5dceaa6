// SPDX-License-Identifier: MIT
// Fuzz target of the numeric data file: the first byte chooses the checks (ZND, automatic
// range, whether the arrays can be sized), the rest is the file. The reader must agree with
// a plain split of the whole file into values, and hold no more heights than the file does.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "model/format_data.h"
#include "model/list_reader.h"
#include "model/numeric_data.h"

namespace {

using karvo::fuzz::require;
using karvo::model::NumericChecks;
using karvo::model::NumericReadResult;
using karvo::model::NumericStop;

constexpr std::size_t kLongestNumber = 4096;

bool isSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string_view> values(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !isSeparator(text[i])) ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// What the file's rules say the reading ends with, and the heights it keeps.
NumericStop expectedStop(std::string_view text, const NumericChecks& checks, bool sizable,
                         std::vector<float>& heights) {
    auto v = values(text);
    // A UTF-8 byte order mark that begins the first value is no part of it, nor a value alone.
    if (!v.empty() && v[0].starts_with("\xEF\xBB\xBF")) {
        v[0].remove_prefix(3);
        if (v[0].empty()) v.erase(v.begin());
    }
    if (v.size() < 2 || v[0].size() > kLongestNumber || v[1].size() > kLongestNumber)
        return NumericStop::BadData;
    const auto xn = karvo::model::parseInteger(v[0]);
    const auto yn = karvo::model::parseInteger(v[1]);
    if (!xn || !yn) return NumericStop::BadData;
    if (*xn <= 1 || *yn <= 1) return NumericStop::BadCount;
    if (!sizable) return NumericStop::BadData;
    const std::size_t count = static_cast<std::size_t>(*xn) * static_cast<std::size_t>(*yn);
    for (std::size_t k = 0; k < count; ++k) {
        if (k + 2 >= v.size() || v[k + 2].size() > kLongestNumber) return NumericStop::BadData;
        const auto z = karvo::model::parseSingle(v[k + 2]);
        if (!z) return NumericStop::BadData;
        if (!karvo::model::fitsDigitLimit(*z, checks.ZND)) return NumericStop::DigitLimit;
        heights.push_back(*z);
    }
    if (checks.autoRange && *std::min_element(heights.begin(), heights.end()) ==
                                *std::max_element(heights.begin(), heights.end()))
        return NumericStop::FlatRange;
    return NumericStop::None;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    NumericChecks checks;
    checks.ZND = options % 7;
    checks.autoRange = (options & 0x08u) != 0;
    const bool sizable = (options & 0x10u) == 0;
    int calls = 0;
    checks.beforeHeights = [&](std::int16_t xn, std::int16_t yn) {
        ++calls;
        require(xn > 1 && yn > 1, "the arrays are sized for a real grid only");
        return sizable;
    };

    const karvo::fuzz::MemFile file(text);
    const NumericReadResult r =
        karvo::model::readNumeric(karvo::model::Source::file(file.path()), checks);
    std::vector<float> heights;
    const NumericStop expected = expectedStop(text, checks, sizable, heights);
    require(r.stop == expected, "the stop follows the file's rules");
    require(calls <= 1, "the arrays are sized once");
    // Every height kept took at least two bytes of the file.
    require(r.data.ZGrid.capacity() <= text.size() / 2 + 1, "memory follows what the file holds");
    if (r.stop == NumericStop::None) {
        require(r.data.ZGrid == heights, "the heights are the file's values in order");
        require(r.data.ZDataMin == *std::min_element(heights.begin(), heights.end()) &&
                    r.data.ZDataMax == *std::max_element(heights.begin(), heights.end()),
                "the extremes are the smallest and largest height");
    }
    return 0;
}
