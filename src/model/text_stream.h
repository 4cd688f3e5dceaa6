// SPDX-License-Identifier: MIT
// The text of an input file as decodeText gives it, handed out a block at a time, so that a
// reader that needs only its start reads only that much.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "japanese/cp932.h"
#include "model/source.h"
#include "model/text_file.h"

namespace karvo::model {

/// A reading of a TextStream that failed: why, and the system's errno.
struct TextReadError {
    FileError error = FileError::Unreadable;
    int systemError = 0;
};

/// The text of `source` (decodeText's: UTF-8 as it is, its byte-order mark dropped, when the
/// whole input is UTF-8; otherwise decoded from CP932), a block at a time. Text of ASCII bytes
/// only is the same either way, so the encoding is decided only at the first other byte: the
/// input is then read once more, from its start, in blocks and without holding it, as far as
/// it is UTF-8 (to its end when it is all UTF-8). Memory follows the block size, not the input.
/// The readings throw TextReadError when the input cannot be read, also for want of memory.
class TextStream {
  public:
    /// `blockBytes`: how much is read at a time.
    explicit TextStream(const Source& source, std::size_t blockBytes = std::size_t{1} << 16);
    ~TextStream();
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    /// Opens the input, if next() has not: so that one that cannot be opened is known before
    /// anything is done with its text.
    void open();

    /// Replaces `text` with the next text of the input: false, with `text` empty, at its end.
    bool next(std::string& text);

    /// The bytes of text handed out so far.
    [[nodiscard]] std::uint64_t handedOut() const { return m_handedOut; }

    /// The bytes of the whole text lie within [low, high].
    struct Bounds {
        std::uint64_t low = 0, high = 0;
    };
    /// Bounds of the whole text's size, from the input's size and what was read of it: exact
    /// once the encoding is known to be UTF-8 or the input was read to its end.
    [[nodiscard]] Bounds sizeBounds() const;
    /// The whole text's size exactly. Unless sizeBounds() knows it, the encoding is decided
    /// and, for CP932, the input read once more to its end (in blocks, none held).
    [[nodiscard]] std::uint64_t exactSize();

    /// How many times the input was opened (the reading, and one more for each look ahead).
    [[nodiscard]] int openings() const { return m_openings; }

  private:
    enum class Encoding { Undecided, Utf8, Cp932 };
    std::unique_ptr<ByteReader> openReader();
    std::size_t readSome(ByteReader& reader, char* to);
    void decide();
    void hand(std::string_view raw, bool atStart, std::string& text);

    const Source& m_source;
    std::size_t m_blockBytes;
    std::unique_ptr<ByteReader> m_reader;
    std::unique_ptr<char[]> m_block;
    Encoding m_encoding = Encoding::Undecided;
    japanese::Cp932Decoder m_cp932;
    std::uint64_t m_size = 0;  // the input's size when it was opened
    std::uint64_t m_read = 0;  // its bytes read
    std::uint64_t m_handedOut = 0;
    std::optional<std::uint64_t> m_exactSize;
    bool m_ended = false;
    int m_openings = 0;
};

}  // namespace karvo::model
