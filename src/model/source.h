// SPDX-License-Identifier: MIT
// Where the readers take a data file from: the file at a path, opened when it is read, its
// bytes already in memory (the tests, the fuzzers, the Python module), or a numeric data
// file's grid of heights already read (the Python module's arrays).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "model/text_file.h"

namespace karvo::model {

struct GraphData;

/// One data file of a slot as the readers take it. An empty source stands for an empty slot
/// box. Copies share the bytes of a source in memory.
class Source {
  public:
    /// No file: the slot box is empty.
    Source() = default;
    /// The file at `path` (UTF-8), opened each time it is read; an empty path is no file.
    [[nodiscard]] static Source file(std::string path);
    /// A file whose bytes are `contents`; `name`, when given, is the file that the messages
    /// about it name (the file the bytes were read from).
    [[nodiscard]] static Source bytes(std::string contents, std::string name = {});
    /// A numeric data file already read: its counts and heights are `grid`'s (its extremes are
    /// not used: the reading finds them as it finds a file's). Only the numeric reader takes
    /// it; to the other readers it is a file that cannot be opened. `name` as for bytes().
    [[nodiscard]] static Source heights(std::shared_ptr<const GraphData> grid,
                                        std::string name = {});

    /// True when `path` names a stream that can be read only once: "-" (standard input) or a
    /// FIFO (a named pipe, or a pipe such as a shell's process substitution, /dev/fd/N, or
    /// /dev/stdin when it is one).
    [[nodiscard]] static bool isStream(const std::string& path);
    /// The stream `path` (isStream) read once, whole, up to the end of its line `lines`
    /// (kAllLines: all of it; what follows is read and let go, so that its writer ends): a
    /// source of those bytes that keeps `path` as its name. A FIFO is opened when a writer has
    /// it open, or waits for one with `waitForWriter`; without, one that nobody writes is empty.
    /// A stream that cannot be read gives a source whose every reading fails for that reason.
    [[nodiscard]] static Source readStream(const std::string& path, std::size_t lines,
                                           bool waitForWriter);

    /// True for no file.
    [[nodiscard]] bool empty() const { return m_kind == Kind::None; }
    /// True for the file at a path, read each time it is read (not a copy in memory).
    [[nodiscard]] bool readsFile() const { return m_kind == Kind::File; }
    /// The path of a file source, or of the stream a copy in memory was read from
    /// (readStream); empty for the others.
    [[nodiscard]] const std::string& path() const { return m_path; }
    /// The file that messages about the source name: a file's path, the name given to the
    /// others (empty when none was).
    [[nodiscard]] const std::string& name() const { return m_kind == Kind::File ? m_path : m_name; }
    /// The grid of a heights source; null for the others.
    [[nodiscard]] const GraphData* grid() const { return m_grid.get(); }

    /// Opens the source for reading block by block; none, with `error` (and `systemError`,
    /// openInputFile's) set, when its file cannot be opened (openInputFile's rules) or there is
    /// no file.
    [[nodiscard]] std::unique_ptr<ByteReader> open(FileError* error,
                                                   int* systemError = nullptr) const;
    /// Its bytes up to the end of line `lines` (kAllLines: all of them), as readLinesFrom.
    [[nodiscard]] std::optional<std::string> readLines(std::size_t lines, FileError* error,
                                                       int* systemError = nullptr) const;

  private:
    enum class Kind { None, File, Bytes, Heights, Failed };
    Kind m_kind = Kind::None;
    std::string m_path;
    std::shared_ptr<const std::string> m_bytes;
    std::shared_ptr<const GraphData> m_grid;
    std::string m_name;
    FileError m_error = FileError::None;  // Failed: why
    int m_systemError = 0;                // Failed: the system's errno
};

}  // namespace karvo::model
