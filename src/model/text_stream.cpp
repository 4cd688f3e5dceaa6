// SPDX-License-Identifier: MIT
// The text of an input a block at a time, its encoding decided when a byte needs it.
#include "model/text_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace karvo::model {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where the first byte of `s` that is not ASCII is, or npos.
std::size_t firstNonAscii(std::string_view s) {
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= s.size(); i += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, s.data() + i, sizeof word);
        if ((word & 0x8080808080808080u) != 0) break;
    }
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return i;
    return std::string_view::npos;
}

}  // namespace

TextStream::TextStream(const Source& source, std::size_t blockBytes)
    : m_source(source), m_blockBytes(std::max<std::size_t>(blockBytes, 4)) {}

TextStream::~TextStream() = default;

std::unique_ptr<ByteReader> TextStream::openReader() {
    FileError error = FileError::None;
    int systemError = 0;
    auto reader = m_source.open(&error, &systemError);
    if (!reader) throw TextReadError{error, systemError};
    ++m_openings;
    return reader;
}

std::size_t TextStream::readSome(ByteReader& reader, char* to) {
    const auto n = reader.read(to, m_blockBytes);
    if (!n) throw TextReadError{FileError::Unreadable, 0};
    return *n;
}

void TextStream::open() {
    if (m_reader) return;
    m_reader = openReader();
    m_size = m_reader->size();
    try {
        m_block = std::make_unique<char[]>(m_blockBytes);
    } catch (const std::bad_alloc&) {
        throw TextReadError{FileError::Unreadable, 0};
    }
}

bool TextStream::next(std::string& text) {
    text.clear();
    open();
    try {
        while (text.empty() && !m_ended) {
            const bool atStart = m_read == 0;
            std::size_t n = readSome(*m_reader, m_block.get());
            // A byte-order mark is looked for in the first three bytes together.
            while (atStart && n > 0 && n < kByteOrderMark.size()) {
                const auto more = m_reader->read(m_block.get() + n, m_blockBytes - n);
                if (!more) throw TextReadError{FileError::Unreadable, 0};
                if (*more == 0) break;
                n += *more;
            }
            if (n == 0) {
                m_ended = true;
                if (m_encoding == Encoding::Cp932) m_cp932.add({}, true, text);
                break;
            }
            m_read += n;
            hand(std::string_view(m_block.get(), n), atStart, text);
        }
    } catch (const std::bad_alloc&) {
        throw TextReadError{FileError::Unreadable, 0};
    }
    m_handedOut += text.size();
    return !text.empty();
}

void TextStream::hand(std::string_view raw, bool atStart, std::string& text) {
    if (m_encoding == Encoding::Undecided) {
        const std::size_t other = firstNonAscii(raw);
        if (other == std::string_view::npos) {
            text.append(raw);
            return;
        }
        // The ASCII bytes before it are the same text in either encoding, and hold no
        // byte-order mark.
        text.append(raw.substr(0, other));
        decide();
        atStart = atStart && other == 0;
        raw.remove_prefix(other);
    }
    if (m_encoding == Encoding::Utf8) {
        if (atStart && raw.starts_with(kByteOrderMark)) raw.remove_prefix(kByteOrderMark.size());
        text.append(raw);
    } else {
        m_cp932.add(raw, false, text);
    }
}

void TextStream::decide() {
    // The whole input decides: UTF-8 when all of it is, CP932 from its first byte that is not.
    const auto reader = openReader();
    const auto block = std::make_unique<char[]>(m_blockBytes);
    Utf8Check utf8;
    std::uint64_t bytes = 0;
    std::string head;  // the first three bytes, for a byte-order mark
    for (;;) {
        const std::size_t n = readSome(*reader, block.get());
        if (n == 0) break;
        const std::string_view piece(block.get(), n);
        if (head.size() < kByteOrderMark.size())
            head.append(piece.substr(0, kByteOrderMark.size() - head.size()));
        bytes += n;
        utf8.add(piece);
        if (utf8.failed()) break;
    }
    if (!utf8.valid()) {
        m_encoding = Encoding::Cp932;
        return;
    }
    m_encoding = Encoding::Utf8;
    // Read to its end: the text's size is known.
    m_exactSize = bytes - (head == kByteOrderMark ? kByteOrderMark.size() : 0);
}

TextStream::Bounds TextStream::sizeBounds() const {
    if (m_exactSize) return {*m_exactSize, *m_exactSize};
    if (m_ended) return {m_handedOut, m_handedOut};
    // An input longer than its size said (a file of /proc) tells nothing of its rest.
    if (m_read >= m_size) return {m_handedOut, std::numeric_limits<std::uint64_t>::max()};
    const std::uint64_t rest = m_size - m_read;
    // A CP932 byte or pair gives 1 to 3 bytes of text; a byte-order mark gives none.
    const std::uint64_t waiting = m_cp932.waiting();
    return {m_handedOut + (rest > 8 ? rest / 3 : 0), m_handedOut + 3 * (rest + waiting)};
}

std::uint64_t TextStream::exactSize() {
    const Bounds bounds = sizeBounds();
    if (bounds.low == bounds.high) return bounds.low;
    try {
        if (m_encoding == Encoding::Undecided) decide();
        if (m_exactSize) return *m_exactSize;
        // CP932: the text of the whole input, counted as it is decoded.
        const auto reader = openReader();
        const auto block = std::make_unique<char[]>(m_blockBytes);
        japanese::Cp932Decoder cp932;
        std::string text;
        std::uint64_t size = 0;
        for (;;) {
            const std::size_t n = readSome(*reader, block.get());
            cp932.add(std::string_view(block.get(), n), n == 0, text);
            size += text.size();
            text.clear();
            if (n == 0) break;
        }
        m_exactSize = size;
        return size;
    } catch (const std::bad_alloc&) {
        throw TextReadError{FileError::Unreadable, 0};
    }
}

}  // namespace karvo::model
