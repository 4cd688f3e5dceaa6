// SPDX-License-Identifier: MIT
// Fuzz target of the comment file's text: decoding, the line rule and the wrap rule. The
// first two bytes choose the wrap limit and the characters' widths; the rows must be those
// of the wrap rule taken a character at a time, and must give back the line. The text read a
// block at a time, and a line read in pieces, must give the same text and rows.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "model/text_file.h"
#include "model/text_stream.h"
#include "render/comments.h"

namespace {

using karvo::fuzz::require;

std::vector<std::size_t> starts(std::string_view s) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0u) != 0x80u) out.push_back(i);
    out.push_back(s.size());
    return out;
}

// The wrap rule as the program states it: grow the row by one character while it is
// narrower than the limit, stop after a LF.
template <class Width>
std::vector<std::string> rowsByRule(std::string_view line, float limit, Width&& width) {
    std::vector<std::string> rows;
    std::string_view rest = line;
    for (;;) {
        const auto st = starts(rest);
        const std::size_t chars = st.size() - 1;
        std::size_t n = 1;
        auto prefix = [&](std::size_t k) { return rest.substr(0, st[std::min(k, chars)]); };
        std::string_view s = prefix(n);
        if (s != "\n") {
            while (static_cast<float>(width(s)) < limit && s.size() != rest.size()) {
                s = prefix(++n);
                if (s.back() == '\n') break;
            }
        }
        rows.emplace_back(s);
        if (chars < n + 1) break;
        rest = rest.substr(st[n]);
    }
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // Limits from -1 to 30 mm in halves; character widths of 0 to 1.5 mm, chosen per code point.
    const float limit = static_cast<float>(static_cast<int>(data[0] % 64) - 2) * 0.5f;
    const unsigned spread = data[1] | 1u;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    const auto width = [&](std::string_view s) {
        double w = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if ((c & 0xC0u) != 0x80u) w += static_cast<double>((c * spread) % 4) * 0.5;
        }
        return w;
    };

    const std::string text = karvo::model::decodeText(bytes);
    require(karvo::model::isValidUtf8(text), "decoded text is UTF-8");
    const std::size_t piece = 1 + data[1] % 7;
    {
        const auto source = karvo::model::Source::bytes(std::string(bytes));
        karvo::model::TextStream stream(source, piece);
        std::string streamed, block;
        while (stream.next(block)) streamed += block;
        require(streamed == text, "the text read a block at a time is the text");
    }
    for (const std::string& line : karvo::model::splitLines(text))
        require(line.find_first_of("\r\n") == std::string::npos, "split lines hold no line end");

    const auto lines = karvo::render::commentLines(text);
    std::size_t kept = 0;
    for (const std::string& line : lines) {
        require(line.find('\r') == std::string::npos, "comment lines hold no CR");
        kept += line.size();
        const auto rows = karvo::render::commentRows(line, limit, width);
        require(rows == rowsByRule(line, limit, width), "rows follow the wrap rule");
        std::size_t at = 0;
        karvo::render::detail::LineWindow window([&](std::string& to) {
            if (at == line.size()) return false;
            const std::size_t n = std::min(piece, line.size() - at);
            to.append(line, at, n);
            at += n;
            return true;
        });
        std::vector<std::string> windowRows;
        karvo::render::detail::wrapRows(
            window, limit, width, [&](std::string_view row) { windowRows.emplace_back(row); });
        require(windowRows == rows, "a line read in pieces wraps as the line in memory");
        std::string joined;
        for (const std::string& row : rows) joined += row;
        require(joined == line, "the rows give back the line");
    }
    std::size_t ends = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\r') ends += i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    require(kept + ends == text.size(), "only line ends are dropped");
    return 0;
}
