// SPDX-License-Identifier: MIT
// Text in CP932 (Shift-JIS as Windows writes it), the encoding of the data files that are not
// UTF-8 and of the metafile's face names and texts: the one decoder and the one encoder of the
// program, through the C library's iconv.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace karvo::japanese {

/// `bytes` (CP932) in UTF-8; never fails. Each byte that does not start a valid CP932
/// character becomes one U+FFFD and decoding goes on with the next byte, so nothing is lost
/// beyond the bad bytes themselves (a lead byte whose trail byte is not one is a bad byte; the
/// trail byte is then read on its own). Without a CP932 converter in the C library only
/// ASCII can be decoded: each other byte becomes U+FFFD, and the result is still UTF-8.
[[nodiscard]] std::string decodeCp932(std::string_view bytes);

/// decodeCp932 over bytes handed over in pieces: the texts of the pieces joined are
/// decodeCp932 of the pieces joined. A character cut by the end of a piece waits for the next.
class Cp932Decoder {
  public:
    Cp932Decoder();
    ~Cp932Decoder();
    Cp932Decoder(const Cp932Decoder&) = delete;
    Cp932Decoder& operator=(const Cp932Decoder&) = delete;
    /// Appends the text of `piece` to `out`; `last` for the last piece, which ends every
    /// character still waiting.
    void add(std::string_view piece, bool last, std::string& out);
    /// The bytes waiting for the next piece (the start of a character).
    [[nodiscard]] std::size_t waiting() const { return m_waiting.size(); }

  private:
    struct Converter;
    std::unique_ptr<Converter> m_converter;  // null without a CP932 converter
    std::string m_waiting;
};

/// `utf8` in CP932. A character CP932 cannot hold becomes one "?", and so does each byte that
/// is not part of valid UTF-8; the rest of the text survives ("?" rather than U+FFFD, which
/// CP932 has no code for). None when the C library has no CP932 converter.
[[nodiscard]] std::optional<std::string> encodeCp932(std::string_view utf8);

/// The longest start of the CP932 text `bytes` that has at most `maxBytes` bytes and does not
/// cut a double-byte character in two.
[[nodiscard]] std::string_view cp932Prefix(std::string_view bytes, std::size_t maxBytes);

namespace detail {
/// decodeCp932 and encodeCp932 through the iconv code `code` ("CP932" above), so that a test
/// can see what happens on a C library without it.
[[nodiscard]] std::string decodeCp932(std::string_view bytes, const char* code);
[[nodiscard]] std::optional<std::string> encodeCp932(std::string_view utf8, const char* code);
}  // namespace detail

}  // namespace karvo::japanese
