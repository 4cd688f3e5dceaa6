// SPDX-License-Identifier: MIT
// CP932 conversion through glibc's iconv: what cannot be decoded becomes U+FFFD, what cannot be
// encoded "?".
#include "japanese/cp932.h"

#include <iconv.h>

#include <cerrno>

namespace karvo::japanese {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Length of the valid UTF-8 sequence at the start of `s`, 0 when it is not one (overlong
// forms, surrogates and code points above U+10FFFF included).
std::size_t utf8SequenceLength(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

// How much input one replacement stands for after iconv stopped at the start of `rest`.
using SkipRule = std::size_t (*)(std::string_view rest);

std::size_t skipUtf8(std::string_view rest) {
    const std::size_t length = utf8SequenceLength(rest);
    return length == 0 ? 1 : length;
}

std::size_t skipByte(std::string_view) { return 1; }

class Converter {
  public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (available()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // False when the C library has no such converter.
    [[nodiscard]] bool available() const {
        // (iconv_t)-1 is how iconv_open reports a missing converter.
        return m_cd != reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
    }

    // `in` converted; what iconv cannot convert becomes `replacement`, standing for the input
    // `skip` gives, and converting goes on after it.
    std::string run(std::string_view in, SkipRule skip, std::string_view replacement) {
        std::string out;
        out.reserve(in.size() * 3 / 2 + 4);
        runInto(in, skip, replacement, true, out);
        return out;
    }

    // The same, appended to `out`; unless `last`, a stop in the last byte of `in` (a character
    // the next bytes may complete) is left unconverted: how many bytes of `in` were.
    std::size_t runInto(std::string_view in, SkipRule skip, std::string_view replacement, bool last,
                        std::string& out) {
        const std::size_t size = in.size();
        while (!in.empty()) {
            char buffer[4096];
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            // iconv's interface takes a non-const input pointer but does not write through it.
            char* inPtr = const_cast<char*>(in.data());
            std::size_t inLeft = in.size();
            const std::size_t result = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            const int error = errno;
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            in.remove_prefix(in.size() - inLeft);
            if (result == static_cast<std::size_t>(-1) && error != E2BIG) {
                // A CP932 character is at most two bytes: one left may be the first of two.
                if (!last && in.size() < 2) break;
                // EILSEQ (invalid or unmappable) or EINVAL (cut off at the end).
                out += replacement;
                in.remove_prefix(skip(in));
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return size - in.size();
    }

  private:
    iconv_t m_cd;
};

}  // namespace

namespace detail {

std::string decodeCp932(std::string_view bytes, const char* code) {
    Converter converter("UTF-8", code);
    if (converter.available()) return converter.run(bytes, skipByte, kReplacementCharacter);
    std::string out;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80)
            out += c;
        else
            out += kReplacementCharacter;
    }
    return out;
}

std::optional<std::string> encodeCp932(std::string_view utf8, const char* code) {
    Converter converter(code, "UTF-8");
    if (!converter.available()) return std::nullopt;
    return converter.run(utf8, skipUtf8, "?");
}

}  // namespace detail

std::string decodeCp932(std::string_view bytes) { return detail::decodeCp932(bytes, "CP932"); }

struct Cp932Decoder::Converter : japanese::Converter {
    Converter() : japanese::Converter("UTF-8", "CP932") {}
};

Cp932Decoder::Cp932Decoder() : m_converter(std::make_unique<Converter>()) {
    if (!m_converter->available()) m_converter.reset();
}

Cp932Decoder::~Cp932Decoder() = default;

void Cp932Decoder::add(std::string_view piece, bool last, std::string& out) {
    if (!m_converter) {
        // Without a converter each byte stands alone, as detail::decodeCp932 takes it.
        for (const char c : piece) {
            if (static_cast<unsigned char>(c) < 0x80)
                out += c;
            else
                out += kReplacementCharacter;
        }
        return;
    }
    std::string joined;
    if (!m_waiting.empty()) {
        joined = m_waiting;
        joined.append(piece);
        piece = joined;
    }
    const std::size_t done =
        m_converter->runInto(piece, skipByte, kReplacementCharacter, last, out);
    m_waiting.assign(piece.substr(done));
}

std::optional<std::string> encodeCp932(std::string_view utf8) {
    return detail::encodeCp932(utf8, "CP932");
}

std::string_view cp932Prefix(std::string_view bytes, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[end]);
        const bool doubleByte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        const std::size_t next = end + (doubleByte ? 2 : 1);
        if (next > maxBytes || next > bytes.size()) break;
        end = next;
    }
    return bytes.substr(0, end);
}

}  // namespace karvo::japanese
