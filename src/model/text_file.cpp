// SPDX-License-Identifier: MIT
// Whole-file and leading-line reads, the encoding rule and the line-end rule of the program's
// input files.
#include "model/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "japanese/cp932.h"

namespace karvo::model {

namespace {

// Counts line ends (CR LF, LF or CR) over the blocks of a file, a CR LF split between two
// blocks included.
class LineEnds {
  public:
    // With 0 wanted, done() holds from the start, so readLinesFrom returns an empty string without
    // reading.
    explicit LineEnds(std::size_t wanted) : m_left(wanted) {}

    /// How much of `block` belongs to the lines wanted: up to the last one's end (a CR LF
    /// whole, also when the LF starts the next block), or all of it.
    std::size_t take(std::string_view block) {
        if (m_left == kAllLines) return block.size();
        if (m_left == 0) {
            // Only the LF of the last line's CR LF may still be missing.
            const bool lf = m_afterCr && !block.empty() && block.front() == '\n';
            m_afterCr = false;
            return lf ? 1 : 0;
        }
        for (std::size_t i = 0; i < block.size(); ++i) {
            const char c = block[i];
            const bool lfOfCrLf = c == '\n' && m_afterCr;
            m_afterCr = c == '\r';
            // The count drops only at a line end that is not the LF of a CR LF. For two lines of
            // "a\r\nb\n", the CR takes it from 2 to 1, the LF after it is skipped, and the last LF
            // brings it to 0, so 5 bytes are taken.
            if (lfOfCrLf || (c != '\r' && c != '\n') || --m_left > 0) continue;
            // The byte after the CR is in this block, so nothing is left pending. When the CR is
            // the block's last byte, m_afterCr stays set and the next call settles it.
            if (c == '\r' && i + 1 < block.size()) {
                m_afterCr = false;
                return block[i + 1] == '\n' ? i + 2 : i + 1;
            }
            return i + 1;
        }
        return block.size();
    }
    // After a CR at the end of a block one more block is needed, to see whether an LF follows.
    [[nodiscard]] bool done() const { return m_left == 0 && !m_afterCr; }

  private:
    std::size_t m_left;
    bool m_afterCr = false;
};

class FileReader : public ByteReader {
  public:
    // Takes ownership of the descriptor, which the destructor closes.
    FileReader(int fd, std::size_t size) : m_fd(fd), m_size(size) {}
    ~FileReader() override { ::close(m_fd); }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    std::optional<std::size_t> read(char* to, std::size_t size) override {
        for (;;) {
            const ssize_t n = ::read(m_fd, to, size);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR && errno != EAGAIN) return std::nullopt;
        }
    }
    std::size_t size() const override { return m_size; }

  private:
    int m_fd;
    std::size_t m_size;
};

}  // namespace

std::unique_ptr<ByteReader> openInputFile(const std::string& path, FileError* error,
                                          int* systemError) {
    const auto fail = [&](FileError e, int code) -> std::unique_ptr<ByteReader> {
        if (error) *error = e;
        if (systemError) *systemError = code;
        return nullptr;
    };
    // O_NONBLOCK keeps a FIFO from blocking the open; such a path is refused right after.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // errno is saved before any further call can overwrite it.
        const int code = errno;
        return fail(code == ENOENT || code == ENOTDIR ? FileError::NotFound : FileError::Unreadable,
                    code);
    }
    struct stat st = {};
    // The check is made on the open descriptor, not on the path, so it holds for the very file
    // that will be read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(FileError::Unreadable, code);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // Code 0 tells fileErrorReason that the system gave no reason, so it uses its own wording
        // for a device or a pipe.
        return fail(FileError::NotRegular, S_ISDIR(st.st_mode) ? EISDIR : 0);
    }
    if (error) *error = FileError::None;
    if (systemError) *systemError = 0;
    return std::make_unique<FileReader>(fd, static_cast<std::size_t>(st.st_size));
}

// A systemError of 0 means that no errno is known; the text then depends on the error alone.
std::string fileErrorReason(FileError error, int systemError) {
    switch (error) {
        case FileError::None:
            return {};
        case FileError::NotRegular:
            if (systemError == EISDIR) return std::strerror(EISDIR);
            return "not a regular file (a device is never read)";
        case FileError::NotFound:
            return std::strerror(systemError != 0 ? systemError : ENOENT);
        case FileError::Unreadable:
            if (systemError != 0) return std::strerror(systemError);
            return "it could not be read whole (a read error, or not enough memory)";
    }
    return {};
}

std::optional<std::string> readLinesFrom(ByteReader& reader, std::size_t lines, FileError* error) {
    std::string bytes;
    LineEnds ends(lines);
    try {
        // The size is only a hint: the loop below still reads until the reader reports its end.
        // Reserving inside the try turns a lack of memory into Unreadable.
        if (lines == kAllLines) bytes.reserve(reader.size());
        char buffer[1 << 16];
        while (!ends.done()) {
            const auto n = reader.read(buffer, sizeof buffer);
            if (!n) {
                if (error) *error = FileError::Unreadable;
                return std::nullopt;
            }
            // An input with fewer lines than wanted is no error; what it has is returned.
            if (*n == 0) break;
            const std::string_view block(buffer, *n);
            // Bytes of the block past the last wanted line are dropped although the reader has
            // already moved past them, so the reader cannot be used to go on from the next line.
            bytes.append(block.substr(0, ends.take(block)));
        }
    } catch (const std::bad_alloc&) {
        if (error) *error = FileError::Unreadable;
        return std::nullopt;
    }
    if (error) *error = FileError::None;
    return bytes;
}

std::optional<std::string> readFileBytes(const std::string& path, FileError* error) {
    return readFileLines(path, kAllLines, error);
}

std::optional<std::string> readFileLines(const std::string& path, std::size_t lines,
                                         FileError* error) {
    const auto reader = openInputFile(path, error);
    if (!reader) return std::nullopt;
    return readLinesFrom(*reader, lines, error);
}

std::string_view leadingLines(std::string_view bytes, std::size_t lines) {
    // The text is a single block here, so a CR as its last byte simply ends the line.
    return bytes.substr(0, LineEnds(lines).take(bytes));
}

// Skips ASCII in wide steps, then checks one character at a time and returns to the wide steps
// after each. Empty input is valid.
bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        // Thirty-two, then eight bytes of ASCII at a time: long lines of plain text are the
        // common case.
        std::uint64_t word = 0;
        while (i + 4 * sizeof word <= n) {
            std::uint64_t words[4];
            std::memcpy(words, s.data() + i, sizeof words);
            // A byte outside ASCII has its top bit set, so one mask over the combined words tests
            // all 32 bytes. On a hit, the loop of eight bytes narrows down the place.
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080u) != 0) break;
            i += sizeof words;
        }
        while (i + sizeof word <= n) {
            std::memcpy(&word, s.data() + i, sizeof word);
            if ((word & 0x8080808080808080u) != 0) break;
            i += sizeof word;
        }
        if (i >= n) break;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        std::uint32_t cp = 0;
        // C0 and C1 could start only overlong forms, and bytes from F5 up only values past
        // U+10FFFF, so neither is accepted as a first byte.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        // The index of the character's last byte must lie inside the text; a character cut off at
        // the end is invalid.
        if (i + static_cast<std::size_t>(extra) >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0u) != 0x80u) return false;
            // Each following byte adds six bits: E3 81 82 starts as 3, becomes 0xC1 and then
            // 0x3042.
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Checks all complete characters of a piece and keeps a cut last one for the next call. After a
// failure further pieces are ignored, so the result stays false.
void Utf8Check::add(std::string_view piece) {
    if (!m_valid) return;
    std::string joined;
    if (!m_pending.empty()) {
        // joined is declared outside this block because piece points into it until the end of the
        // method.
        joined = m_pending + std::string(piece);
        piece = joined;
    }
    // A last character that the piece cuts waits for the next piece.
    std::size_t cut = piece.size();
    // Walks back over continuation bytes to the last byte that can start a character, which lies
    // at most four bytes from the end.
    for (std::size_t k = 1; k <= std::min<std::size_t>(4, piece.size()); ++k) {
        const auto b = static_cast<unsigned char>(piece[piece.size() - k]);
        if ((b & 0xC0u) == 0x80u) continue;
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // For a piece ending in E3 81, the first byte is found at k = 2 and announces three bytes,
        // so both wait. A character that is complete stays in the part checked now.
        if (length > k) cut = piece.size() - k;
        break;
    }
    if (!isValidUtf8(piece.substr(0, cut))) m_valid = false;
    // At most three bytes are kept, so memory does not grow with the input.
    m_pending.assign(piece.substr(cut));
}

std::string decodeText(std::string_view bytes) {
    if (isValidUtf8(bytes)) {
        // The mark is dropped only once the bytes have proved to be UTF-8; otherwise all of them
        // go to the CP932 decoder.
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        return std::string(bytes);
    }
    return japanese::decodeCp932(bytes);
}

// `from` must not be past the end of the text, or the length below would wrap around. In
// "ab\r\ncd" from 0, the line ends at 2 and the next starts at 4.
LineAt lineAt(std::string_view text, std::size_t from) {
    // memchr runs over a long line many times faster than a loop over its bytes or
    // find_first_of, which looks each byte up in its set.
    const char* start = text.data() + from;
    std::size_t length = text.size() - from;
    if (const void* cr = std::memchr(start, '\r', length))
        length = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
    // Only the bytes before the CR are searched, so an LF found here comes first and replaces it.
    if (const void* lf = std::memchr(start, '\n', length))
        length = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
    LineAt line;
    line.end = from + length;
    line.next = line.end;
    // At the end of the text there is no line end to step over, so end and next are both the
    // text's size.
    if (line.next < text.size()) {
        const bool crLf =
            text[line.next] == '\r' && line.next + 1 < text.size() && text[line.next + 1] == '\n';
        line.next += crLf ? 2 : 1;
    }
    return line;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    // Each step moves on by at least one byte, since even an empty line has its end skipped; this
    // is what ends the loop. "a\n\nb" gives "a", "" and "b", and empty text gives no lines.
    for (std::size_t start = 0; start < text.size();) {
        const LineAt line = lineAt(text, start);
        lines.emplace_back(text.substr(start, line.end - start));
        start = line.next;
    }
    return lines;
}

}  // namespace karvo::model
