// SPDX-License-Identifier: MIT
// Reading and checking the format data file.
#include "model/format_data.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "japanese/cp932.h"
#include "japanese/faces.h"
#include "model/list_reader.h"
#include "model/messages.h"
#include "model/text_file.h"

namespace karvo::model {

float digitLimit(int decimals) { return static_cast<float>(std::pow(10.0, 7 - decimals)); }

bool fitsDigitLimit(float value, int decimals) {
    const float limit = digitLimit(decimals);
    return -limit < value && value < limit;
}

std::string digitRule(std::string_view decimalsKey, int decimals) {
    const std::string limit = std::to_string(static_cast<long long>(digitLimit(decimals)));
    const int digits = 7 - decimals;
    return "with " + std::string(decimalsKey) + " = " + std::to_string(decimals) +
           " it must lie strictly between -" + limit + " and " + limit + " (at most " +
           std::to_string(digits) + (digits == 1 ? " digit" : " digits") +
           " before the decimal point)";
}

namespace {

// The file's value lines: where each sits and which fields it holds, in file order.
constexpr int kValueLines[8] = {4, 6, 9, 11, 13, 16, 18, 20};
// The lines the file is read to: the last value line.
constexpr std::size_t kFormatLines = kFormatFileLines;

class FormatParser {
  public:
    // `utf16`: the file starts with a UTF-16 byte order mark, which a stop's detail tells.
    FormatParser(std::vector<std::string> lines, const Report& report, bool utf16 = false)
        : m_lines(std::move(lines)), m_report(report), m_utf16(utf16) {}

    FormatReadResult run() {
        FormatData& d = m_result.data;
        // Value line 1 and 2, then their checks: the graph can be placed after these.
        if (!line(0) || !single("Lx", d.Lx) || !single("Ly", d.Ly) || !single("Lz", d.Lz) ||
            !single("OffX", d.OffX) || !single("OffY", d.OffY) || !single("CmtSize", d.CmtSize) ||
            !integer("FNT", d.FNT))
            return finish();
        checkFont();
        if (!line(1) || !single("FXD", d.FXD) || !single("FYD", d.FYD) || !integer("LWD", d.LWD) ||
            !integer("IPL", d.IPL) || !integer("LDR", d.LDR))
            return finish();
        checkLine2();
        m_result.placed = true;
        if (!line(2) || !single("XNumSize", d.XNumSize) || !integer("XND", d.XND) ||
            !single("XMN", d.XMN) || !single("XMX", d.XMX))
            return finish();
        checkAxis('X', d.XND, d.XMN, d.XMX, text::kXnd, text::kXmn, text::kXmx);
        if (!line(3) || !single("YNumSize", d.YNumSize) || !integer("YND", d.YND) ||
            !single("YMN", d.YMN) || !single("YMX", d.YMX))
            return finish();
        checkAxis('Y', d.YND, d.YMN, d.YMX, text::kYnd, text::kYmn, text::kYmx);
        if (!line(4) || !single("ZNumSize", d.ZNumSize) || !integer("ZND", d.ZND) ||
            !single("ZMN", d.ZMN) || !single("ZMX", d.ZMX))
            return finish();
        checkZ();
        if (!line(5) || !single("XLabSize", d.XLabSize)) return finish();
        d.XLabel = label();
        if (!line(6) || !single("YLabSize", d.YLabSize)) return finish();
        d.YLabel = label();
        if (!line(7) || !single("ZLabSize", d.ZLabSize)) return finish();
        d.ZLabel = label();
        m_result.ok = true;
        return finish();
    }

  private:
    void say(std::string_view text, const std::string& detail) const {
        if (m_report) m_report(text, detail);
    }

    void fail(std::string text, std::string detail) {
        if (m_utf16)
            detail +=
                " (the file is UTF-16: it starts with a UTF-16 byte order mark; save it as "
                "UTF-8)";
        say(text, detail);
        m_result.fatal = std::move(text);
        m_result.fatalDetail = std::move(detail);
    }

    // "line 6, value 3 (LWD)": where the field `key` stands.
    std::string where(std::string_view key) const {
        return "line " + std::to_string(m_lineNo) + ", value " + std::to_string(m_valueNo) + " (" +
               std::string(key) + ")";
    }

    // Where a field read earlier stands and what stood there: "line 6, value 3 (LWD) is 0".
    std::string was(std::string_view key) const {
        for (const Field& f : m_fields)
            if (f.key == key)
                return "line " + std::to_string(f.line) + ", value " + std::to_string(f.value) +
                       " (" + f.key + ") is " + f.token;
        return std::string(key);
    }

    // The token of a field read earlier.
    std::string token(std::string_view key) const {
        for (const Field& f : m_fields)
            if (f.key == key) return f.token;
        return {};
    }

    // A check that failed: says `text` with the field's place, value and rule.
    void check(std::string_view text, std::string_view key, const std::string& rule) const {
        say(text, was(key) + "; " + rule);
    }

    FormatReadResult finish() { return std::move(m_result); }

    // Moves to value line `index`; a file that ends before it stops the graph.
    bool line(int index) {
        m_lineNo = kValueLines[index];
        if (static_cast<std::size_t>(m_lineNo) > m_lines.size()) {
            fail(std::string(text::kFormatShort), "the file ends before value line " +
                                                      std::to_string(m_lineNo) +
                                                      " (a format file has 20 lines)");
            return false;
        }
        m_cursor = ValueCursor(m_lines[static_cast<std::size_t>(m_lineNo - 1)]);
        m_valueNo = 0;
        return true;
    }

    // The next value of the line as `key`'s token, kept for the checks' details.
    std::string_view next(std::string_view key) {
        ++m_valueNo;
        const std::string_view token = m_cursor.nextToken();
        m_fields.push_back({std::string(key), std::string(token), m_lineNo, m_valueNo});
        return token;
    }

    bool single(std::string_view key, float& field) {
        const std::string_view token = next(key);
        if (const auto v = parseSingle(token)) {
            field = *v;
            return true;
        }
        fail(text::formatBadValue(m_lineNo, key), where(key) + ": " + whyNotAValue(token, false));
        return false;
    }

    bool integer(std::string_view key, std::int16_t& field) {
        const std::string_view token = next(key);
        if (const auto v = parseInteger(token)) {
            field = *v;
            return true;
        }
        fail(text::formatBadValue(m_lineNo, key), where(key) + ": " + whyNotAValue(token, true));
        return false;
    }

    // A label line without its text reads as an empty label.
    std::string label() { return m_cursor.nextText().value_or(std::string()); }

    struct Field {
        std::string key;
        std::string token;
        int line = 0;
        int value = 0;
    };

    void checkFont() {
        FormatData& d = m_result.data;
        if (d.FNT != 0 && d.FNT != 1) {
            check(text::kFnt, "FNT", "it must be 0 (Mincho) or 1 (Gothic); 0 is used");
            d.FNT = 0;
        }
        // The names are japanese/faces.h's, the table the surfaces stand their fonts in for:
        // the model picks one but includes no surface, so the table lies below both.
        d.LabelFace = d.FNT == 1 ? japanese::kFaceGothicP : japanese::kFaceMinchoP;
        d.CommentFace = d.FNT == 1 ? japanese::kFaceGothic : japanese::kFaceMincho;
    }

    void checkLine2() {
        FormatData& d = m_result.data;
        if (!(d.FXD >= 0 && d.FXD < 90)) {
            check(text::kFxd, "FXD", "it must be at least 0 and below 90 degrees; 30 is used");
            d.FXD = 30;
        }
        if (!(d.FYD >= 0 && d.FYD < 90)) {
            check(text::kFyd, "FYD", "it must be at least 0 and below 90 degrees; 30 is used");
            d.FYD = 30;
        }
        if (d.LWD < 1) {
            check(text::kLwd, "LWD", "it must be 1 or more; 1 is used");
            d.LWD = 1;
        }
        if (d.IPL < 0) {
            check(text::kIpl, "IPL", "it must be 0 or more; 0 is used");
            d.IPL = 0;
        }
        if (d.LDR != -2 && d.LDR != -1 && d.LDR != 1 && d.LDR != 2) {
            check(text::kLdr, "LDR", "it must be -2, -1, 1 or 2; 1 is used");
            d.LDR = 1;
        }
    }

    // Decimals first, then each end against the limit of the (checked) decimals; a failing
    // end takes the other end's value, which hides the axis's numbers.
    void checkAxis(char axis, std::int16_t& decimals, float& mn, float& mx,
                   std::string_view decimalsText, std::string_view mnText,
                   std::string_view mxText) {
        const std::string nd = std::string(1, axis) + "ND";
        const std::string mnKey = std::string(1, axis) + "MN";
        const std::string mxKey = std::string(1, axis) + "MX";
        if (decimals < 0 || decimals > 6) {
            check(decimalsText, nd, "it must be 0 to 6; 0 is used");
            decimals = 0;
        }
        if (!fitsDigitLimit(mn, decimals)) {
            check(mnText, mnKey,
                  digitRule(nd, decimals) + "; the " + std::string(1, axis) +
                      " numbers are not drawn");
            mn = mx;
        }
        if (!fitsDigitLimit(mx, decimals)) {
            check(mxText, mxKey,
                  digitRule(nd, decimals) + "; the " + std::string(1, axis) +
                      " numbers are not drawn");
            mx = mn;
        }
    }

    // Every fault of the Z range becomes the automatic range (ZMN equal to ZMX), which is
    // never checked for digits.
    void checkZ() {
        FormatData& d = m_result.data;
        if (d.ZND < 0 || d.ZND > 6) {
            check(text::kZnd, "ZND", "it must be 0 to 6; 0 is used");
            d.ZND = 0;
        }
        constexpr std::string_view kAuto = "; the Z range is taken from the heights";
        if (!(d.ZMN <= d.ZMX)) {
            say(text::kZmnAboveZmx, was("ZMN") + " and value 4 (ZMX) is " + token("ZMX") +
                                        ": ZMN must not be above ZMX" + std::string(kAuto));
            d.ZMN = d.ZMX;
        }
        if (d.ZMX > d.ZMN) {
            if (!fitsDigitLimit(d.ZMN, d.ZND)) {
                check(text::kZmn, "ZMN", digitRule("ZND", d.ZND) + std::string(kAuto));
                d.ZMN = d.ZMX;
            }
            if (!fitsDigitLimit(d.ZMX, d.ZND)) {
                check(text::kZmx, "ZMX", digitRule("ZND", d.ZND) + std::string(kAuto));
                d.ZMX = d.ZMN;
            }
        }
    }

    std::vector<std::string> m_lines;
    const Report& m_report;
    FormatReadResult m_result;
    ValueCursor m_cursor{std::string_view()};
    int m_lineNo = 0;
    int m_valueNo = 0;
    bool m_utf16 = false;
    std::vector<Field> m_fields;  // every field read so far, for the checks' details
};

}  // namespace

namespace {

// A UTF-16 file's byte order mark, either way round: such a file is read as CP932 and its
// values cannot be read.
bool startsUtf16(std::string_view bytes) {
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

// Hands the bytes of a reader on and keeps its first two.
class FirstBytes : public ByteReader {
  public:
    explicit FirstBytes(ByteReader& in) : m_in(in) {}
    std::optional<std::size_t> read(char* to, std::size_t size) override {
        const auto n = m_in.read(to, size);
        if (n && m_first.size() < 2) m_first.append(to, std::min(*n, 2 - m_first.size()));
        return n;
    }
    std::size_t size() const override { return m_in.size(); }
    [[nodiscard]] const std::string& first() const { return m_first; }

  private:
    ByteReader& m_in;
    std::string m_first;
};

}  // namespace

FormatReadResult readFormatBytes(std::string_view bytes, const Report& report) {
    // Lines after the last value line are never read; the encoding is that of the lines read.
    const std::string text = decodeText(leadingLines(bytes, kFormatLines));
    return FormatParser(splitLines(text), report, startsUtf16(bytes)).run();
}

namespace {

// The lines of a format file that hold values; the others are free.
bool isValueLine(std::size_t line) {
    switch (line) {
        case 4:
        case 6:
        case 9:
        case 11:
        case 13:
        case 16:
        case 18:
        case 20:
            return true;
        default:
            return false;
    }
}

// The part of a value line that its fields are read from, found as the line's bytes come in:
// ValueCursor's walk over the line (separators, number tokens, then the text of a label line:
// quoted to its closing quote, or up to the next comma). What follows the last field is never
// read, so it is not kept. The separators and the quote are ASCII, which neither a UTF-8
// sequence nor a CP932 character holds, and the CP932 decoder keeps an ASCII byte after a bad
// lead byte: the bytes found here are where the decoded line's fields end.
class FieldScan {
  public:
    // A line of `numbers` number fields, then a text field when `text`.
    FieldScan(int numbers, bool text) : m_numbersLeft(numbers), m_text(text) {}

    // The scan of value line `line`.
    static FieldScan ofLine(std::size_t line) {
        switch (line) {
            case 4:
                return {7, false};  // Lx, Ly, Lz, OffX, OffY, CmtSize, FNT
            case 6:
                return {5, false};  // FXD, FYD, LWD, IPL, LDR
            case 16:
            case 18:
            case 20:
                return {1, true};  // size, label
            default:
                return {4, false};  // lines 9, 11, 13: size, decimals, minimum, maximum
        }
    }

    // How many bytes of `piece`, the next bytes of the line, the fields reach into.
    std::size_t take(std::string_view piece) {
        std::size_t i = 0;
        while (i < piece.size() && !m_done) {
            const char c = piece[i];
            switch (m_state) {
                case State::Between:
                    if (isSeparator(c)) {
                        ++i;
                    } else if (m_numbersLeft > 0) {
                        m_state = State::Number;
                    } else {
                        m_state = c == '"' ? State::Quoted : State::Unquoted;
                        if (c == '"') ++i;
                    }
                    break;
                case State::Number:
                    if (!isSeparator(c)) {
                        ++i;
                    } else {
                        m_state = State::Between;
                        m_done = --m_numbersLeft == 0 && !m_text;
                    }
                    break;
                case State::Quoted:
                    ++i;
                    m_done = c == '"';
                    break;
                case State::Unquoted:
                    if (c == ',')
                        m_done = true;
                    else
                        ++i;
                    break;
            }
        }
        return i;
    }

  private:
    enum class State { Between, Number, Quoted, Unquoted };
    State m_state = State::Between;
    int m_numbersLeft;
    bool m_text;
    bool m_done = false;
};

// Lines 1 to 20 of the input as their text: each value line up to the end of its last field,
// each free line empty (only its line end kept, as LF), so that a free line, or what follows
// the fields of a value line, costs its reading only, whatever its length. The encoding is
// decided by all 20 lines as read, free lines included.
std::optional<std::string> readFormatHead(ByteReader& reader, FileError* error) {
    std::string kept;
    Utf8Check utf8;
    std::size_t line = 1;
    bool afterCr = false;
    FieldScan fields = FieldScan::ofLine(line);
    char buffer[1 << 16];
    while (line <= kFormatLines || afterCr) {
        const auto n = reader.read(buffer, sizeof buffer);
        if (!n) {
            if (error) *error = FileError::Unreadable;
            return std::nullopt;
        }
        if (*n == 0) break;
        const std::string_view block(buffer, *n);
        std::size_t i = 0;
        while (i < block.size()) {
            if (afterCr) {
                afterCr = false;
                if (block[i] == '\n') {  // the LF of a CR LF: its line end is kept already
                    ++i;
                    continue;
                }
            }
            if (line > kFormatLines) break;
            // The line's end in this block; a CR LF split between two blocks is joined above.
            const std::size_t end = lineAt(block, i).end;
            if (isValueLine(line)) {
                const std::string_view piece = block.substr(i, end - i);
                kept.append(piece.substr(0, fields.take(piece)));
            }
            i = end;
            if (i == block.size()) break;
            // Every line end is kept as LF: an emptied free line ending in CR would otherwise
            // join the LF of the next line into one CR LF.
            kept += '\n';
            afterCr = block[i] == '\r';
            ++line;
            fields = FieldScan::ofLine(line);
            ++i;
        }
        utf8.add(block.substr(0, i));
    }
    if (error) *error = FileError::None;
    if (!utf8.valid()) return japanese::decodeCp932(kept);
    return kept;
}

}  // namespace

FormatReadResult readFormat(const Source& source, const Report& report) {
    FileError error = FileError::None;
    int systemError = 0;
    const auto unreadable = [&] {
        FormatReadResult result;
        result.fatal = std::string(text::kFormatUnreadable);
        result.fatalDetail = "cannot be read: " + fileErrorReason(error, systemError);
        if (report) report(result.fatal, result.fatalDetail);
        return result;
    };
    try {
        const auto reader = source.open(&error, &systemError);
        if (!reader) return unreadable();
        FirstBytes head(*reader);
        const auto text = readFormatHead(head, &error);
        if (!text) return unreadable();
        return FormatParser(splitLines(*text), report, startsUtf16(head.first())).run();
    } catch (const std::bad_alloc&) {
        error = FileError::Unreadable;
        systemError = ENOMEM;
        return unreadable();
    }
}

}  // namespace karvo::model
