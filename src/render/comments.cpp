// SPDX-License-Identifier: MIT
// The comment block of a slot.
#include "render/comments.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <unordered_map>

#include "model/file_stamp.h"
#include "model/messages.h"
#include "model/text_file.h"
#include "model/text_stream.h"
#include "render/arithmetic.h"
#include "render/draw_fault.h"
#include "render/page_run.h"
#include "render/text_fonts.h"

namespace karvo::render {

std::vector<std::size_t> detail::codePointStarts(std::string_view s) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0u) != 0x80u) starts.push_back(i);
    starts.push_back(s.size());
    return starts;
}

namespace {
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }
}  // namespace

std::size_t detail::countCodePoints(std::string_view s) {
    // Eight bytes at a time: a byte continues a character when its top bits are 10. A line of
    // a file's length is counted once, before its first row, so this runs over all of it.
    std::size_t continuations = 0;
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= s.size(); i += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, s.data() + i, sizeof word);
        const std::uint64_t marks = (word >> 7) & ~(word >> 6) & 0x0101010101010101u;
        continuations += static_cast<std::size_t>(std::popcount(marks));
    }
    for (; i < s.size(); ++i) continuations += isContinuation(s[i]) ? 1 : 0;
    return s.size() - continuations;
}

detail::CodePointStarts::CodePointStarts(std::string_view s) : m_s(s), m_count(countCodePoints(s)) {
    std::size_t at = 0;
    while (at < s.size() && isContinuation(s[at])) ++at;
    m_starts.push_back(at);
}

std::size_t detail::CodePointStarts::operator[](std::size_t k) {
    while (m_base + m_starts.size() <= k) {
        std::size_t at = m_starts.back() + 1;
        while (at < m_s.size() && isContinuation(m_s[at])) ++at;
        m_starts.push_back(std::min(at, m_s.size()));
    }
    return m_starts[k - m_base];
}

void detail::CodePointStarts::dropBefore(std::size_t k) {
    // Dropped in large steps: a row's starts are found once and let go once.
    if (k <= m_base || k - m_base < 4096 || k - m_base < m_starts.size() / 2) return;
    static_cast<void>((*this)[k]);  // kept: the starts from k on
    m_starts.erase(m_starts.begin(), m_starts.begin() + static_cast<std::ptrdiff_t>(k - m_base));
    m_base = k;
}

std::size_t detail::CodePointStarts::nextLf(std::size_t from) {
    if (from >= m_count) return m_count;
    std::size_t k = from;
    std::size_t at = (*this)[from];
    std::size_t searchFrom = at;
    for (;;) {
        const std::size_t lf = m_s.find('\n', searchFrom);
        if (lf == std::string_view::npos) return m_count;
        k += countCodePoints(m_s.substr(at, lf - at));
        if (lf + 1 == m_s.size() || !isContinuation(m_s[lf + 1])) return k;
        at = lf;
        searchFrom = lf + 1;
    }
}

std::vector<std::string> commentLines(std::string_view text) {
    std::vector<std::string> lines;
    forEachCommentLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

// The line window ---------------------------------------------------------------------

bool detail::LineWindow::fetch() {
    if (m_ended) return false;
    // The text before the row goes once it is most of what is held.
    if (m_from > 0 && m_from >= m_text.size() / 2) {
        m_text.erase(0, m_from);
        for (std::size_t& end : m_ends) end -= m_from;
        m_passed += m_from;
        m_from = 0;
    }
    if (m_more(m_text)) return true;
    m_ended = true;
    return false;
}

std::size_t detail::LineWindow::within(std::size_t n) {
    if (!m_started) {
        // Bytes that continue a character before the line's first start belong to no row.
        m_started = true;
        for (;;) {
            while (m_from < m_text.size() && isContinuation(m_text[m_from])) ++m_from;
            if (m_from < m_text.size() || !fetch()) break;
        }
    }
    while (m_ends.size() < n) {
        const std::size_t start = m_ends.empty() ? m_from : m_ends.back();
        if (start >= m_text.size()) {
            if (!fetch()) break;
            continue;
        }
        std::size_t end = start + 1;
        while (end < m_text.size() && isContinuation(m_text[end])) ++end;
        // The character may go on in the line's next text.
        if (end == m_text.size() && fetch()) continue;
        if (m_lf == static_cast<std::size_t>(-1) && end == start + 1 && m_text[start] == '\n')
            m_lf = m_ends.size();
        m_ends.push_back(end);
    }
    return std::min(n, m_ends.size());
}

std::string_view detail::LineWindow::prefix(std::size_t n) const {
    const std::size_t k = std::min(n, m_ends.size());
    const std::size_t end = k > 0 ? m_ends[k - 1] : m_from;
    return std::string_view(m_text).substr(m_from, end - m_from);
}

void detail::LineWindow::advance(std::size_t n) {
    if (n == 0) return;
    m_from = m_ends[n - 1];
    m_ends.erase(m_ends.begin(), m_ends.begin() + static_cast<std::ptrdiff_t>(n));
    if (m_lf == static_cast<std::size_t>(-1)) return;
    if (m_lf >= n) {
        m_lf -= n;
        return;
    }
    m_lf = static_cast<std::size_t>(-1);
    for (std::size_t k = 0; k < m_ends.size(); ++k) {
        const std::size_t start = k > 0 ? m_ends[k - 1] : m_from;
        if (m_ends[k] == start + 1 && m_text[start] == '\n') {
            m_lf = k;
            break;
        }
    }
}

std::string_view detail::LineWindow::head(std::size_t bytes) {
    while (m_text.size() - m_from < bytes && fetch()) {
    }
    return std::string_view(m_text).substr(m_from, std::min(bytes, m_text.size() - m_from));
}

void detail::LineWindow::skipRest() {
    m_passed += m_text.size();
    m_text.clear();
    m_from = 0;
    m_ends.clear();
    m_lf = static_cast<std::size_t>(-1);
    while (!m_ended && m_more(m_text)) {
        m_passed += m_text.size();
        m_text.clear();
    }
    m_ended = true;
}

namespace {

// The text of a comment file line by line as it is read: CR or CR LF ends a line, as
// forEachCommentLine splits a text, and a line starts only where a byte follows.
class CommentText {
  public:
    explicit CommentText(model::TextStream& stream) : m_stream(stream) {}

    // Starts the next line (the one before read to its end): false at the end of the text.
    bool nextLine() {
        if (m_at == m_block.size() && !refill()) return false;
        m_lineStart = m_blockStart + m_at;
        m_inLine = true;
        return true;
    }
    // Where the line started, in bytes of the text.
    [[nodiscard]] std::uint64_t lineStart() const { return m_lineStart; }
    // LineWindow's `more` for the line.
    bool more(std::string& to) {
        if (!m_inLine) return false;
        if (m_at == m_block.size() && !refill()) {
            m_inLine = false;
            return false;
        }
        const std::size_t cr = m_block.find('\r', m_at);
        if (cr == std::string::npos) {
            to.append(m_block, m_at);
            m_at = m_block.size();
            return true;
        }
        const bool some = cr > m_at;
        to.append(m_block, m_at, cr - m_at);
        m_at = cr + 1;
        m_inLine = false;
        // The LF of a CR LF ends the line too, also at the start of the next block.
        if (m_at < m_block.size()) {
            if (m_block[m_at] == '\n') ++m_at;
        } else {
            m_afterCr = true;
        }
        return some;
    }

  private:
    bool refill() {
        for (;;) {
            m_blockStart += m_block.size();
            m_at = 0;
            if (!m_stream.next(m_block)) return false;
            if (m_afterCr) {
                m_afterCr = false;
                if (m_block.front() == '\n') m_at = 1;
            }
            if (m_at < m_block.size()) return true;
        }
    }

    model::TextStream& m_stream;
    std::string m_block;
    std::size_t m_at = 0;
    std::uint64_t m_blockStart = 0;
    std::uint64_t m_lineStart = 0;
    bool m_inLine = false;
    bool m_afterCr = false;
};

// Tells the screen's user, or notes on the other targets, why the comment block is missing
// or ends early.
void report(int slot, const Target& t, std::string_view why, const model::Source& comment,
            const std::string& detail) {
    if (!t.messages) return;
    const model::Message m{model::formatTitle(slot), std::string(why),
                           model::fileOfSlot(slot, "comment", comment.name()) + ": " + detail};
    if (t.rules.reports)
        t.messages->showAbout(m, comment.path());
    else
        t.messages->commentsSkipped(slot, m);
}

// The comment block as laid out from one reading of its file: the rows to draw with their
// fonts, and the page-bottom mark. The file is read while the rows are found; they are drawn
// only when the reading was of one content of the file.
struct BlockLayout {
    struct Font {
        surface::FontSpec spec;
        float markBefore = 0;  // the mark when the font is selected
    };
    struct Row {
        surface::DevPoint at;
        std::string text;
        std::size_t font = 0;
        float markBefore = 0;  // the mark before the row
    };
    std::vector<Font> fonts;
    std::vector<Row> rows;
    float pageBottom = 0;
    bool complete = true;  // false: a row or a size the target cannot hold ended the block
    std::optional<model::TextReadError> unreadable;
};

void layOut(CommentText& text, model::TextStream& stream, const model::FormatData& f,
            const GraphGeometry& g, const Target& t, const PageProgress& progress,
            BlockLayout& out);

BlockLayout layOut(const model::Source& comment, const model::FormatData& f, const GraphGeometry& g,
                   const Target& t, const PageProgress& progress) {
    BlockLayout out;
    out.pageBottom = progress.PageBottom;
    model::TextStream stream(comment);
    CommentText text(stream);
    try {
        stream.open();
        out.complete = drawnToTheEnd([&] { layOut(text, stream, f, g, t, progress, out); });
    } catch (const model::TextReadError& e) {
        out.unreadable = e;
    } catch (const std::bad_alloc&) {
        // A row longer than the memory left is held as a file that large was: it cannot be
        // read. Nothing of it is drawn.
        out = BlockLayout{};
        out.pageBottom = progress.PageBottom;
        out.unreadable = model::TextReadError{model::FileError::Unreadable, 0};
    }
    return out;
}

// Draws the rows laid out, in their fonts, as the target's rule selects them; the mark
// follows the rows drawn.
void drawRows(const BlockLayout& block, CommentFont rule, const Target& t, PageProgress& progress) {
    switch (rule) {
        case CommentFont::PerFile: {
            if (block.fonts.empty()) return;
            const surface::ScopedFont font(t.page, block.fonts.front().spec);
            for (const BlockLayout::Row& row : block.rows) {
                progress.PageBottom = row.markBefore;
                t.page.drawText(row.at, row.text);
            }
            break;
        }
        case CommentFont::PerLine: {
            std::optional<surface::ScopedFont> font;
            std::size_t selected = static_cast<std::size_t>(-1);
            for (const BlockLayout::Row& row : block.rows) {
                if (row.font != selected) {
                    font.reset();
                    progress.PageBottom = block.fonts[row.font].markBefore;
                    font.emplace(t.page, block.fonts[row.font].spec);
                    selected = row.font;
                }
                progress.PageBottom = row.markBefore;
                t.page.drawText(row.at, row.text);
            }
            break;
        }
        case CommentFont::PerRow:
            for (const BlockLayout::Row& row : block.rows) {
                progress.PageBottom = row.markBefore;
                const surface::ScopedFont font(t.page, block.fonts[row.font].spec);
                t.page.drawText(row.at, row.text);
            }
            break;
    }
    progress.PageBottom = block.pageBottom;
}

}  // namespace

void Cmt(int slot, const model::Source& comment, const model::FormatData& f, const GraphGeometry& g,
         const Target& t, PageProgress& progress) {
    // The file is read only as far as its rows can still show, or move what shows; the
    // layout is drawn once the file stayed the same while it was read.
    auto steady = model::readSteadily(comment, [&] { return layOut(comment, f, g, t, progress); });
    if (!steady) {
        report(slot, t, model::text::kCommentChanged, comment,
               "the file changed while it was read, twice");
        return;
    }
    const BlockLayout& block = *steady;
    if (block.unreadable) {
        report(slot, t, model::text::kCommentUnreadable, comment,
               "cannot be read: " +
                   model::fileErrorReason(block.unreadable->error, block.unreadable->systemError));
        return;
    }
    // A size or a row that the target cannot hold ends the block; the rows written stay.
    const bool written = drawnToTheEnd([&] { drawRows(block, t.rules.commentFont, t, progress); });
    if (!written || !block.complete)
        report(slot, t, model::text::kBadData, comment,
               "the comment block ends early: a row or the character size CmtSize does not fit "
               "what this target can draw");
}

namespace {

// A line of at most one character is one row, whatever it measures.
bool needsNoMeasuring(std::string_view line) {
    return line.empty() || detail::codePointStarts(line.substr(0, 8)).size() <= 2;
}

// Widths measured in one font, kept by text: the rows of a line that repeats itself measure
// the same starts again and again. A measurement depends only on the font and the text.
class WidthCache {
  public:
    template <class Measure>
    double operator()(std::string_view text, Measure&& measure) {
        const auto found = m_widths.find(text);
        if (found != m_widths.end()) return found->second;
        const double w = measure(text);
        if (m_widths.size() >= kEntries) m_widths.clear();
        m_widths.emplace(std::string(text), w);
        return w;
    }

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    static constexpr std::size_t kEntries = 4096;
    std::unordered_map<std::string, double, Hash, std::equal_to<>> m_widths;
};

// A font selected on first use and restored at the end of its scope.
class LazyFont {
  public:
    LazyFont(surface::DrawSurface& s, std::string_view face, double w)
        : m_s(s), m_face(face), m_w(w) {}
    ~LazyFont() {
        if (m_selected) m_s.restoreFont();
    }
    LazyFont(const LazyFont&) = delete;
    LazyFont& operator=(const LazyFont&) = delete;
    void use() {
        if (m_selected) return;
        m_s.selectFont(makeFont(m_face, m_w, 0));
        m_selected = true;
    }

  private:
    surface::DrawSurface& m_s;
    std::string_view m_face;
    double m_w;
    bool m_selected = false;
};

void layOut(CommentText& text, model::TextStream& stream, const model::FormatData& f,
            const GraphGeometry& g, const Target& t, const PageProgress& progress,
            BlockLayout& out) {
    const float s = f.CmtSize;
    // The screen's device units are screen pixels: its factor is 1.
    const float w = 2.0f * s * t.factors.devPerScrPxX;
    const auto lh = static_cast<float>(1.5 * w / t.factors.devPerMmY);
    const float wrap =
        static_cast<float>(f.Lx * std::cos(static_cast<double>(f.FXD * kDegToRad)) +
                           f.Ly * std::cos(static_cast<double>(f.FYD * kDegToRad)) + 100.0);
    const float x0 = g.OrgX - 10.0f;
    float y = progress.FrameBottom + 3.0f * lh;
    float& mark = out.pageBottom;
    const std::string& face = f.CommentFace;
    const auto deviceX = devRound(x0 * t.factors.devPerMmX);

    // Rows that lie wholly outside what the page can show are not drawn, and need no font of
    // their own: they only move the rows below them and the page-bottom mark, and cost their
    // wrapping only. A row's cell is round(1.5·w) device units high, its ink not much more;
    // a margin of two cells beyond each edge keeps every row that could show a pixel. The
    // first row is always drawn, so a font the target cannot make stops the block where it
    // always did; fonts of moderate widths (all fonts of the block alike) never stop it.
    const surface::DevRect reach = t.page.reach();
    const double cell = std::abs(1.5 * static_cast<double>(w));
    const double margin = 2.0 * cell + 2.0;
    const bool skipping = std::isfinite(w) && std::abs(w) < 1e6f;
    const bool rightOfPage =
        static_cast<double>(deviceX) > static_cast<double>(reach.right) + margin;
    bool first = true;
    const auto shows = [&](std::int32_t top) {
        if (!skipping || first) return true;
        return !rightOfPage && top <= static_cast<double>(reach.bottom) + margin &&
               top + cell >= static_cast<double>(reach.top) - margin;
    };
    // The mark follows each row, so it covers the rows written when a later row cannot be.
    const auto advance = [&] {
        first = false;
        y = y + lh;
        if (y > mark) mark = y;
    };
    // When no later row of slots is placed below the mark, the rows below what the page shows
    // and past the page's end change nothing that shows: the mark says only that the page runs
    // over, which it already does. There the block stops, and the rest of the file is not
    // read; a row whose place would leave the device's 32-bit range still ends the block, so
    // it stops only when even one row for each byte of text left (no row takes less) would
    // stay inside that range. The bytes left are bounded by the file's size, and counted only
    // when those bounds do not tell.
    bool mayStop = skipping && !progress.laterRowsFollow && lh > 0.0f && t.factors.devPerMmY > 0;
    const auto placesStayInRange = [&](std::uint64_t rowsLeft) {
        float last = y;
        for (std::uint64_t k = 0; k < rowsLeft; ++k) {
            const float next = last + lh;
            if (next == last) break;
            last = next;
        }
        return std::abs(static_cast<double>(last * t.factors.devPerMmY)) < 2147483647.0 - 1.0;
    };
    bool stopped = false;
    // After a row at device row `top`, not drawn, that ends at byte `end` of the text: tells
    // whether the block goes on.
    const auto goesOn = [&](std::int32_t top, std::uint64_t end) {
        if (!mayStop || top <= static_cast<double>(reach.bottom) + margin || !(mark > kPageLimit))
            return true;
        const auto rowsAfter = [&](std::uint64_t size) {
            const std::uint64_t rest = size > end ? size - end : 0;
            return rest == std::numeric_limits<std::uint64_t>::max() ? rest : rest + 1;
        };
        const model::TextStream::Bounds bounds = stream.sizeBounds();
        if (placesStayInRange(rowsAfter(bounds.high)))
            mayStop = true;
        else if (!placesStayInRange(rowsAfter(bounds.low)))
            mayStop = false;
        else
            mayStop = placesStayInRange(rowsAfter(stream.exactSize()));
        stopped = mayStop;
        return !stopped;
    };
    const auto keep = [&](surface::DevPoint at, std::string_view row, std::size_t font) {
        out.rows.push_back({at, std::string(row), font, mark});
    };
    const detail::LineWindow::More more = [&text](std::string& to) { return text.more(to); };

    switch (t.rules.commentFont) {
        case CommentFont::PerFile: {
            out.fonts.push_back({makeFont(face, w, 0), mark});
            const surface::ScopedFont font(t.page, out.fonts.back().spec);
            WidthCache cache;
            const auto width = [&](std::string_view r) {
                return cache(r, [&](std::string_view x) {
                    return textWidthMm(t.page, t.factors.devPerMmX, x);
                });
            };
            while (!stopped && text.nextLine()) {
                const std::uint64_t lineStart = text.lineStart();
                detail::LineWindow line(more);
                detail::wrapRows(line, wrap, width, [&](std::string_view row) {
                    const surface::DevPoint at{deviceX, devRound(y * t.factors.devPerMmY)};
                    const bool drawn = shows(at.y);
                    if (drawn) keep(at, row, 0);
                    advance();
                    return drawn || goesOn(at.y, lineStart + line.passed() + row.size());
                });
                if (!stopped) line.skipRest();
            }
            break;
        }
        case CommentFont::PerLine: {
            while (!stopped && text.nextLine()) {
                const std::uint64_t lineStart = text.lineStart();
                detail::LineWindow line(more);
                // The start of the line is all that its font fitting and the test below see.
                const std::string_view start = line.head(kFittingSample + 1);
                const surface::DevPoint at{deviceX, devRound(y * t.factors.devPerMmY)};
                // A line out of sight that needs no measuring is one row, in whatever font.
                if (!shows(at.y) && needsNoMeasuring(start)) {
                    line.skipRest();
                    advance();
                    goesOn(at.y, lineStart + line.passed());
                    continue;
                }
                const float markAtLine = mark;
                const surface::FontSpec spec = makeFont(face, FSize(t, w, 0, face, start), 0);
                const surface::ScopedFont font(t.page, spec);
                std::optional<std::size_t> lineFont;
                WidthCache cache;
                const auto width = [&](std::string_view r) {
                    return cache(r, [&](std::string_view x) {
                        return textWidthMm(t.page, t.factors.devPerMmX, x);
                    });
                };
                detail::wrapRows(line, wrap, width, [&](std::string_view row) {
                    const surface::DevPoint rowAt{deviceX, devRound(y * t.factors.devPerMmY)};
                    const bool drawn = shows(rowAt.y);
                    if (drawn) {
                        if (!lineFont) {
                            out.fonts.push_back({spec, markAtLine});
                            lineFont = out.fonts.size() - 1;
                        }
                        keep(rowAt, row, *lineFont);
                    }
                    advance();
                    return drawn || goesOn(rowAt.y, lineStart + line.passed() + row.size());
                });
                if (!stopped) line.skipRest();
            }
            break;
        }
        case CommentFont::PerRow: {
            // Each row is measured in a screen-size font on the screen surface, then written
            // in its own font. The measuring font is the same for every row of a line, so it
            // is selected once, at the line's first measurement.
            while (!stopped && text.nextLine()) {
                const std::uint64_t lineStart = text.lineStart();
                detail::LineWindow line(more);
                LazyFont measuring(t.screen, face, 2.0 * s);
                WidthCache cache;
                const auto width = [&](std::string_view r) {
                    return cache(r, [&](std::string_view x) {
                        measuring.use();
                        return textWidthMm(t.screen, t.screenFactors.devPerMmX, x);
                    });
                };
                detail::wrapRows(line, wrap, width, [&](std::string_view row) {
                    const surface::DevPoint at{deviceX, devRound(y * t.factors.devPerMmY)};
                    const bool drawn = shows(at.y);
                    if (drawn) {
                        if (out.fonts.empty()) out.fonts.push_back({makeFont(face, w, 0), mark});
                        keep(at, row, 0);
                    }
                    advance();
                    return drawn || goesOn(at.y, lineStart + line.passed() + row.size());
                });
                if (!stopped) line.skipRest();
            }
            break;
        }
    }
}

}  // namespace

}  // namespace karvo::render
