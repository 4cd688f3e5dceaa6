// The comment block of a slot.
#include "render/comments.h"

#include <cmath>

#include "model/messages.h"
#include "model/text_file.h"
#include "render/arithmetic.h"
#include "render/draw_fault.h"
#include "render/text_fonts.h"

namespace karvo::render {

std::vector<std::size_t> detail::codePointStarts(std::string_view s) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0u) != 0x80u) starts.push_back(i);
    starts.push_back(s.size());
    return starts;
}

std::vector<std::string> commentLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

namespace {

// Tells the screen's user, or notes on the other targets, why the comment block is missing
// or ends early.
void report(int slot, const Target& t, std::string_view why) {
    if (!t.messages) return;
    if (t.rules.reports)
        t.messages->show({model::formatTitle(slot), std::string(why)});
    else
        t.messages->graphSkipped(slot, why);
}

// A font selected for the rows written with it, restored however the writing ends.
class RowFont {
  public:
    RowFont(surface::DrawSurface& s, const surface::FontSpec& font) : m_s(s) {
        m_s.selectFont(font);
    }
    ~RowFont() { m_s.restoreFont(); }
    RowFont(const RowFont&) = delete;
    RowFont& operator=(const RowFont&) = delete;

  private:
    surface::DrawSurface& m_s;
};

void writeRows(const std::vector<std::string>& lines, const model::FormatData& f,
               const GraphGeometry& g, const Target& t, PageProgress& progress);

}  // namespace

void Cmt(int slot, const model::Source& comment, const model::FormatData& f, const GraphGeometry& g,
         const Target& t, PageProgress& progress) {
    model::FileError error = model::FileError::None;
    const auto bytes = comment.readLines(model::kAllLines, &error);
    if (!bytes) {
        report(slot, t, text::kCommentUnreadable);
        return;
    }
    // A size or a row that the target cannot hold ends the block; the rows written stay.
    const bool written = drawnToTheEnd(
        [&] { writeRows(commentLines(model::decodeText(*bytes)), f, g, t, progress); });
    if (!written) report(slot, t, model::text::kBadData);
}

namespace {

void writeRows(const std::vector<std::string>& lines, const model::FormatData& f,
               const GraphGeometry& g, const Target& t, PageProgress& progress) {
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
    // The mark follows each row, so it covers the rows written when a later row cannot be.
    const auto write = [&](std::string_view row) {
        t.page.drawText({deviceX, devRound(y * t.factors.devPerMmY)}, row);
        y = y + lh;
        if (y > progress.PageBottom) progress.PageBottom = y;
    };

    switch (t.rules.commentFont) {
        case CommentFont::PerFile: {
            const RowFont font(t.page, makeFont(face, w, 0));
            const auto width = [&](std::string_view r) {
                return textWidthMm(t.page, t.factors.devPerMmX, r);
            };
            for (const auto& line : lines)
                for (const auto& row : commentRows(line, wrap, width)) write(row);
            break;
        }
        case CommentFont::PerLine: {
            for (const auto& line : lines) {
                const RowFont font(t.page, makeFont(face, FSize(t, w, 0, face, line), 0));
                const auto width = [&](std::string_view r) {
                    return textWidthMm(t.page, t.factors.devPerMmX, r);
                };
                for (const auto& row : commentRows(line, wrap, width)) write(row);
            }
            break;
        }
        case CommentFont::PerRow: {
            // Each row is measured in a screen-size font on the screen surface, then written
            // in its own font.
            const auto width = [&](std::string_view r) {
                const RowFont font(t.screen, makeFont(face, 2.0 * s, 0));
                return textWidthMm(t.screen, t.screenFactors.devPerMmX, r);
            };
            for (const auto& line : lines) {
                for (const auto& row : commentRows(line, wrap, width)) {
                    const RowFont font(t.page, makeFont(face, w, 0));
                    write(row);
                }
            }
            break;
        }
    }
}

}  // namespace

}  // namespace karvo::render
