// The comment block of a slot: the lines of its comment data file under the graph, wrapped
// to the graph's width.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "model/format_data.h"
#include "model/source.h"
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

/// Cmt: writes the comment file `comment` under the graph, from FrameBottom down, and
/// raises PageBottom. A file that cannot be read is reported on the screen target (under
/// the slot's format title) and noted by the others; so is a block that ends early, with
/// "データが不正です。…", when a size or a row does not fit the target (a font beyond the
/// device's range, a metafile text of more than 32767 bytes). The page goes on.
void Cmt(int slot, const model::Source& comment, const model::FormatData& f, const GraphGeometry& g,
         const Target& t, PageProgress& progress);

namespace text {
inline constexpr std::string_view kCommentUnreadable =
    "コメントデータファイルを開けません。ファイルを見直して下さい。コメントを描かずに描画を継続しま"
    "す。";
}

// ---------------------------------------------------------------------------------------

namespace detail {
/// Byte offsets of the code point starts of `s`, and s.size() last.
std::vector<std::size_t> codePointStarts(std::string_view s);
}  // namespace detail

template <class Width>
std::vector<std::string> commentRows(std::string_view line, float limit, Width&& width) {
    // A row grows a character at a time until it reaches the limit. Widths never shrink as a
    // row grows, so the shortest prefix that reaches the limit is found by doubling and then
    // halving the prefix: a line of any length costs a few measurements per row.
    std::vector<std::string> rows;
    const auto starts = detail::codePointStarts(line);
    const std::size_t chars = starts.size() - 1;
    const auto isLf = [&](std::size_t k) {
        return line[starts[k]] == '\n' && starts[k + 1] == starts[k] + 1;
    };
    const auto nextLf = [&](std::size_t from) {
        while (from < chars && !isLf(from)) ++from;
        return from;
    };
    std::size_t first = 0;       // first character of the rest of the line
    std::size_t lf = nextLf(0);  // first LF at or after `first`, or `chars`
    const auto prefix = [&](std::size_t n) {
        return line.substr(starts[first], starts[std::min(first + n, chars)] - starts[first]);
    };
    const auto reaches = [&](std::size_t n) {
        return !(static_cast<float>(width(prefix(n))) < limit);
    };
    for (;;) {
        const std::size_t left = chars - first;
        if (lf < first) lf = nextLf(first);
        // The row ends at its first LF or at the end of the line, unless it reaches the limit
        // before: rows of 1 .. last - 1 characters are measured.
        const std::size_t last = std::max<std::size_t>(1, std::min(lf - first + 1, left));
        std::size_t n = last;
        if (last > 1) {
            const std::size_t top = last - 1;
            std::size_t below = 0;  // longest prefix known to stay below the limit
            std::size_t probe = 1;
            bool reached = false;
            for (;;) {
                if (reaches(probe)) {
                    reached = true;
                    break;
                }
                below = probe;
                if (probe == top) break;
                probe = std::min(2 * probe, top);
            }
            if (reached) {
                while (probe - below > 1) {
                    const std::size_t mid = below + (probe - below) / 2;
                    if (reaches(mid))
                        probe = mid;
                    else
                        below = mid;
                }
                n = probe;
            }
        }
        rows.emplace_back(prefix(n));
        if (left < n + 1) break;
        first += n;
    }
    return rows;
}

}  // namespace karvo::render
