// Text in CP932 (Shift-JIS as Windows writes it), the encoding of the metafile's face names
// and text records, converted to and from the program's UTF-8 through iconv.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace karvo::surface {

/// `utf8` in CP932. A character CP932 cannot hold becomes one "?", and so does each byte that
/// is not part of valid UTF-8; the rest of the text survives. Throws SurfaceError when
/// the C library has no CP932 converter.
[[nodiscard]] std::string toCp932(std::string_view utf8);

/// `bytes` (CP932) in UTF-8. Each byte that does not start a valid CP932 character becomes
/// one "?". Throws SurfaceError when the C library has no CP932 converter.
[[nodiscard]] std::string fromCp932(std::string_view bytes);

/// The longest start of the CP932 text `bytes` that has at most `maxBytes` bytes and does not
/// cut a double-byte character in two.
[[nodiscard]] std::string_view cp932Prefix(std::string_view bytes, std::size_t maxBytes);

}  // namespace karvo::surface
