// The list reading rules of the data files.
#include "model/list_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace karvo::model {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the shape [+-]? (d+ (. d*)? | . d+) ([eE] [+-]? d+)? over the whole token.
bool hasNumberShape(std::string_view t) {
    std::size_t i = 0;
    const std::size_t n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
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

}  // namespace

std::optional<double> parseNumber(std::string_view token) {
    if (!hasNumberShape(token)) return std::nullopt;
    if (token.front() == '+') token.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is a number that fits no field.
        const auto* e = std::find_if(token.begin(), token.end(), [](char c) { return c == 'e' || c == 'E'; });
        if (e != token.end() && e + 1 != token.end() && e[1] == '-') return 0.0;
        return std::nullopt;
    }
    if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
    return value;
}

std::optional<float> parseSingle(std::string_view token) {
    const auto d = parseNumber(token);
    if (!d) return std::nullopt;
    const float f = static_cast<float>(*d);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

std::optional<std::int16_t> parseInteger(std::string_view token) {
    const auto d = parseNumber(token);
    if (!d) return std::nullopt;
    const double r = std::nearbyint(*d);
    if (!(r >= -32768.0 && r <= 32767.0)) return std::nullopt;
    return static_cast<std::int16_t>(r);
}

void ValueCursor::skipSeparators() {
    std::size_t i = 0;
    while (i < m_rest.size() && isSeparator(m_rest[i])) ++i;
    m_rest.remove_prefix(i);
}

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
        const std::size_t close = m_rest.find('"', 1);
        std::string text(m_rest.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                          : close - 1));
        m_rest = close == std::string_view::npos ? std::string_view() : m_rest.substr(close + 1);
        return text;
    }
    const std::size_t comma = m_rest.find(',');
    std::string text(m_rest.substr(0, comma));
    m_rest = comma == std::string_view::npos ? std::string_view() : m_rest.substr(comma);
    return text;
}

}  // namespace karvo::model
