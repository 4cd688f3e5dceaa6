// SPDX-License-Identifier: MIT
// What identifies the contents of a data file on the disk, and a reading that keeps to one
// content of it: a file that changes while it is read is read again, once.
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "model/source.h"

namespace karvo::model {

/// What identifies a file's contents: its device, inode, size and change times.
struct FileStamp {
    unsigned long long device = 0, inode = 0;
    long long size = -1, modified = 0, changed = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// The stamp of the regular file at `path`; none for anything else.
[[nodiscard]] std::optional<FileStamp> stampOf(const std::string& path);

/// What `read()` gives for `source`, from one content of its file: when the file's stamp (its
/// inode, size and times) after the reading is not the one before it, the file is read again,
/// once, and none is returned when it changed during that reading too. A source that is no
/// regular file on the disk (bytes in memory, a pipe or standard input read once) is read once.
template <class Read>
[[nodiscard]] auto readSteadily(const Source& source, Read&& read)
    -> std::optional<std::invoke_result_t<Read&>> {
    const std::string& path = source.path();
    if (path.empty()) return read();
    std::optional<FileStamp> before = stampOf(path);
    if (!before) return read();
    FileStamp stamp = *before;
    for (int reading = 0; reading < 2; ++reading) {
        auto result = read();
        const std::optional<FileStamp> after = stampOf(path);
        // A file removed once read was read whole; one that is the same was not changed.
        if (!after.has_value() || *after == stamp) return result;
        stamp = *after;
    }
    return std::nullopt;
}

}  // namespace karvo::model
