// SPDX-License-Identifier: MIT
// The comment block of a slot: the lines of its comment data file under the graph, wrapped
// to the graph's width.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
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
/// raises PageBottom. The file is read as its rows are wrapped, only as far as a row can still
/// show or move what shows, and its rows are drawn once that reading was of one content of
/// the file (model::readSteadily). A file that cannot be read is reported on the screen target
/// (under the slot's format title) and noted by the others; so is a block that ends early, with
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

namespace detail {
/// A line in memory as wrapRows takes it: its code points are CodePointStarts'.
class LineView {
  public:
    explicit LineView(std::string_view line)
        : m_line(line), m_starts(line), m_chars(m_starts.count()) {}
    /// The smaller of `n` and the code points left.
    [[nodiscard]] std::size_t within(std::size_t n) const { return std::min(n, m_chars - m_first); }
    /// The smaller of `n` and the place of the first LF left (n <= within(n)).
    [[nodiscard]] std::size_t lfBefore(std::size_t n) {
        if (m_lf == kUnknown || m_lf < m_first) m_lf = m_starts.nextLf(m_first);
        return std::min(n, m_lf - m_first);
    }
    /// The first `n` code points left, or all of them.
    [[nodiscard]] std::string_view prefix(std::size_t n) {
        const std::size_t from = m_starts[m_first];
        return m_line.substr(from, m_starts[std::min(m_first + n, m_chars)] - from);
    }
    /// The first `n` code points are done with.
    void advance(std::size_t n) {
        m_first += n;
        m_starts.dropBefore(m_first);
    }

  private:
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    std::string_view m_line;
    CodePointStarts m_starts;
    std::size_t m_chars;
    std::size_t m_first = 0;
    std::size_t m_lf = kUnknown;
};

/// A line read as it is wrapped, as wrapRows takes it: `more` appends the line's next text
/// to the string it is given and returns false when the line has no more. Only the code
/// points from the row being wrapped on are held, as far as they were asked for, so a line
/// of any length costs the memory of a few of its rows. Code points are counted as
/// CodePointStarts counts them.
class LineWindow {
  public:
    using More = std::function<bool(std::string&)>;
    explicit LineWindow(More more) : m_more(std::move(more)) {}
    /// The smaller of `n` and the code points left, reading as far as it takes.
    [[nodiscard]] std::size_t within(std::size_t n);
    /// The smaller of `n` and the place of the first LF left (n <= within(n)).
    [[nodiscard]] std::size_t lfBefore(std::size_t n) const { return std::min(n, m_lf); }
    /// The first `n` code points left, or all of them (within(n) first).
    [[nodiscard]] std::string_view prefix(std::size_t n) const;
    /// The first `n` code points are done with (n <= within(n)).
    void advance(std::size_t n);
    /// The line's first `bytes` bytes from where it is, or all that is left of it.
    [[nodiscard]] std::string_view head(std::size_t bytes);
    /// Reads the rest of the line and lets it go.
    void skipRest();
    /// The bytes of the line passed over so far (advance, skipRest).
    [[nodiscard]] std::uint64_t passed() const { return m_passed + m_from; }

  private:
    bool fetch();
    More m_more;
    std::string m_text;               // the line from some point before the row on
    std::size_t m_from = 0;           // the row's first byte in m_text
    std::vector<std::size_t> m_ends;  // where the code points from the row on end in m_text
    std::size_t m_lf = static_cast<std::size_t>(-1);  // the first LF among them, or none
    std::uint64_t m_passed = 0;                       // bytes of the line let go before m_text
    bool m_ended = false;
    bool m_started = false;
};

/// The rows of forEachCommentRow, of the line `rest` (a LineView or a LineWindow).
template <class Rest, class Width, class Row>
void wrapRows(Rest& rest, float limit, Width&& width, Row&& row) {
    std::size_t guess = 1;  // length of the last row that the limit ended
    const auto reaches = [&](std::size_t n) {
        return !(static_cast<float>(width(rest.prefix(n))) < limit);
    };
    for (;;) {
        // The row ends at its first LF or at the end of the line (its character `last`),
        // unless it reaches the limit before: rows of 1 .. last - 1 characters are measured.
        // The shortest that reaches it lies above `below` (known to stay below the limit) and
        // at or under `reached` (known to reach it, or `last` when none of them does). last - 1
        // is found only as far as the probes ask: top(x) is the smaller of x and it.
        std::size_t n = 1;
        if (rest.within(2) == 2 && rest.lfBefore(1) == 1) {
            const auto top = [&](std::size_t x) { return rest.lfBefore(rest.within(x + 1) - 1); };
            std::size_t below = 0;
            std::size_t reached = 0;
            bool found = false;
            std::size_t probe = top(guess);
            std::size_t step = 1;
            if (reaches(probe)) {
                reached = probe;
                found = true;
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
                while (top(below + 1) > below) {
                    probe = top(below + step);
                    if (reaches(probe)) {
                        reached = probe;
                        found = true;
                        break;
                    }
                    below = probe;
                    step *= 2;
                }
                if (!found) reached = below + 1;  // last
            }
            while (reached - below > 1) {
                const std::size_t mid = below + (reached - below) / 2;
                if (reaches(mid))
                    reached = mid;
                else
                    below = mid;
            }
            if (found) guess = reached;
            n = reached;
        }
        if (!wantsMore(row, rest.prefix(n))) return;
        if (rest.within(n + 1) < n + 1) break;
        rest.advance(n);
    }
}
}  // namespace detail

template <class Width, class Row>
void forEachCommentRow(std::string_view line, float limit, Width&& width, Row&& row) {
    detail::LineView rest(line);
    detail::wrapRows(rest, limit, width, row);
}

template <class Width>
std::vector<std::string> commentRows(std::string_view line, float limit, Width&& width) {
    std::vector<std::string> rows;
    forEachCommentRow(line, limit, width, [&](std::string_view r) { rows.emplace_back(r); });
    return rows;
}

}  // namespace karvo::render
