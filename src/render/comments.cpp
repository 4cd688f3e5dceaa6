// SPDX-License-Identifier: MIT
// The comment block of a slot.
#include "render/comments.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "model/file_stamp.h"
#include "model/messages.h"
#include "model/text_file.h"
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

namespace {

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

void writeRows(std::string_view text, const model::FormatData& f, const GraphGeometry& g,
               const Target& t, PageProgress& progress);

}  // namespace

void Cmt(int slot, const model::Source& comment, const model::FormatData& f, const GraphGeometry& g,
         const Target& t, PageProgress& progress) {
    model::FileError error = model::FileError::None;
    int systemError = 0;
    auto steady = model::readSteadily(
        comment, [&] { return comment.readLines(model::kAllLines, &error, &systemError); });
    if (!steady) {
        report(slot, t, model::text::kCommentChanged, comment,
               "the file changed while it was read, twice");
        return;
    }
    auto& bytes = *steady;
    if (!bytes) {
        report(slot, t, model::text::kCommentUnreadable, comment,
               "cannot be read: " + model::fileErrorReason(error, systemError));
        return;
    }
    // A size or a row that the target cannot hold ends the block; the rows written stay.
    // Text that is UTF-8 is written from the bytes as read, without a copy the size of the
    // file; a CP932 file's bytes are let go once decoded.
    std::string decoded;
    std::string_view text = *bytes;
    if (model::isValidUtf8(text)) {
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    } else {
        decoded = model::decodeText(text);
        bytes.reset();
        text = decoded;
    }
    const bool written = drawnToTheEnd([&] { writeRows(text, f, g, t, progress); });
    if (!written)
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

void writeRows(std::string_view text, const model::FormatData& f, const GraphGeometry& g,
               const Target& t, PageProgress& progress) {
    const float s = f.CmtSize;
    // The screen's device units are screen pixels: its factor is 1.
    const float w = 2.0f * s * t.factors.devPerScrPxX;
    const auto lh = static_cast<float>(1.5 * w / t.factors.devPerMmY);
    const float wrap =
        static_cast<float>(f.Lx * std::cos(static_cast<double>(f.FXD * kDegToRad)) +
                           f.Ly * std::cos(static_cast<double>(f.FYD * kDegToRad)) + 100.0);
    const float x0 = g.OrgX - 10.0f;
    float y = progress.FrameBottom + 3.0f * lh;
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
        if (y > progress.PageBottom) progress.PageBottom = y;
    };
    // When no later row of slots is placed below the mark, the rows below what the page shows
    // and past the page's end change nothing that shows: the mark says only that the page runs
    // over, which it already does. From there on the block stops wrapping and counting its
    // rows; what could still end the block (a line's own font) is still done, and so is a row
    // whose place would leave the device's 32-bit range: the block stops early only when even
    // one row for each byte left (no row takes less) would stay inside it.
    bool mayStop = skipping && !progress.laterRowsFollow && lh > 0.0f && t.factors.devPerMmY > 0;
    const auto placesStayInRange = [&](std::size_t rowsLeft) {
        float last = y;
        for (std::size_t k = 0; k < rowsLeft; ++k) {
            const float next = last + lh;
            if (next == last) break;
            last = next;
        }
        return std::abs(static_cast<double>(last * t.factors.devPerMmY)) < 2147483647.0 - 1.0;
    };
    bool stopped = false;
    // After a row `piece` at device row `top`, not drawn: tells whether the block goes on.
    const auto goesOn = [&](std::int32_t top, std::string_view piece) {
        if (!mayStop || top <= static_cast<double>(reach.bottom) + margin ||
            !(progress.PageBottom > kPageLimit))
            return true;
        const auto rest =
            static_cast<std::size_t>(text.data() + text.size() - (piece.data() + piece.size()));
        mayStop = placesStayInRange(rest + 1);
        stopped = mayStop;
        return !stopped;
    };

    switch (t.rules.commentFont) {
        case CommentFont::PerFile: {
            const surface::ScopedFont font(t.page, makeFont(face, w, 0));
            WidthCache cache;
            const auto width = [&](std::string_view r) {
                return cache(r, [&](std::string_view x) {
                    return textWidthMm(t.page, t.factors.devPerMmX, x);
                });
            };
            const auto write = [&](std::string_view row) {
                const surface::DevPoint at{deviceX, devRound(y * t.factors.devPerMmY)};
                const bool drawn = shows(at.y);
                if (drawn) t.page.drawText(at, row);
                advance();
                return drawn || goesOn(at.y, row);
            };
            forEachCommentLine(text, [&](std::string_view line) {
                forEachCommentRow(line, wrap, width, write);
                return !stopped;
            });
            break;
        }
        case CommentFont::PerLine: {
            forEachCommentLine(text, [&](std::string_view line) {
                const surface::DevPoint at{deviceX, devRound(y * t.factors.devPerMmY)};
                // A line out of sight that needs no measuring is one row, in whatever font.
                if ((stopped || !shows(at.y)) && needsNoMeasuring(line)) {
                    if (!stopped) {
                        advance();
                        goesOn(at.y, line);
                    }
                    return;
                }
                // Once stopped, a line still makes its font, which may end the block.
                const surface::ScopedFont font(t.page,
                                               makeFont(face, FSize(t, w, 0, face, line), 0));
                if (stopped) return;
                WidthCache cache;
                const auto width = [&](std::string_view r) {
                    return cache(r, [&](std::string_view x) {
                        return textWidthMm(t.page, t.factors.devPerMmX, x);
                    });
                };
                forEachCommentRow(line, wrap, width, [&](std::string_view row) {
                    const surface::DevPoint rowAt{deviceX, devRound(y * t.factors.devPerMmY)};
                    const bool drawn = shows(rowAt.y);
                    if (drawn) t.page.drawText(rowAt, row);
                    advance();
                    return drawn || goesOn(rowAt.y, row);
                });
            });
            break;
        }
        case CommentFont::PerRow: {
            // Each row is measured in a screen-size font on the screen surface, then written
            // in its own font. The measuring font is the same for every row of a line, so it
            // is selected once, at the line's first measurement.
            const auto writeRow = [&](std::string_view row) {
                const surface::DevPoint at{deviceX, devRound(y * t.factors.devPerMmY)};
                const bool drawn = shows(at.y);
                if (drawn) {
                    const surface::ScopedFont font(t.page, makeFont(face, w, 0));
                    t.page.drawText(at, row);
                }
                advance();
                return drawn || goesOn(at.y, row);
            };
            forEachCommentLine(text, [&](std::string_view line) {
                LazyFont measuring(t.screen, face, 2.0 * s);
                WidthCache cache;
                const auto width = [&](std::string_view r) {
                    return cache(r, [&](std::string_view x) {
                        measuring.use();
                        return textWidthMm(t.screen, t.screenFactors.devPerMmX, x);
                    });
                };
                forEachCommentRow(line, wrap, width, writeRow);
                return !stopped;
            });
            break;
        }
    }
}

}  // namespace

}  // namespace karvo::render
