// SPDX-License-Identifier: MIT
// Checked parse of a Windows Metafile: every read is bounds-checked, so a truncated or
// inconsistent file ends in a WmfError.
#include "metafile/wmf_reader.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <functional>

namespace karvo::surface {
namespace {

constexpr std::size_t kHeaderWords = 9;
constexpr std::size_t kRecordPrefixWords = 3;

// Little-endian reads from a byte span that refuse to go past its end.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint16_t u16() {
        need(2);
        const auto value = static_cast<std::uint16_t>(m_bytes[m_at] | (m_bytes[m_at + 1] << 8));
        m_at += 2;
        return value;
    }
    std::uint32_t u32() {
        // Read in a statement of its own: the operands of | may be evaluated in either order, and
        // the low WORD has to come first.
        const std::uint32_t low = u16();
        return low | (static_cast<std::uint32_t>(u16()) << 16);
    }
    [[nodiscard]] std::size_t left() const { return m_bytes.size() - m_at; }
    /// Reads `words.size()` WORDs at once.
    void words(std::span<std::uint16_t> words) {
        need(2 * words.size());
        const std::uint8_t* from = m_bytes.data() + m_at;
        if constexpr (std::endian::native == std::endian::little) {
            if (!words.empty()) std::memcpy(words.data(), from, 2 * words.size());
        } else {
            for (std::size_t k = 0; k < words.size(); ++k)
                words[k] = static_cast<std::uint16_t>(from[2 * k] | (from[2 * k + 1] << 8));
        }
        m_at += 2 * words.size();
    }

  private:
    // Comparing with what is left, not m_at + n with the size, cannot overflow. m_at moves only
    // after this check, so left() cannot wrap.
    void need(std::size_t n) const {
        if (left() < n) throw WmfError("metafile truncated");
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

WmfPlaceable readPlaceable(ByteReader& in) {
    std::uint16_t words[10];
    std::uint16_t checksum = 0;
    // The checksum is the XOR of these ten WORDs, key included, so the key is read again here.
    // Words 2, 8 and 9 serve it alone.
    for (std::uint16_t& w : words) {
        w = in.u16();
        checksum ^= w;
    }
    if (in.u16() != checksum) throw WmfError("placeable header checksum mismatch");
    const auto s = [&](int i) { return static_cast<std::int16_t>(words[i]); };
    return {s(3), s(4), s(5), s(6), words[7]};
}

WmfHeader readHeader(ByteReader& in) {
    WmfHeader h;
    h.type = in.u16();
    h.headerSize = in.u16();
    h.version = in.u16();
    h.size = in.u32();
    h.noObjects = in.u16();
    h.maxRecord = in.u32();
    h.noParameters = in.u16();
    if (h.type != 1 && h.type != 2)
        throw WmfError("not a metafile: header type " + std::to_string(h.type));
    if (h.headerSize != kHeaderWords) throw WmfError("header size is not 9 WORDs");
    if (h.version != 0x0100 && h.version != 0x0300) throw WmfError("unknown metafile version");
    return h;
}

std::string hex(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

Rgb colorAt(const WmfRecord& r, std::size_t i) {
    // Red is the low byte: WORDs 0x3412 and 0x0056 make 0x00563412, so red is 0x12, green 0x34 and
    // blue 0x56. The top byte is ignored.
    const std::uint32_t c = r.u32(i);
    return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
            static_cast<std::uint8_t>(c >> 16)};
}

}  // namespace

std::uint16_t WmfRecord::u16(std::size_t i) const {
    // The typed readers all get their parameters through this check, so a short record ends in
    // WmfError, not in a read past the vector.
    if (i >= params.size()) throw WmfError("record " + hex(function) + " has too few parameters");
    return params[i];
}

std::int16_t WmfRecord::i16(std::size_t i) const { return static_cast<std::int16_t>(u16(i)); }

std::uint32_t WmfRecord::u32(std::size_t i) const {
    return u16(i) | (static_cast<std::uint32_t>(u16(i + 1)) << 16);
}

std::string WmfRecord::bytes(std::size_t firstWord, std::size_t count) const {
    std::string out;
    out.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint16_t w = u16(firstWord + k / 2);
        out += static_cast<char>(k % 2 == 0 ? w & 0xFF : w >> 8);
    }
    return out;
}

DevPoint WmfRecord::point() const { return {i16(1), i16(0)}; }

std::vector<DevPoint> WmfRecord::points() const {
    const std::size_t n = u16(0);
    // The match is exact, so surplus WORDs are refused as well: 2 points need 5. Here x comes
    // first, unlike in point().
    if (params.size() != 1 + 2 * n) throw WmfError("point count does not match the record size");
    std::vector<DevPoint> out(n);
    for (std::size_t k = 0; k < n; ++k) out[k] = {i16(1 + 2 * k), i16(2 + 2 * k)};
    return out;
}

WmfPen WmfRecord::pen() const { return {u16(0), i16(1), colorAt(*this, 3)}; }

WmfBrush WmfRecord::brush() const { return {u16(0), colorAt(*this, 1), u16(3)}; }

WmfFont WmfRecord::font() const {
    // After five WORDs come 8 flag bytes in WORDs 5 to 8 and 32 face bytes in 9 to 24, so a font
    // record needs 25 parameter WORDs even for a short name.
    const std::string flags = bytes(5, 8);
    const auto flag = [&](int k) { return static_cast<std::uint8_t>(flags[k]); };
    std::string face = bytes(9, 32);
    face.resize(face.find('\0') == std::string::npos ? face.size() : face.find('\0'));
    return {i16(0),  i16(1),  i16(2),  i16(3),  i16(4),  flag(0), flag(1),
            flag(2), flag(3), flag(4), flag(5), flag(6), flag(7), std::move(face)};
}

std::string WmfRecord::text() const { return bytes(1, u16(0)); }

DevPoint WmfRecord::textPoint() const {
    // An odd string fills up its last WORD, hence the rounding up: 3 bytes take WORDs 1 and 2, so
    // y is at 3 and x at 4.
    const std::size_t at = 1 + (u16(0) + 1) / 2;
    return {i16(at + 1), i16(at)};
}

WmfHeaders scanWmf(std::span<const std::uint8_t> bytes,
                   const std::function<void(const WmfRecord&)>& visit) {
    WmfHeaders head;
    ByteReader in(bytes);
    // A reader of its own peeks at the key, so `in` still stands at the start for either header.
    if (bytes.size() >= 4 && ByteReader(bytes).u32() == kWmfPlaceableKey)
        head.placeable = readPlaceable(in);
    head.header = readHeader(in);
    // The header is already consumed, so its 9 WORDs are added back: a file of just a header and
    // the EOF record has 6 bytes left, and 3 + 9 = 12.
    if (in.left() % 2 != 0 || in.left() / 2 + kHeaderWords != head.header.size)
        throw WmfError("mtSize does not match the file's length");

    std::size_t largest = 0;
    WmfRecord record;  // one record at a time, its parameters' room reused
    do {
        if (in.left() == 0) throw WmfError("metafile has no EOF record");
        const std::uint32_t size = in.u32();
        record.function = in.u16();
        // The first test keeps the subtraction from wrapping, and both come before the resize, so
        // a false size cannot ask for a huge allocation.
        if (size < kRecordPrefixWords || (size - kRecordPrefixWords) > in.left() / 2)
            throw WmfError("record size outside the file");
        record.params.resize(size - kRecordPrefixWords);
        for (std::uint16_t& w : record.params) w = in.u16();
        if (record.is(WmfFunction::Eof) && size != kRecordPrefixWords)
            throw WmfError("EOF record is not 3 WORDs");
        largest = std::max<std::size_t>(largest, size);
        // This runs before the checks below, and for the EOF record too; a visitor that must not
        // act on a faulty file has to wait for the return.
        visit(record);
    } while (!record.is(WmfFunction::Eof));
    if (in.left() != 0) throw WmfError("data after the EOF record");
    if (largest != head.header.maxRecord) throw WmfError("mtMaxRecord is not the largest record");
    return head;
}

void scanWmfRecords(std::span<const std::uint8_t> records, WmfRecord& record,
                    const std::function<void(const WmfRecord&)>& visit) {
    ByteReader in(records);
    // No EOF record is expected: an empty span visits nothing, and a record of function 0 does not
    // stop the loop.
    while (in.left() > 0) {
        const std::uint32_t size = in.u32();
        record.function = in.u16();
        if (size < kRecordPrefixWords || (size - kRecordPrefixWords) > in.left() / 2)
            throw WmfError("record size outside the pieces");
        record.params.resize(size - kRecordPrefixWords);
        in.words(record.params);
        visit(record);
    }
}

WmfFile readWmf(std::span<const std::uint8_t> bytes) {
    WmfFile file;
    // The assignment touches the base part only, so the records added during the scan stay. Each
    // is copied, as scanWmf reuses its record.
    static_cast<WmfHeaders&>(file) =
        scanWmf(bytes, [&](const WmfRecord& r) { file.records.push_back(r); });
    return file;
}

}  // namespace karvo::surface
