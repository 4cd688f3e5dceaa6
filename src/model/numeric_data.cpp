// SPDX-License-Identifier: MIT
// Reading the numeric data file as a stream of numbers, a block at a time.
#include "model/numeric_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "model/format_data.h"
#include "model/list_reader.h"
#include "threads/cores.h"
#include "threads/crew.h"

namespace karvo::model {

namespace {

constexpr bool isNumericSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The separators by byte value, so that the scan of a block costs one look-up per byte.
constexpr std::array<bool, 256> kSeparators = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = isNumericSeparator(static_cast<char>(c));
    return table;
}();

bool separatorAt(const char* p) { return kSeparators[static_cast<unsigned char>(*p)]; }

// Exact powers of ten in double precision: every one up to 1e22 is representable.
constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A number at the start of [p, end) in the shape the files write, converted without the
// general conversion for the common case: at most 19 digits whose value fits 53 bits and a
// decimal exponent within ±22 make an exact double times or divided by an exact power of
// ten, so one correctly rounded operation gives the double a full conversion gives.
struct QuickNumber {
    const char* end = nullptr;  // just after the characters read
    bool exact = false;         // `value` is the double a full conversion gives
    double value = 0;
};

QuickNumber scanNumber(const char* p, const char* const end) {
    QuickNumber q;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    std::uint64_t mantissa = 0;
    const char* const wholeStart = p;
    unsigned d = 0;
    while (p < end && (d = static_cast<unsigned>(*p - '0')) < 10) mantissa = mantissa * 10 + d, ++p;
    const auto wholeDigits = p - wholeStart;
    std::ptrdiff_t fractionDigits = 0;
    if (p < end && *p == '.') {
        const char* const fractionStart = ++p;
        while (p < end && (d = static_cast<unsigned>(*p - '0')) < 10)
            mantissa = mantissa * 10 + d, ++p;
        fractionDigits = p - fractionStart;
    }
    q.end = p;
    const auto digits = wholeDigits + fractionDigits;
    if (digits == 0 || digits > 19 || mantissa > (std::uint64_t{1} << 53)) return q;
    int exponent = -static_cast<int>(fractionDigits);
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool down = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        const char* const exponentStart = p;
        int e = 0;
        while (p < end && (d = static_cast<unsigned>(*p - '0')) < 10 && e < 1000)
            e = e * 10 + static_cast<int>(d), ++p;
        q.end = p;
        if (p == exponentStart) return q;
        exponent += down ? -e : e;
    }
    if (exponent < -22 || exponent > 22) return q;
    const double m = static_cast<double>(mantissa);
    const double v = exponent >= 0 ? m * kPowersOfTen[static_cast<std::size_t>(exponent)]
                                   : m / kPowersOfTen[static_cast<std::size_t>(-exponent)];
    q.value = negative ? -v : v;
    q.exact = true;
    return q;
}

// A 32-bit float field from the double, as parseSingle makes it.
std::optional<float> toSingle(double value) {
    const auto f = static_cast<float>(value);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

// A height as parseSingle reads it, quicker for the common shapes.
std::optional<float> parseHeight(std::string_view token) {
    const QuickNumber q = scanNumber(token.data(), token.data() + token.size());
    if (q.exact && q.end == token.data() + token.size()) return toSingle(q.value);
    return parseSingle(token);
}

// Hands out the file's values one token at a time from a fixed block buffer.
class TokenStream {
  public:
    static constexpr std::size_t kBlock = 1 << 20;
    // No number is longer than this; a longer token is not a number.
    static constexpr std::size_t kMaxToken = 4096;

    // The block is no larger than the input (its size when opened, a hint) needs, and is not
    // cleared: a page reads each small file several times, and a megabyte to clear for each
    // reading cost more than the reading.
    explicit TokenStream(ByteReader& reader)
        : m_reader(reader),
          m_block(std::clamp<std::size_t>(reader.size() + 1, 4096, kBlock)),
          m_buffer(std::make_unique_for_overwrite<char[]>(m_block + kMaxToken)) {}

    enum class Status { Token, End, Error };

    /// The next token read as a height (parseSingle's rules) into `height`: empty when the
    /// token is not a number that fits. The common shapes are read where they lie, without
    /// finding the token's end first.
    Status nextHeight(std::optional<float>& height) {
        for (;;) {
            while (m_pos < m_end && separatorAt(&m_buffer[m_pos])) ++m_pos;
            if (m_pos < m_end) break;
            if (!refill(0)) return m_failed ? Status::Error : Status::End;
        }
        const char* const start = m_buffer.get() + m_pos;
        const char* const end = m_buffer.get() + m_end;
        const QuickNumber q = scanNumber(start, end);
        if (q.exact && ((q.end < end && separatorAt(q.end)) || (q.end == end && m_eof))) {
            height = toSingle(q.value);
            m_pos += static_cast<std::size_t>(q.end - start);
            return Status::Token;
        }
        std::string_view token;
        const Status status = next(token);
        if (status == Status::Token) height = parseHeight(token);
        return status;
    }

    /// The next token in `token` (valid until the next call).
    Status next(std::string_view& token) {
        for (;;) {
            while (m_pos < m_end && separatorAt(&m_buffer[m_pos])) ++m_pos;
            if (m_pos < m_end) break;
            if (!refill(0)) return m_failed ? Status::Error : Status::End;
        }
        std::size_t i = m_pos;
        for (;;) {
            while (i < m_end && !separatorAt(&m_buffer[i])) ++i;
            if (i < m_end || m_eof) break;
            const std::size_t have = i - m_pos;
            if (have > kMaxToken) return Status::Error;
            if (!refill(have) && m_failed) return Status::Error;
            i = have;
        }
        if (i - m_pos > kMaxToken) return Status::Error;
        token = std::string_view(m_buffer.get() + m_pos, i - m_pos);
        m_pos = i;
        return Status::Token;
    }

    /// The bytes read but not yet handed out.
    [[nodiscard]] std::string_view buffered() const {
        return {m_buffer.get() + m_pos, m_end - m_pos};
    }
    /// True when the reader has given its last byte.
    [[nodiscard]] bool atEnd() const { return m_eof; }

  private:
    // Keeps the last `keep` bytes (a token cut by the block end) and reads the next block.
    bool refill(std::size_t keep) {
        if (m_eof) return false;
        if (keep > 0) std::memmove(m_buffer.get(), m_buffer.get() + m_end - keep, keep);
        m_pos = 0;
        m_end = keep;
        const auto n = m_reader.read(m_buffer.get() + m_end, m_block);
        if (!n) {
            m_failed = true;
            m_eof = true;
            return false;
        }
        if (*n == 0) m_eof = true;
        m_end += *n;
        return *n > 0;
    }

    ByteReader& m_reader;
    std::size_t m_block;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_failed = false;
};

constexpr float kNoMin = 10000000.0f;
constexpr float kNoMax = -10000000.0f;

// The heights from `tokens` on, one by one, until the grid holds `count` of them.
NumericStop readHeightsHere(TokenStream& tokens, std::size_t count, float limit,
                            const std::function<bool()>& abandoned, GraphData& g) {
    std::optional<float> v;
    while (g.ZGrid.size() < count) {
        if (abandoned && (g.ZGrid.size() & 0xffff) == 0 && abandoned()) return NumericStop::BadData;
        if (tokens.nextHeight(v) != TokenStream::Status::Token) return NumericStop::BadData;
        if (!v) return NumericStop::BadData;
        if (!(-limit < *v && *v < limit)) return NumericStop::DigitLimit;
        g.ZGrid.push_back(*v);
        if (*v < g.ZDataMin) g.ZDataMin = *v;
        if (*v > g.ZDataMax) g.ZDataMax = *v;
    }
    return NumericStop::None;
}

// The heights of one piece of the file, converted on a thread: the piece starts and ends
// between tokens.
struct Piece {
    enum class End { Whole, NotAHeight, TooLong };
    std::vector<float> values;
    End end = End::Whole;  // what follows the last value: the piece's end or a faulty token
    std::size_t firstBeyondLimit = static_cast<std::size_t>(-1);
    // Extremes kept as the grid keeps them (the first of equal values wins: 0 and -0).
    float min = kNoMin;
    float max = kNoMax;
    std::exception_ptr fault;
};

void convertPiece(const char* p, const char* const end, float limit, Piece& piece) {
    piece.values.reserve(static_cast<std::size_t>(end - p) / 6);
    for (;;) {
        while (p < end && separatorAt(p)) ++p;
        if (p == end) return;
        const QuickNumber q = scanNumber(p, end);
        const char* tokenEnd = q.end;
        std::optional<float> v;
        const bool quick = q.exact && (q.end == end || separatorAt(q.end));
        if (!quick)
            while (tokenEnd < end && !separatorAt(tokenEnd)) ++tokenEnd;
        // Where a longer token stands decides how it reads: the block reading settles it.
        if (static_cast<std::size_t>(tokenEnd - p) > TokenStream::kMaxToken) {
            piece.end = Piece::End::TooLong;
            return;
        }
        v = quick ? toSingle(q.value)
                  : parseHeight(std::string_view(p, static_cast<std::size_t>(tokenEnd - p)));
        if (!v) {
            piece.end = Piece::End::NotAHeight;
            return;
        }
        if (!(-limit < *v && *v < limit) && piece.firstBeyondLimit == static_cast<std::size_t>(-1))
            piece.firstBeyondLimit = piece.values.size();
        piece.values.push_back(*v);
        if (*v < piece.min) piece.min = *v;
        if (*v > piece.max) piece.max = *v;
        p = tokenEnd;
    }
}

// Pieces a thread converts, one after another, at a time: a thread that the system lets wait
// leaves its pieces to the others instead of holding up the window.
constexpr std::size_t kPiecesPerThread = 4;

// The bytes of a file that a helper of the reading is taken on for.
constexpr std::size_t kBytesPerReader = std::size_t{2} << 20;

// Converts [begin, end) in `pieces.size()` pieces cut between tokens, on `threadCount`
// threads taking the next piece left, the calling thread one of them.
void convertPieces(const char* begin, const char* end, float limit, unsigned threadCount,
                   std::vector<Piece>& pieces) {
    const std::size_t n = static_cast<std::size_t>(end - begin);
    std::vector<const char*> cuts{begin};
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const char* c = std::max(cuts.back(), begin + n * i / pieces.size());
        while (c < end && !separatorAt(c)) ++c;
        cuts.push_back(c);
    }
    cuts.push_back(end);
    // The process's helper threads (threads/crew.h), sleeping between windows.
    karvo::threads::forEachTask(pieces.size(), threadCount - 1, [&](std::size_t i) {
        try {
            convertPiece(cuts[i], cuts[i + 1], limit, pieces[i]);
        } catch (...) {
            pieces[i].fault = std::current_exception();
        }
    });
    for (const Piece& piece : pieces)
        if (piece.fault) std::rethrow_exception(piece.fault);
}

enum class Spread { Done, ReadAlone };

// The heights after the counts, converted on `threadCount` threads a window of the file at a
// time and taken into the grid in file order. ReadAlone when the file holds a token longer
// than any number or fails a read before the grid is full: the reading on one thread settles
// those as it always has.
Spread readHeightsSpread(TokenStream& tokens, ByteReader& reader, std::size_t count, float limit,
                         const std::function<bool()>& abandoned, unsigned threadCount,
                         std::size_t bytesPerThread, NumericReadResult& r) {
    GraphData& g = r.data;
    const std::size_t window = std::max<std::size_t>(1, bytesPerThread) * threadCount;
    std::vector<char> bytes(tokens.buffered().begin(), tokens.buffered().end());
    bool eof = tokens.atEnd();
    std::vector<Piece> pieces;
    while (g.ZGrid.size() < count) {
        if (abandoned && abandoned()) {
            r.stop = NumericStop::BadData;
            return Spread::Done;
        }
        const std::size_t want = bytes.size() + window;
        while (!eof && bytes.size() < want) {
            const std::size_t have = bytes.size();
            bytes.resize(want);
            const auto n = reader.read(bytes.data() + have, want - have);
            if (!n) return Spread::ReadAlone;
            bytes.resize(have + *n);
            if (*n == 0) eof = true;
        }
        // Up to the last separator; the token after it may go on in the next window.
        std::size_t whole = bytes.size();
        if (!eof) {
            while (whole > 0 && !separatorAt(&bytes[whole - 1])) --whole;
        }
        // The pieces keep their memory from window to window.
        pieces.resize(threadCount * kPiecesPerThread);
        for (Piece& piece : pieces) {
            piece.values.clear();
            piece.end = Piece::End::Whole;
            piece.firstBeyondLimit = static_cast<std::size_t>(-1);
            piece.min = kNoMin;
            piece.max = kNoMax;
        }
        convertPieces(bytes.data(), bytes.data() + whole, limit, threadCount, pieces);
        for (const Piece& piece : pieces) {
            const std::size_t take = std::min(count - g.ZGrid.size(), piece.values.size());
            if (take == piece.values.size() && piece.firstBeyondLimit >= take) {
                g.ZGrid.insert(g.ZGrid.end(), piece.values.begin(), piece.values.end());
                if (piece.min < g.ZDataMin) g.ZDataMin = piece.min;
                if (piece.max > g.ZDataMax) g.ZDataMax = piece.max;
            } else {
                for (std::size_t k = 0; k < take; ++k) {
                    const float v = piece.values[k];
                    if (!(-limit < v && v < limit)) {
                        r.stop = NumericStop::DigitLimit;
                        return Spread::Done;
                    }
                    g.ZGrid.push_back(v);
                    if (v < g.ZDataMin) g.ZDataMin = v;
                    if (v > g.ZDataMax) g.ZDataMax = v;
                }
            }
            if (g.ZGrid.size() == count) return Spread::Done;
            if (piece.end == Piece::End::NotAHeight) {
                r.stop = NumericStop::BadData;
                return Spread::Done;
            }
            if (piece.end == Piece::End::TooLong) return Spread::ReadAlone;
        }
        if (eof) {
            r.stop = NumericStop::BadData;  // too few heights
            return Spread::Done;
        }
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(whole));
        if (bytes.size() > TokenStream::kMaxToken) return Spread::ReadAlone;
    }
    return Spread::Done;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A value of the file as the reading counts them (the byte order mark skipped): the line it
// stands on and its first bytes.
struct Located {
    bool found = false;
    std::size_t line = 1;
    std::string token;
};

// Finds value `index` (from 1) of `source`, reading it again from the start.
Located locateValue(const Source& source, std::size_t index) {
    Located at;
    const std::unique_ptr<ByteReader> reader = source.open(nullptr);
    if (!reader) return at;
    constexpr std::size_t kKept = 256;
    std::vector<char> buffer(1 << 16);
    std::size_t values = 0;
    bool inToken = false;
    bool afterCr = false;
    bool start = true;
    std::size_t bomLeft = kByteOrderMark.size();
    for (;;) {
        const auto n = reader->read(buffer.data(), buffer.size());
        if (!n || *n == 0) break;
        for (std::size_t i = 0; i < *n; ++i) {
            const char c = buffer[i];
            if (start && bomLeft > 0 && c == kByteOrderMark[kByteOrderMark.size() - bomLeft]) {
                if (--bomLeft == 0) start = false;
                continue;
            }
            if (start && bomLeft < kByteOrderMark.size()) {
                // Only the start of a mark: its bytes belong to the first value after all.
                at.token.assign(kByteOrderMark.substr(0, kByteOrderMark.size() - bomLeft));
                inToken = true;
                values = 1;
            }
            start = false;
            if (isNumericSeparator(c)) {
                if (inToken && values == index) {
                    at.found = true;
                    return at;
                }
                inToken = false;
                if (c == '\n' && !afterCr) ++at.line;
                if (c == '\r') ++at.line;
                afterCr = c == '\r';
                continue;
            }
            afterCr = false;
            if (!inToken) {
                inToken = true;
                ++values;
                if (values == index) at.token.clear();
            }
            if (values == index && at.token.size() < kKept) at.token += c;
        }
    }
    at.found = inToken && values == index;
    return at;
}

// "line 3, value 14 (height 12 of 100)" or "line 1, value 2 (YN)".
std::string placeOf(const Located& at, std::size_t index, std::size_t count) {
    std::string place = "line " + std::to_string(at.line) + ", value " + std::to_string(index);
    if (index == 1) return place + " (XN)";
    if (index == 2) return place + " (YN)";
    return place + " (height " + std::to_string(index - 2) + " of " + std::to_string(count) + ")";
}

// A height as a detail shows it: at most 7 significant digits, as the float holds them.
std::string shownNumber(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v));
    return text;
}

std::string tooLargeDetail(std::int16_t xn, std::int16_t yn) {
    return "a grid of XN = " + std::to_string(xn) + " by YN = " + std::to_string(yn) +
           " cannot be drawn: with the format file's IPL its working arrays go beyond their "
           "16-bit bounds or the memory left";
}

// What stopped the reading of `r`: the value it stopped at, found again in the file.
std::string describeStop(const Source& source, const NumericReadResult& r, std::size_t count,
                         int ZND) {
    const GraphData& g = r.data;
    switch (r.stop) {
        case NumericStop::None:
            return {};
        case NumericStop::BadCount:
            return "XN = " + std::to_string(g.XN) + " and YN = " + std::to_string(g.YN) +
                   " (the first two values): a grid needs at least 2 by 2 points";
        case NumericStop::FlatRange:
            return "every one of the " + std::to_string(count) + " heights is " +
                   shownNumber(g.ZDataMin) +
                   ", and ZMN = ZMX in the format file asks for the range of the heights";
        case NumericStop::DigitLimit:
        case NumericStop::BadData:
            break;
    }
    if (count == 0) {
        // Which count stopped the reading is not kept: the first one that does not read.
        for (std::size_t k = 1; k <= 2; ++k) {
            const Located c = locateValue(source, k);
            if (!c.found)
                return k == 1 ? std::string(
                                    "the file holds no values: it must start with XN "
                                    "and YN")
                              : "the file ends after XN: YN and the heights are missing";
            if (parseInteger(c.token)) continue;
            std::string why = placeOf(c, k, 0) + ": " + whyNotAValue(c.token, true);
            if (k == 1 && !parseNumber(c.token) && !c.token.starts_with("\xFF\xFE") &&
                !c.token.starts_with("\xFE\xFF"))
                why +=
                    " (the file starts with the counts XN and YN; a header line such as "
                    "\"x,y,z\" is not read)";
            return why;
        }
        return "the file could not be read to its end";
    }
    const std::size_t index = g.ZGrid.size() + 3;
    const Located at = locateValue(source, index);
    if (!at.found)
        return "the file ends after " + std::to_string(g.ZGrid.size()) + " of " +
               std::to_string(count) + " heights (XN = " + std::to_string(g.XN) +
               ", YN = " + std::to_string(g.YN) + ")";
    if (r.stop == NumericStop::DigitLimit)
        return placeOf(at, index, count) + " is " + at.token + "; " + digitRule("ZND", ZND);
    if (!parseSingle(at.token))
        return placeOf(at, index, count) + ": " + whyNotAValue(at.token, false);
    return "the file could not be read to its end (after " + std::to_string(g.ZGrid.size()) +
           " of " + std::to_string(count) + " heights)";
}

// A grid already read, taken as its file would be read: the same checks of the counts and of
// each height in file order, the extremes found the same way; the detail of a stop names the
// height by its place in the grid.
void readGrid(const GraphData& grid, const NumericChecks& checks, NumericReadResult& r) {
    GraphData& g = r.data;
    g.XN = grid.XN;
    g.YN = grid.YN;
    const std::size_t count = static_cast<std::size_t>(std::max<std::int16_t>(g.XN, 0)) *
                              static_cast<std::size_t>(std::max<std::int16_t>(g.YN, 0));
    const auto stop = [&](NumericStop s, std::string detail) {
        r.stop = s;
        r.detail = std::move(detail);
    };
    const auto place = [&](std::size_t k) {
        const std::size_t xn = static_cast<std::size_t>(g.XN);
        return "height " + std::to_string(k + 1) + " of " + std::to_string(count) + " (X index " +
               std::to_string(k % xn + 1) + ", Y index " + std::to_string(k / xn + 1) + ")";
    };
    if (g.XN <= 1 || g.YN <= 1)
        return stop(NumericStop::BadCount, "XN = " + std::to_string(g.XN) +
                                               " and YN = " + std::to_string(g.YN) +
                                               ": a grid needs at least 2 by 2 points");
    if (checks.beforeHeights && !checks.beforeHeights(g.XN, g.YN))
        return stop(NumericStop::BadData, tooLargeDetail(g.XN, g.YN));
    if (grid.ZGrid.size() < count)
        return stop(NumericStop::BadData, "the grid holds " + std::to_string(grid.ZGrid.size()) +
                                              " of " + std::to_string(count) + " heights");
    const float limit = digitLimit(checks.ZND);
    g.ZGrid.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (checks.abandoned && (k & 0xffff) == 0 && checks.abandoned())
            return stop(NumericStop::BadData, {});
        const float v = grid.ZGrid[k];
        if (!std::isfinite(v))
            return stop(NumericStop::BadData, place(k) + " is not a finite number");
        if (!(-limit < v && v < limit))
            return stop(NumericStop::DigitLimit,
                        place(k) + " is " + shownNumber(v) + "; " + digitRule("ZND", checks.ZND));
        g.ZGrid.push_back(v);
        if (v < g.ZDataMin) g.ZDataMin = v;
        if (v > g.ZDataMax) g.ZDataMax = v;
    }
    if (checks.autoRange && g.ZDataMax == g.ZDataMin)
        return stop(NumericStop::FlatRange,
                    "every one of the " + std::to_string(count) + " heights is " +
                        shownNumber(g.ZDataMin) +
                        ", and ZMN = ZMX in the format file asks for the range of the heights");
}

}  // namespace

NumericReadResult readNumeric(const Source& source, const NumericChecks& checks,
                              const NumericThreads& threads) {
    NumericReadResult result;
    GraphData& g = result.data;
    std::size_t count = 0;
    // The detail of a stop is found after it: the reading itself keeps no positions.
    auto stop = [&](NumericStop s) {
        result.stop = s;
        if (!(checks.abandoned && checks.abandoned()))
            result.detail = describeStop(source, result, count, checks.ZND);
        return std::move(result);
    };

    if (source.grid() != nullptr) {
        readGrid(*source.grid(), checks, result);
        return result;
    }
    FileError error = FileError::None;
    int systemError = 0;
    const std::unique_ptr<ByteReader> reader = source.open(&error, &systemError);
    if (!reader) {
        result.stop = NumericStop::BadData;
        result.detail = "cannot be read: " + fileErrorReason(error, systemError);
        return result;
    }
    const std::size_t fileSize = reader->size();
    TokenStream tokens(*reader);
    std::string_view token;

    std::optional<std::int16_t> counts[2];
    bool first = true;
    for (auto& c : counts) {
        if (tokens.next(token) != TokenStream::Status::Token) return stop(NumericStop::BadData);
        if (first && token.starts_with(kByteOrderMark)) {
            token.remove_prefix(kByteOrderMark.size());
            if (token.empty() && tokens.next(token) != TokenStream::Status::Token)
                return stop(NumericStop::BadData);
        }
        first = false;
        c = parseInteger(token);
        if (!c) return stop(NumericStop::BadData);
    }
    g.XN = *counts[0];
    g.YN = *counts[1];
    if (g.XN <= 1 || g.YN <= 1) return stop(NumericStop::BadCount);
    if (checks.beforeHeights && !checks.beforeHeights(g.XN, g.YN)) {
        result.stop = NumericStop::BadData;
        result.detail = tooLargeDetail(g.XN, g.YN);
        return result;
    }

    count = static_cast<std::size_t>(g.XN) * static_cast<std::size_t>(g.YN);
    // Every height takes at least two bytes of the file (a digit and a separator).
    g.ZGrid.reserve(std::min(count, fileSize / 2 + 1));
    const float limit = digitLimit(checks.ZND);
    // By default a helper for every kBytesPerReader of the file, at least one, as many as the
    // cores allow: each new one costs its start and its fresh memory, which a file of a few
    // megabytes does not repay (docs/benchmarks.md).
    const unsigned threadCount =
        fileSize < threads.fromBytes ? 1
        : threads.threads > 0
            ? threads.threads
            : 1 + static_cast<unsigned>(std::min<std::size_t>(
                      karvo::threads::threadsBeside(karvo::threads::kNumericReaders),
                      std::max<std::size_t>(1, fileSize / kBytesPerReader)));
    if (threadCount > 1 &&
        readHeightsSpread(tokens, *reader, count, limit, checks.abandoned, threadCount,
                          threads.bytesPerThread, result) == Spread::Done) {
        if (result.stop != NumericStop::None) return stop(result.stop);
    } else if (threadCount > 1) {
        // Read again from the start on this thread; the counts were taken already.
        g.ZGrid.clear();
        g.ZDataMin = kNoMin;
        g.ZDataMax = kNoMax;
        const std::unique_ptr<ByteReader> again = source.open(nullptr);
        if (!again) return stop(NumericStop::BadData);
        TokenStream fromStart(*again);
        for (int i = 0; i < 2; ++i) {
            if (fromStart.next(token) != TokenStream::Status::Token)
                return stop(NumericStop::BadData);
            if (i == 0 && token == kByteOrderMark &&
                fromStart.next(token) != TokenStream::Status::Token)
                return stop(NumericStop::BadData);
        }
        const NumericStop s = readHeightsHere(fromStart, count, limit, checks.abandoned, g);
        if (s != NumericStop::None) return stop(s);
    } else {
        const NumericStop s = readHeightsHere(tokens, count, limit, checks.abandoned, g);
        if (s != NumericStop::None) return stop(s);
    }
    if (checks.autoRange && g.ZDataMax == g.ZDataMin) return stop(NumericStop::FlatRange);
    return result;
}

}  // namespace karvo::model
