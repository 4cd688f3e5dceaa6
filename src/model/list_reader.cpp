// SPDX-License-Identifier: MIT
// The list reading rules of the data files.
#include "model/list_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "model/text_file.h"

namespace karvo::model {

namespace {

// Turns the text of a value line into typed fields. ValueCursor cuts tokens or texts off the front
// of the line, parseNumber checks a token's shape and converts it to double, and parseSingle and
// parseInteger narrow that double to the field's type. A failed conversion gives only an empty
// optional; whyNotAValue works the reason out afterwards from the same token.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the shape [+-]? (d+ (. d*)? | . d+) ([eE] [+-]? d+)? over the whole token.
bool hasNumberShape(std::string_view t) {
    std::size_t i = 0;
    const std::size_t n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "." and "+"
    // fail.
    std::size_t digits = 0;
    while (i < n && isDigit(t[i])) ++i, ++digits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && isDigit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && isDigit(t[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == n;
}

// For a number of that shape beyond double range: true when it is too large, false when too
// small. The power of ten of its first significant digit, plus its exponent, tells which:
// "0.000…0007e3" is tiny although its exponent is positive.
bool beyondLargest(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // Power of ten of the first nonzero digit: "123" gives 2, "0.007" gives -3. Leading zeros
    // before the point add nothing.
    long long place = 0;
    bool significant = false;
    for (; i < t.size() && isDigit(t[i]); ++i) {
        if (significant) ++place;
        significant = significant || t[i] != '0';
    }
    if (i < t.size() && t[i] == '.') {
        long long k = 0;
        for (++i; i < t.size() && isDigit(t[i]); ++i) {
            ++k;
            if (!significant && t[i] != '0') {
                significant = true;
                place = -k;
            }
        }
    }
    long long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        const bool negative = i < t.size() && t[i] == '-';
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        // The cap keeps a long run of exponent digits from overflowing; a billion is still far
        // beyond double range.
        for (; i < t.size() && isDigit(t[i]); ++i)
            exponent = std::min(exponent * 10 + (t[i] - '0'), 1000000000LL);
        if (negative) exponent = -exponent;
    }
    return significant && place + exponent > 0;
}

}  // namespace

std::optional<double> parseNumber(std::string_view token) {
    // The shape test comes first because from_chars would also accept "inf" and "nan". It also
    // ensures that the token is not empty before front() is called.
    if (!hasNumberShape(token)) return std::nullopt;
    // from_chars takes a leading minus but no plus.
    if (token.front() == '+') token.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is a number that fits no field.
        if (beyondLargest(token)) return std::nullopt;
        return 0.0;
    }
    if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
    return value;
}

std::optional<float> parseSingle(std::string_view token) {
    const auto d = parseNumber(token);
    if (!d) return std::nullopt;
    // 1e40 fits a double but becomes infinity here and is refused; a value too small for a float
    // rounds towards zero and is kept.
    const float f = static_cast<float>(*d);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

std::optional<std::int16_t> parseInteger(std::string_view token) {
    const auto d = parseNumber(token);
    if (!d) return std::nullopt;
    const double r = std::nearbyint(*d);
    // Tested after rounding and before the cast, which is undefined out of range: 32767.4 gives
    // 32767, while 32767.5 rounds to 32768 and is refused.
    if (!(r >= -32768.0 && r <= 32767.0)) return std::nullopt;
    return static_cast<std::int16_t>(r);
}

void ValueCursor::skipSeparators() {
    std::size_t i = 0;
    while (i < m_rest.size() && isSeparator(m_rest[i])) ++i;
    m_rest.remove_prefix(i);
}

// The separator after the token stays in m_rest for the next call to skip, so "1,,2" yields 1 and
// 2 with no empty value between. The token is a view into the caller's line and must not outlive
// it.
std::string_view ValueCursor::nextToken() {
    skipSeparators();
    std::size_t i = 0;
    while (i < m_rest.size() && !isSeparator(m_rest[i])) ++i;
    const std::string_view token = m_rest.substr(0, i);
    m_rest.remove_prefix(i);
    return token;
}

std::optional<std::string> ValueCursor::nextText() {
    skipSeparators();
    if (m_rest.empty()) return std::nullopt;
    if (m_rest.front() == '"') {
        // For "a,b" in quotes the closing quote is at index 4, so the text is 3 characters long.
        // Without a closing quote the text runs to the end of the line.
        const std::size_t close = m_rest.find('"', 1);
        std::string text(
            m_rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        m_rest = close == std::string_view::npos ? std::string_view() : m_rest.substr(close + 1);
        return text;
    }
    // Blanks before the comma stay in the text; the comma itself is left for the next
    // skipSeparators.
    const std::size_t comma = m_rest.find(',');
    std::string text(m_rest.substr(0, comma));
    m_rest = comma == std::string_view::npos ? std::string_view() : m_rest.substr(comma);
    return text;
}

std::string quotedToken(std::string_view token) {
    constexpr std::size_t kShown = 40;
    const bool utf8 = isValidUtf8(token);
    std::string out = "\"";
    std::size_t chars = 0;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        const bool continuation = (c & 0xC0u) == 0x80u;
        // Continuation bytes are not counted, so the cut falls before a whole character and never
        // inside one.
        if (!continuation && ++chars > kShown) {
            out += "...";
            break;
        }
        if ((c >= 0x20 && c < 0x7F) || (utf8 && c >= 0x80)) {
            out += static_cast<char>(c);
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xFu];
        }
    }
    return out + "\"";
}

// Expects a token that parseSingle or parseInteger has refused: one with a number's shape is
// reported as out of range without being converted again. The byte order mark is tested before the
// shape, which would fail too and hide the real cause.
std::string whyNotAValue(std::string_view token, bool integer) {
    if (token.empty()) return "the line ends before it";
    if (token.starts_with("\xFF\xFE") || token.starts_with("\xFE\xFF"))
        return quotedToken(token) +
               " is not a number: the file is UTF-16 (it starts with a UTF-16 byte order mark); "
               "save it as UTF-8";
    if (!hasNumberShape(token)) return quotedToken(token) + " is not a number";
    if (integer) return std::string(token) + " is beyond the 16-bit range -32768..32767";
    return std::string(token) + " is beyond the range of a 32-bit float";
}

}  // namespace karvo::model
