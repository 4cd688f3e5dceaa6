// SPDX-License-Identifier: MIT
// The comment block of a slot: the lines of its comment data file under the graph, wrapped
// to the graph's width.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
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

/// Calls `line` with each line of `text` as commentLines splits it, without copying; a
/// `line` that returns bool ends the lines with false.
template <class Line>
void forEachCommentLine(std::string_view text, Line&& line);

/// Splits one line into rows: each row is the shortest prefix whose width (by `width`, in
/// page millimetres) reaches `limit`, or the rest of the line, or ends right after a LF.
/// Characters are counted as code points.
template <class Width>
std::vector<std::string> commentRows(std::string_view line, float limit, Width&& width);

/// The rows of commentRows, each handed to `row` as a view into `line` as soon as it is known.
/// Widths never shrink as a row grows, so a row is found from the length of the row before:
/// rows of the same length cost two measurements each, any row a few, and a line of any
/// length costs time in proportion to its length. A `row` that returns bool ends the rows
/// with false.
template <class Width, class Row>
void forEachCommentRow(std::string_view line, float limit, Width&& width, Row&& row);

/// Cmt: writes the comment file `comment` under the graph, from FrameBottom down, and
/// raises PageBottom. A file that cannot be read is reported on the screen target (under
/// the slot's format title) and noted by the others; so is a block that ends early, with
/// "データが不正です。…", when a size or a row does not fit the target (a font beyond the
/// device's range, a metafile text of more than 32767 bytes). The page goes on.
void Cmt(int slot, const model::Source& comment, const model::FormatData& f, const GraphGeometry& g,
         const Target& t, PageProgress& progress);

// ---------------------------------------------------------------------------------------

namespace detail {
/// Byte offsets of the code point starts of `s`, and s.size() last.
std::vector<std::size_t> codePointStarts(std::string_view s);

/// The code points of `s` (its bytes that are not UTF-8 continuation bytes).
std::size_t countCodePoints(std::string_view s);

/// The offsets of codePointStarts, each found when it is first asked for; those before a
/// code point no longer wanted are let go, so a line of any length holds only the starts of
/// the rows it is wrapping.
class CodePointStarts {
  public:
    explicit CodePointStarts(std::string_view s);
    /// The code points of the text; the start asked for with it is s.size().
    [[nodiscard]] std::size_t count() const { return m_count; }
    /// The byte offset of code point `k` (k <= count(), and not before the last dropBefore).
    [[nodiscard]] std::size_t operator[](std::size_t k);
    /// Lets the starts before code point `k` go.
    void dropBefore(std::size_t k);
    /// The first code point at or after `from` that is a LF (a '\n' byte not followed by a
    /// continuation byte), or count().
    [[nodiscard]] std::size_t nextLf(std::size_t from);

  private:
    std::string_view m_s;
    std::size_t m_count;
    std::size_t m_base = 0;             // the code point of m_starts.front()
    std::vector<std::size_t> m_starts;  // the starts from m_base on, as far as found
};
}  // namespace detail

namespace detail {
// Calls `f` with `piece`; a callback that returns bool says with false that no more is wanted.
template <class F>
bool wantsMore(F& f, std::string_view piece) {
    if constexpr (std::is_same_v<std::invoke_result_t<F&, std::string_view>, bool>)
        return f(piece);
    else {
        f(piece);
        return true;
    }
}
}  // namespace detail

template <class Line>
void forEachCommentLine(std::string_view text, Line&& line) {
    // The CRs are found by find (memchr), which runs over a long line many times faster than
    // a loop over its bytes.
    std::size_t start = 0;
    for (std::size_t i = text.find('\r'); i != std::string_view::npos; i = text.find('\r', i)) {
        if (!detail::wantsMore(line, text.substr(start, i - start))) return;
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = ++i;
    }
    if (start < text.size()) line(text.substr(start));
}

template <class Width, class Row>
void forEachCommentRow(std::string_view line, float limit, Width&& width, Row&& row) {
    detail::CodePointStarts starts(line);
    const std::size_t chars = starts.count();
    const auto nextLf = [&](std::size_t from) { return starts.nextLf(from); };
    std::size_t first = 0;       // first character of the rest of the line
    std::size_t lf = nextLf(0);  // first LF at or after `first`, or `chars`
    std::size_t guess = 1;       // length of the last row that the limit ended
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
        // before: rows of 1 .. last - 1 characters are measured. The shortest that reaches
        // it lies above `below` (known to stay below the limit) and at or under `reached`
        // (known to reach it, or `last` when none of them does).
        const std::size_t last = std::max<std::size_t>(1, std::min(lf - first + 1, left));
        std::size_t below = 0;
        std::size_t reached = last;
        if (last > 1) {
            const std::size_t top = last - 1;
            std::size_t probe = std::min(guess, top);
            std::size_t step = 1;
            if (reaches(probe)) {
                reached = probe;
                while (reached > below + 1) {
                    probe = reached > step ? reached - step : 0;
                    if (probe <= below) break;
                    if (!reaches(probe)) {
                        below = probe;
                        break;
                    }
                    reached = probe;
                    step *= 2;
                }
            } else {
                below = probe;
                while (below < top) {
                    probe = std::min(below + step, top);
                    if (reaches(probe)) {
                        reached = probe;
                        break;
                    }
                    below = probe;
                    step *= 2;
                }
            }
            while (reached - below > 1) {
                const std::size_t mid = below + (reached - below) / 2;
                if (reaches(mid))
                    reached = mid;
                else
                    below = mid;
            }
            if (reached < last) guess = reached;
        }
        const std::size_t n = reached;
        if (!detail::wantsMore(row, prefix(n))) return;
        if (left < n + 1) break;
        first += n;
        starts.dropBefore(first);
    }
}

template <class Width>
std::vector<std::string> commentRows(std::string_view line, float limit, Width&& width) {
    std::vector<std::string> rows;
    forEachCommentRow(line, limit, width, [&](std::string_view r) { rows.emplace_back(r); });
    return rows;
}

}  // namespace karvo::render
