// Where the readers take a data file from: the file at a path, opened when it is read, or
// its bytes already in memory (the tests and the fuzzers).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "model/text_file.h"

namespace karvo::model {

/// One data file of a slot as the readers take it. An empty source stands for an empty slot
/// box. Copies share the bytes of a source in memory.
class Source {
  public:
    /// No file: the slot box is empty.
    Source() = default;
    /// The file at `path` (UTF-8), opened each time it is read; an empty path is no file.
    [[nodiscard]] static Source file(std::string path);
    /// A file whose bytes are `contents`.
    [[nodiscard]] static Source bytes(std::string contents);

    /// True for no file.
    [[nodiscard]] bool empty() const { return m_kind == Kind::None; }
    /// The path of a file source; empty for the others.
    [[nodiscard]] const std::string& path() const { return m_path; }

    /// Opens the source for reading block by block; none, with `error` (and `systemError`,
    /// openInputFile's) set, when its file cannot be opened (openInputFile's rules) or there is
    /// no file.
    [[nodiscard]] std::unique_ptr<ByteReader> open(FileError* error,
                                                   int* systemError = nullptr) const;
    /// Its bytes up to the end of line `lines` (kAllLines: all of them), as readLinesFrom.
    [[nodiscard]] std::optional<std::string> readLines(std::size_t lines, FileError* error,
                                                       int* systemError = nullptr) const;

  private:
    enum class Kind { None, File, Bytes };
    Kind m_kind = Kind::None;
    std::string m_path;
    std::shared_ptr<const std::string> m_bytes;
};

}  // namespace karvo::model
