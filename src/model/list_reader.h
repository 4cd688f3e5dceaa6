// SPDX-License-Identifier: MIT
// The list reading rules of the data files: values separated by commas or blanks, quoted
// or unquoted text, and the conversion of a value to the field's type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace karvo::model {

/// True for the characters that separate values on a value line: comma, blank and tab.
[[nodiscard]] constexpr bool isSeparator(char c) { return c == ',' || c == ' ' || c == '\t'; }

/// A number as the data files write it: an optional sign, digits with an optional decimal
/// point, an optional exponent (1.5, -3, .25, 2e-3). Anything else, including "nan" and
/// "inf", is not a number. Returns the value in double precision.
[[nodiscard]] std::optional<double> parseNumber(std::string_view token);

/// A 32-bit float field: the number rounded to single precision; a value beyond the
/// single-precision range does not fit and gives nothing.
[[nodiscard]] std::optional<float> parseSingle(std::string_view token);

/// A 16-bit integer field. A fractional number is rounded to the nearest integer with halves
/// to even (1.5 and 2.5 both give 2, -0.5 gives 0), as the files' original platform reads an
/// integer; a result outside -32768..32767 does not fit and gives nothing.
[[nodiscard]] std::optional<std::int16_t> parseInteger(std::string_view token);

/// `token` in double quotes for a message's detail, at most 40 characters of it: bytes that
/// are not printable UTF-8 are written as \xNN.
[[nodiscard]] std::string quotedToken(std::string_view token);

/// Why `token` cannot be read as a field (`integer`: a 16-bit integer field, else a 32-bit
/// float), in English for a message's detail: "the line ends before it" (an empty token), "\"x\" is
/// not a number", "40000 is beyond the 16-bit range -32768..32767", "1e40 is beyond the range of a
/// 32-bit float".
[[nodiscard]] std::string whyNotAValue(std::string_view token, bool integer);

/// Walks the values of one value line. Separators between two values are any run of
/// commas and blanks; a line end ends the last value.
class ValueCursor {
  public:
    explicit ValueCursor(std::string_view line) : m_rest(line) {}

    /// The next number token (up to the next separator); empty when the line has no more.
    [[nodiscard]] std::string_view nextToken();

    /// The next text value: either enclosed in double quotes (removed; it may hold commas)
    /// or running to the next comma or to the end of the line, blanks included.
    [[nodiscard]] std::optional<std::string> nextText();

  private:
    void skipSeparators();
    std::string_view m_rest;
};

}  // namespace karvo::model
