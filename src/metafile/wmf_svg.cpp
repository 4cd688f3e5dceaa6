// SPDX-License-Identifier: MIT
// The metafile player that writes SVG: it keeps the object table and the selected pen, brush
// and font as GDI does, and turns each drawing record into one SVG element.
#include "metafile/wmf_svg.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "japanese/cp932.h"
#include "japanese/ipa_faces.h"
#include "metafile/wmf_reader.h"
#include "metafile/wmf_stock.h"
#include "surface/page_units.h"
#include "threads/crew.h"

namespace karvo::surface {
namespace {

// The metafile's twips are those of the single-precision factor.
constexpr double kSvgTwipsPerMm = kTwipsPerMmSingle;
// The user unit of the document: a CSS pixel, 1/96 inch.
constexpr double kTwipsPerCssPixel = 15;
constexpr std::string_view kCssPixelPerTwip = "0.0666667";
constexpr std::uint16_t kNullPenStyle = 5;
constexpr std::uint16_t kNullBrushStyle = 1;

// How a face draws: the family and the generic family behind it, and its metrics per em.
struct FaceMetrics {
    std::string_view family;
    std::string_view generic;
    double cellPerEm;
    double ascentPerEm;
    double averageWidthPerEm;
};

FaceMetrics metricsOf(std::string_view face) {
    if (const IpaFace* ipa = ipaFaceOf(face))
        return {ipa->family, ipa->serif ? "serif" : "sans-serif", ipa->cellPerEm, ipa->ascentPerEm,
                ipa->averageWidthPerEm};
    const bool serif = face.find("明朝") != std::string_view::npos ||
                       face.find("Mincho") != std::string_view::npos;
    return {face, serif ? "serif" : "sans-serif", 1.1, 0.88, 0.5};
}

// A number as SVG writes it: at most three decimals, no trailing zeros, never "-0".
std::string number(double value) {
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3).ptr;
    std::string out(text, end);
    if (out.find('.') != std::string::npos) {
        out.erase(out.find_last_not_of('0') + 1);
        if (out.back() == '.') out.pop_back();
    }
    return out == "-0" ? "0" : out;
}

// Text and attribute values escaped for XML; control characters XML cannot hold are left out.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                    out += c;
        }
    }
    return out;
}

// The four digits of every number below 10000, leading zeros included, and room behind the
// last for a copy of four bytes.
struct FourDigits {
    std::array<char, std::size_t{4} * 10000 + 4> text{};
    constexpr FourDigits() {
        for (std::size_t v = 0; v < 10000; ++v) {
            text[4 * v] = static_cast<char>('0' + v / 1000);
            text[4 * v + 1] = static_cast<char>('0' + v / 100 % 10);
            text[4 * v + 2] = static_cast<char>('0' + v / 10 % 10);
            text[4 * v + 3] = static_cast<char>('0' + v % 10);
        }
    }
};

constexpr FourDigits kFourDigits;

// Writes `value` (less than 100000 in size: a coordinate, or the difference of two) at `at`
// as std::to_chars does and returns its end. It may write up to six bytes whatever the
// number's length (copies of four), so the room behind `at` must hold six; a page's SVG holds
// millions of coordinates.
[[gnu::always_inline]] inline char* putSmallInt(char* at, int value) {
    std::size_t u = static_cast<unsigned>(value);
    if (value < 0) {
        *at++ = '-';
        u = 0U - static_cast<unsigned>(value);
    }
    const char* digits = kFourDigits.text.data();
    if (u >= 10000) {
        const std::size_t high = u / 10000;
        *at++ = static_cast<char>('0' + high);
        std::memcpy(at, digits + 4 * (u - high * 10000), 4);
        return at + 4;
    }
    const std::size_t length = std::size_t{1} + (u >= 10) + (u >= 100) + (u >= 1000);
    std::memcpy(at, digits + 4 * u + 4 - length, 4);
    return at + length;
}

constexpr int kSmallIntLimit = 100000;

// Integers and colours are appended where they are wanted, without a string of their own.
void appendInt(std::string& out, int value) {
    char text[16];
    char* const end = value > -kSmallIntLimit && value < kSmallIntLimit
                          ? putSmallInt(text, value)
                          : std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

void appendColor(std::string& out, Rgb c) {
    constexpr std::string_view kHex = "0123456789abcdef";
    out += '#';
    for (const std::uint8_t v : {c.r, c.g, c.b}) {
        out += kHex[v >> 4];
        out += kHex[v & 0xF];
    }
}

// Room for text that is written before its length is known, not cleared when it grows.
class TextRoom {
  public:
    char* room(std::size_t size) {
        if (size > m_size) {
            m_size = std::max(size, 2 * m_size);
            m_text = std::make_unique_for_overwrite<char[]>(m_size);
        }
        return m_text.get();
    }

  private:
    std::unique_ptr<char[]> m_text;
    std::size_t m_size = 0;
};

// The points of a POLYGON or POLYLINE as "x,y x,y ...", checked as WmfRecord::points checks,
// written in `room` first (the longest coordinates fit) and appended as long as they are.
void appendPoints(std::string& out, const WmfRecord& r, TextRoom& room) {
    const std::size_t n = r.u16(0);
    if (r.params.size() != 1 + 2 * n) throw WmfError("point count does not match the record size");
    if (n == 0) return;
    constexpr std::size_t kLongestPoint = 14;  // " -32768,-32768"
    char* const start = room.room(n * kLongestPoint);
    char* p = start;
    // Each coordinate has six bytes of room ("-32768"), what putSmallInt may write.
    const std::uint16_t* words = r.params.data() + 1;
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0) *p++ = ' ';
        p = putSmallInt(p, static_cast<std::int16_t>(words[2 * k]));
        *p++ = ',';
        p = putSmallInt(p, static_cast<std::int16_t>(words[2 * k + 1]));
    }
    out.append(start, p);
}

// A pen thinner than a screen pixel still draws one pixel when a metafile is played, so a
// line is never thinner than a pixel of the page at 96 dpi (15 twips) and never fades away.
constexpr int kThinPenTwips = 15;

void appendStroke(std::string& out, const WmfPen& pen) {
    if (pen.style == kNullPenStyle) {
        out += R"( stroke="none")";
        return;
    }
    out += R"( stroke=")";
    appendColor(out, pen.color);
    out += R"(" stroke-width=")";
    appendInt(out, std::max<int>(pen.width, kThinPenTwips));
    out += R"(" stroke-linecap="round" stroke-linejoin="round")";
}

void appendFill(std::string& out, const WmfBrush& brush) {
    if (brush.style == kNullBrushStyle) {
        out += R"( fill="none")";
        return;
    }
    out += R"( fill=")";
    appendColor(out, brush.color);
    out += R"(" fill-rule="evenodd")";
}

// The document goes to its writer in pieces of about this size.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

using Object = std::variant<WmfPen, WmfBrush, WmfFont>;

}  // namespace

// Plays records one at a time. A fixed table is a file's mtNoObjects; a table that grows
// takes a slot beyond its end when all are in use, as the recorder does while it records.
class SvgPlayer {
  public:
    SvgPlayer(std::optional<std::size_t> tableSize, const SvgWriter& write, SvgLines lines)
        : m_table(tableSize.value_or(0)),
          m_tableGrows(!tableSize),
          m_write(write),
          m_lines(lines) {}

    /// Writes the document's head for the window `origin`, `extent` (twips). With `fixed`,
    /// the records may only set that window again.
    void begin(DevPoint origin, DevPoint extent, bool fixed = false) {
        m_windowFixed = fixed;
        m_origin = origin;
        m_extent = extent;
        // The document's user unit is the CSS pixel (15 twips), which programs that take
        // the picture's content without its viewBox (Inkscape's paste) keep at its size; the
        // drawing inside is in twips, scaled to it, and cut to the window by a clip path, which
        // such a program keeps as well.
        const std::string x = std::to_string(origin.x);
        const std::string y = std::to_string(origin.y);
        const std::string w = std::to_string(extent.x);
        const std::string h = std::to_string(extent.y);
        m_body =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
            number(extent.x / kSvgTwipsPerMm) + "mm\" height=\"" +
            number(extent.y / kSvgTwipsPerMm) + "mm\" viewBox=\"" +
            number(origin.x / kTwipsPerCssPixel) + ' ' + number(origin.y / kTwipsPerCssPixel) +
            ' ' + number(extent.x / kTwipsPerCssPixel) + ' ' +
            number(extent.y / kTwipsPerCssPixel) +
            "\">\n<defs><clipPath id=\"karvo-window\"><rect x=\"" + x + "\" y=\"" + y +
            "\" width=\"" + w + "\" height=\"" + h +
            "\"/></clipPath></defs>\n<g transform=\"scale(" + std::string(kCssPixelPerTwip) +
            ")\" clip-path=\"url(#karvo-window)\">\n"
            // The window marked by a rectangle that shows nothing, as the metafile marks it:
            // a program that sizes the picture by what it holds takes the whole window.
            "<rect x=\"" +
            x + "\" y=\"" + y + "\" width=\"" + w + "\" height=\"" + h + "\" fill=\"none\"/>\n";
    }

    void play(const WmfRecord& r) {
        playRecord(r);
        if (m_body.size() >= kPieceBytes) {
            m_write(m_body);
            m_body.clear();
        }
    }

    /// Ends the document and writes what is left of it.
    void end() {
        flushPath();
        flushSteps();
        m_body += "</g>\n</svg>\n";
        m_write(m_body);
        m_body.clear();
    }

  private:
    void playRecord(const WmfRecord& r) {
        if (!r.is(WmfFunction::MoveTo) && !r.is(WmfFunction::LineTo)) flushPath();
        // Only what draws ends a path of steps: pens come and go between its POLYLINEs.
        if (r.is(WmfFunction::Polygon) || r.is(WmfFunction::TextOut) || r.is(WmfFunction::LineTo))
            flushSteps();
        switch (static_cast<WmfFunction>(r.function)) {
            case WmfFunction::Eof:
            case WmfFunction::SetBkMode:
                return;
            case WmfFunction::SetWindowOrg:  // the window is the document's head
            case WmfFunction::SetWindowExt:
                if (m_windowFixed &&
                    r.point() != (r.is(WmfFunction::SetWindowOrg) ? m_origin : m_extent))
                    throw std::logic_error("the window changed after the SVG's head was written");
                return;
            case WmfFunction::CreatePenIndirect:
                return create(r.pen());
            case WmfFunction::CreateBrushIndirect:
                return create(r.brush());
            case WmfFunction::CreateFontIndirect:
                return create(r.font());
            case WmfFunction::SelectObject:
                return std::visit([this](const auto& object) { select(object); }, object(r.u16(0)));
            case WmfFunction::DeleteObject:
                object(r.u16(0));
                m_table[r.u16(0)].reset();
                return;
            case WmfFunction::MoveTo:
                m_current = r.point();
                return;
            case WmfFunction::LineTo:
                return lineTo(r.point());
            case WmfFunction::Polygon:
                m_body += "<polygon points=\"";
                appendPoints(m_body, r, m_pointText);
                m_body += '"';
                appendFill(m_body, m_brush);
                appendStroke(m_body, m_pen);
                m_body += "/>\n";
                return;
            case WmfFunction::Polyline:
                if (m_pen.style == kNullPenStyle) return;  // a line that shows nothing
                if (m_lines == SvgLines::Compact) return steps(r);
                m_body += "<polyline points=\"";
                appendPoints(m_body, r, m_pointText);
                m_body += "\" fill=\"none\"";
                appendStroke(m_body, m_pen);
                m_body += "/>\n";
                return;
            case WmfFunction::TextOut:
                return text(r.textPoint(), japanese::decodeCp932(r.text()));
        }
        char code[8];
        std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(r.function));
        throw WmfError(std::string("the program's metafiles hold no record ") + code);
    }

    void create(Object object) {
        const auto free = std::find(m_table.begin(), m_table.end(), std::nullopt);
        if (free != m_table.end()) {
            *free = std::move(object);
        } else if (m_tableGrows) {
            m_table.emplace_back(std::move(object));
        } else {
            throw WmfError("more objects alive than mtNoObjects");
        }
    }

    const Object& object(std::size_t slot) const {
        if (slot >= m_table.size() || !m_table[slot])
            throw WmfError("no object in slot " + std::to_string(slot));
        return *m_table[slot];
    }

    void select(const WmfPen& pen) { m_pen = pen; }
    void select(const WmfBrush& brush) { m_brush = brush; }
    void select(const WmfFont& font) { m_font = font; }

    void element(const std::string& text) { m_body += text + '\n'; }

    // A run of MOVETO and LINETO records is one path (the pen cannot change inside it); a gap
    // in its lines is a move inside the path.
    void lineTo(DevPoint to) {
        const auto point = [this](const char* command, DevPoint p) {
            m_pathData += command;
            appendInt(m_pathData, p.x);
            m_pathData += ' ';
            appendInt(m_pathData, p.y);
        };
        if (m_pathData.empty()) {
            m_pathPen = m_pen;
            point("M", m_current);
        } else if (m_pathEnd != m_current) {
            point(" M", m_current);
        }
        point(" L", to);
        m_current = m_pathEnd = to;
    }

    // A POLYLINE as steps of a path shared with the POLYLINEs before it of the same pen.
    void steps(const WmfRecord& r) {
        const std::size_t n = r.u16(0);
        if (r.params.size() != 1 + 2 * n)
            throw WmfError("point count does not match the record size");
        if (n == 0) return;
        if (!m_stepsData.empty() && !(m_stepsPen == m_pen)) flushSteps();
        const auto at = [&](std::size_t k) {
            return DevPoint{static_cast<std::int16_t>(r.params[1 + 2 * k]),
                            static_cast<std::int16_t>(r.params[2 + 2 * k])};
        };
        const auto pair = [this](char command, int x, int y) {
            if (command != 0) m_stepsData += command;
            appendInt(m_stepsData, x);
            // A minus sign parts two numbers by itself.
            if (y >= 0) m_stepsData += ' ';
            appendInt(m_stepsData, y);
        };
        DevPoint p = at(0);
        if (m_stepsData.empty()) {
            m_stepsPen = m_pen;
            pair('M', p.x, p.y);
        } else {
            pair('m', p.x - m_stepsEnd.x, p.y - m_stepsEnd.y);
        }
        for (std::size_t k = 1; k < n; ++k) {
            const DevPoint q = at(k);
            m_stepsData += k == 1 ? 'l' : ' ';
            if (k > 1 && q.x - p.x < 0) m_stepsData.pop_back();
            pair(0, q.x - p.x, q.y - p.y);
            p = q;
        }
        m_stepsEnd = p;
        if (m_stepsData.size() >= kPieceBytes) flushSteps();
    }

    void flushSteps() {
        if (m_stepsData.empty()) return;
        m_body += "<path d=\"";
        m_body += m_stepsData;
        m_body += "\" fill=\"none\"";
        appendStroke(m_body, m_stepsPen);
        m_body += "/>\n";
        m_stepsData.clear();
    }

    void flushPath() {
        if (m_pathData.empty()) return;
        // Lines of a null pen show nothing: the window's marking of the program's metafiles.
        if (m_pathPen.style == kNullPenStyle) {
            m_pathData.clear();
            return;
        }
        m_body += "<path d=\"";
        m_body += m_pathData;
        m_body += "\" fill=\"none\"";
        appendStroke(m_body, m_pathPen);
        m_body += "/>\n";
        m_pathData.clear();
    }

    void text(DevPoint ref, const std::string& content) {
        if (m_font.height == 0) return;
        const std::string faceName = japanese::decodeCp932(m_font.face);
        const FaceMetrics face = metricsOf(faceName);
        const double em = m_font.height > 0 ? m_font.height / face.cellPerEm : -m_font.height;
        std::string transform =
            "translate(" + std::to_string(ref.x) + ' ' + std::to_string(ref.y) + ')';
        if (m_font.escapement != 0)
            transform += " rotate(" + number(-m_font.escapement / 10.0) + ')';
        if (m_font.width > 0)
            transform += " scale(" + number(m_font.width / (face.averageWidthPerEm * em)) + " 1)";
        std::string family(face.family);
        std::erase_if(family, [](char c) { return c == '\'' || c == '\\'; });
        element("<text x=\"0\" y=\"" + number(face.ascentPerEm * em) + "\" font-family=\"" +
                escaped("'" + family + "', " + std::string(face.generic)) + "\" font-size=\"" +
                number(em) + "\" fill=\"#000000\" transform=\"" + transform +
                "\" xml:space=\"preserve\">" + escaped(content) + "</text>");
    }

    std::vector<std::optional<Object>> m_table;
    bool m_tableGrows;
    bool m_windowFixed = false;
    DevPoint m_origin;
    DevPoint m_extent;
    // The stock objects the device context starts with.
    WmfPen m_pen = kStockPen;
    WmfBrush m_brush = kStockBrush;
    WmfFont m_font = kStockFont;
    const SvgWriter& m_write;
    DevPoint m_current;
    std::string m_body;
    TextRoom m_pointText;
    std::string m_pathData;
    WmfPen m_pathPen;
    DevPoint m_pathEnd;
    SvgLines m_lines;
    std::string m_stepsData;
    WmfPen m_stepsPen;
    DevPoint m_stepsEnd;
};

void writeSvg(std::span<const std::uint8_t> wmf, const SvgWriter& write, SvgLines lines) {
    // The whole file is checked, and its window found, before the first piece is written.
    std::optional<DevPoint> origin;
    std::optional<DevPoint> extent;
    const WmfHeaders head = scanWmf(wmf, [&](const WmfRecord& r) {
        if (r.is(WmfFunction::SetWindowOrg)) origin = r.point();
        if (r.is(WmfFunction::SetWindowExt)) extent = r.point();
    });
    if (!extent || extent->x <= 0 || extent->y <= 0)
        throw WmfError("the metafile sets no window of positive extent");
    SvgPlayer player(std::size_t{head.header.noObjects}, write, lines);
    player.begin(origin.value_or(DevPoint{}), *extent);
    scanWmf(wmf, [&](const WmfRecord& r) { player.play(r); });
    player.end();
}

SvgStream::SvgStream(DevPoint origin, DevPoint extent, SvgWriter write, SvgLines lines)
    : m_write(std::move(write)),
      m_player(std::make_unique<SvgPlayer>(std::nullopt, m_write, lines)) {
    if (extent.x <= 0 || extent.y <= 0)
        throw WmfError("the metafile sets no window of positive extent");
    m_player->begin(origin, extent, true);
}

SvgStream::~SvgStream() = default;

void SvgStream::play(std::span<const std::uint8_t> records) {
    if (m_ended) throw std::logic_error("the SVG was ended");
    scanWmfRecords(records, m_record, [this](const WmfRecord& r) {
        if (m_sawEof) throw WmfError("data after the EOF record");
        m_sawEof = r.is(WmfFunction::Eof);
        m_player->play(r);
    });
}

void SvgStream::end() {
    if (m_ended) throw std::logic_error("the SVG was ended");
    if (!m_sawEof) throw WmfError("metafile has no EOF record");
    m_ended = true;
    m_player->end();
}

SvgStreamThread::SvgStreamThread(DevPoint origin, DevPoint extent, SvgWriter write, SvgLines lines)
    : m_stream(origin, extent, std::move(write), lines) {
    // No thread left: the pieces are played as they come, on the caller's thread.
    m_thread = threads::startThread([this] { run(); });
    m_alone = !m_thread.joinable();
}

SvgStreamThread::~SvgStreamThread() {
    {
        const std::lock_guard lock(m_mutex);
        m_noMore = true;
        m_waiting.clear();
    }
    m_pieceCame.notify_one();
    if (m_thread.joinable()) m_thread.join();
}

void SvgStreamThread::play(std::span<const std::uint8_t> records) {
    if (m_alone) {
        if (m_ended) throw std::logic_error("the SVG was ended");
        m_stream.play(records);
        return;
    }
    std::vector<std::uint8_t> piece;
    {
        std::unique_lock lock(m_mutex);
        if (m_ended) throw std::logic_error("the SVG was ended");
        m_pieceTaken.wait(lock, [this] { return m_fault || m_waiting.size() < kPiecesAhead; });
        if (m_fault) std::rethrow_exception(m_fault);
        if (!m_spare.empty()) {
            piece = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    piece.assign(records.begin(), records.end());
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(piece));
    }
    m_pieceCame.notify_one();
}

void SvgStreamThread::end() {
    if (m_alone) {
        if (m_ended) throw std::logic_error("the SVG was ended");
        m_ended = true;
        m_stream.end();
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        if (m_ended) throw std::logic_error("the SVG was ended");
        m_ended = true;
        m_noMore = true;
    }
    m_pieceCame.notify_one();
    m_thread.join();
    if (m_fault) std::rethrow_exception(m_fault);
}

void SvgStreamThread::run() {
    std::vector<std::uint8_t> piece;
    for (;;) {
        bool last = false;
        {
            std::unique_lock lock(m_mutex);
            if (piece.capacity() > 0) {
                piece.clear();
                m_spare.push_back(std::move(piece));
                piece = {};
            }
            m_pieceCame.wait(lock, [this] { return m_noMore || !m_waiting.empty(); });
            if (!m_waiting.empty()) {
                piece = std::move(m_waiting.front());
                m_waiting.pop_front();
            } else if (m_ended) {
                last = true;
            } else {
                return;  // given up: what waited was dropped
            }
        }
        m_pieceTaken.notify_one();
        try {
            if (last) {
                m_stream.end();
                return;
            }
            m_stream.play(piece);
        } catch (...) {
            {
                const std::lock_guard lock(m_mutex);
                m_fault = std::current_exception();
                m_waiting.clear();
            }
            m_pieceTaken.notify_one();
            return;
        }
    }
}

std::string wmfToSvg(std::span<const std::uint8_t> wmf) {
    std::string svg;
    writeSvg(wmf, [&](std::string_view piece) { svg += piece; });
    return svg;
}

}  // namespace karvo::surface
