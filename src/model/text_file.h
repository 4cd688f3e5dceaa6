// SPDX-License-Identifier: MIT
// Reading the program's input files: whole-file and leading-line reads that refuse folders
// and devices, the encoding rule (UTF-8 when valid, CP932 otherwise) and the line-end rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karvo::model {

/// Why a file could not be read.
enum class FileError {
    None,
    NotFound,    ///< the path does not exist
    NotRegular,  ///< a folder, a device or a pipe: never read (a device may never end)
    Unreadable,  ///< no permission, or a read error
};

/// Hands out the bytes of one input a block at a time.
class ByteReader {
  public:
    virtual ~ByteReader() = default;
    /// Reads up to `size` bytes into `to`: the count read, 0 at the end, none on a read error.
    [[nodiscard]] virtual std::optional<std::size_t> read(char* to, std::size_t size) = 0;
    /// The input's size in bytes when it was opened (a hint for buffers).
    [[nodiscard]] virtual std::size_t size() const = 0;
};

/// The program's one way to open an input file: `path` (UTF-8) opened for reading only when
/// it is a regular file. Folders, devices and pipes are refused before anything is read, so
/// a path such as /dev/zero or a FIFO returns at once. None, with `error` set, when the file
/// cannot be opened; `systemError`, when given, then gets the system's errno (EISDIR for a
/// folder, 0 for a device or a pipe).
[[nodiscard]] std::unique_ptr<ByteReader> openInputFile(const std::string& path, FileError* error,
                                                        int* systemError = nullptr);

/// Why a file could not be read, in English, for a message's detail: the system's own words
/// (strerror) where it gave a reason ("No such file or directory", "Permission denied").
[[nodiscard]] std::string fileErrorReason(FileError error, int systemError);

/// Reads what is left of `reader`, up to the end of its line `lines` (CR LF, LF or CR; the
/// end itself included) or all of it when `lines` is kAllLines: the rest is never read, so
/// memory follows the lines wanted. More than the memory left is Unreadable.
[[nodiscard]] std::optional<std::string> readLinesFrom(ByteReader& reader, std::size_t lines,
                                                       FileError* error);

/// Every line of an input.
inline constexpr std::size_t kAllLines = static_cast<std::size_t>(-1);

/// Reads the whole regular file at `path` (UTF-8 path). Folders, devices and pipes are
/// refused before anything is read, so a path such as /dev/zero returns at once. A file too
/// large for the memory left is Unreadable.
[[nodiscard]] std::optional<std::string> readFileBytes(const std::string& path, FileError* error);

/// Reads the regular file at `path` as readFileBytes does, but only up to the end of its
/// line `lines` (CR LF, LF or CR; the end itself included): the rest of the file is never
/// read, so memory follows the lines wanted, not the file's size.
[[nodiscard]] std::optional<std::string> readFileLines(const std::string& path, std::size_t lines,
                                                       FileError* error);

/// The start of `bytes` up to the end of line `lines` (CR LF, LF or CR), or all of it.
[[nodiscard]] std::string_view leadingLines(std::string_view bytes, std::size_t lines);

/// True when `bytes` are well-formed UTF-8.
[[nodiscard]] bool isValidUtf8(std::string_view bytes);

/// Tells whether bytes handed over in pieces are well-formed UTF-8 together, as isValidUtf8
/// tells of them all at once; a character may be split between two pieces.
class Utf8Check {
  public:
    /// The next piece.
    void add(std::string_view piece);
    /// True when all pieces so far are UTF-8 and none ends inside a character.
    [[nodiscard]] bool valid() const { return m_valid && m_pending.empty(); }
    /// True once a piece held a byte that no later piece can make UTF-8.
    [[nodiscard]] bool failed() const { return !m_valid; }

  private:
    bool m_valid = true;
    std::string m_pending;  // the start of a character cut by the end of a piece
};

/// Text of a file in UTF-8: the bytes as they are when they are valid UTF-8 (a leading
/// byte-order mark dropped), otherwise decoded from CP932 by japanese::decodeCp932: bytes that
/// CP932 cannot decode become U+FFFD, so no input is lost beyond the bad bytes themselves.
[[nodiscard]] std::string decodeText(std::string_view bytes);

/// The line of `text` that starts at `from`: where it ends (its first CR or LF, or the end of
/// the text) and where the next line starts (after its CR LF, LF or CR). The one rule of line
/// ends of the data files; readers that take a file block by block keep to it across blocks.
struct LineAt {
    std::size_t end = 0;
    std::size_t next = 0;
};
[[nodiscard]] LineAt lineAt(std::string_view text, std::size_t from);

/// Splits `text` into lines ended by CR LF, LF or CR. A last line without an end is kept;
/// an end at the very end of the text adds no empty line.
[[nodiscard]] std::vector<std::string> splitLines(std::string_view text);

}  // namespace karvo::model
