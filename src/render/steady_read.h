// Reading a data file so that a graph is drawn from one content of it: a file that changes
// while it is read is read again, and a file that keeps changing stops what it is read for.
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "model/source.h"
#include "render/read_ahead.h"

namespace karvo::render {

/// What `read()` gives for `source`, from one content of its file: when the file's stamp (its
/// inode, size and times) after the reading is not the one before it, the file is read again,
/// once, and none is returned when it changed during that reading too. A source that is no
/// regular file on the disk (bytes in memory, a pipe or standard input read once) is read once.
template <class Read>
[[nodiscard]] auto readSteadily(const model::Source& source, Read&& read)
    -> std::optional<std::invoke_result_t<Read&>> {
    const std::string& path = source.path();
    if (path.empty()) return read();
    std::optional<NumericReadAhead::FileStamp> before = NumericReadAhead::stampOf(path);
    if (!before) return read();
    NumericReadAhead::FileStamp stamp = *before;
    for (int reading = 0; reading < 2; ++reading) {
        auto result = read();
        const std::optional<NumericReadAhead::FileStamp> after = NumericReadAhead::stampOf(path);
        // A file removed once read was read whole; one that is the same was not changed.
        if (!after.has_value() || *after == stamp) return result;
        stamp = *after;
    }
    return std::nullopt;
}

}  // namespace karvo::render
