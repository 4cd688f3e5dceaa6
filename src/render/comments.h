// The comment block of a slot: the lines of its comment data file under the graph, wrapped
// to the graph's width.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/format_data.h"
#include "render/geometry.h"
#include "render/page_progress.h"
#include "render/target.h"

namespace karvo::render {

/// The lines of a comment file's text (UTF-8): CR or CR LF end a line; a lone LF stays in
/// its line and ends a row after itself.
[[nodiscard]] std::vector<std::string> commentLines(std::string_view text);

/// Splits one line into rows: each row is the shortest prefix whose width (by `width`, in
/// page millimetres) reaches `limit`, or the rest of the line, or ends right after a LF.
/// Characters are counted as code points.
template <class Width>
std::vector<std::string> commentRows(std::string_view line, float limit, Width&& width);

/// Cmt: writes the comment file at `path` under the graph, from FrameBottom down, and
/// raises PageBottom. A file that cannot be read is reported on the screen target (under
/// the slot's format title) and noted by the others; the page goes on.
void Cmt(int slot, const std::string& path, const model::FormatData& f, const GraphGeometry& g,
         const Target& t, PageProgress& progress);

namespace text {
inline constexpr std::string_view kCommentUnreadable =
    "コメントデータファイルを開けません。ファイルを見直して下さい。コメントを描かずに描画を継続します。";
}

// ---------------------------------------------------------------------------------------

namespace detail {
/// Byte offsets of the code point starts of `s`, and s.size() last.
std::vector<std::size_t> codePointStarts(std::string_view s);
}

template <class Width>
std::vector<std::string> commentRows(std::string_view line, float limit, Width&& width) {
    std::vector<std::string> rows;
    std::string_view rest = line;
    for (;;) {
        const auto starts = detail::codePointStarts(rest);
        const std::size_t chars = starts.size() - 1;
        std::size_t n = 1;
        auto prefix = [&](std::size_t k) { return rest.substr(0, starts[std::min(k, chars)]); };
        std::string_view s = prefix(n);
        if (s != "\n") {
            while (static_cast<float>(width(s)) < limit && s.size() != rest.size()) {
                s = prefix(++n);
                if (s.back() == '\n') break;
            }
        }
        rows.emplace_back(s);
        if (chars < n + 1) break;
        rest = rest.substr(starts[n]);
    }
    return rows;
}

}  // namespace karvo::render
