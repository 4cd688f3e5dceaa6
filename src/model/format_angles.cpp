// SPDX-License-Identifier: MIT
// The angles of line 6 written into a format data file.
#include "model/format_angles.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "files/file_replacement.h"
#include "model/list_reader.h"
#include "model/text_file.h"

namespace karvo::model {

namespace {
// The line of FXD and FYD.
constexpr int kAngleLine = 6;
}  // namespace

std::string angleText(float degrees) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, degrees);
    if (error != std::errc()) return "0";
    return {buffer, end};
}

std::optional<std::string> withAngles(std::string_view bytes, std::string_view fxd,
                                      std::string_view fyd) {
    // Line 6 begins after the fifth line end; CR LF, LF and CR each end a line, as the
    // readers split the file.
    std::size_t i = 0;
    for (int line = 1; line < kAngleLine; ++line) {
        const LineAt at = lineAt(bytes, i);
        if (at.end == bytes.size()) return std::nullopt;
        i = at.next;
    }
    const std::size_t end = lineAt(bytes, i).end;
    const std::string_view line = bytes.substr(i, end - i);
    // The fields as ValueCursor finds them: a run of separators, then a token to the next
    // separator. The separators are ASCII, which no CP932 or UTF-8 character holds.
    std::size_t at[2] = {};
    std::size_t length[2] = {};
    std::size_t j = 0;
    for (int field = 0; field < 2; ++field) {
        while (j < line.size() && isSeparator(line[j])) ++j;
        const std::size_t start = j;
        while (j < line.size() && !isSeparator(line[j])) ++j;
        if (j == start) return std::nullopt;
        at[field] = i + start;
        length[field] = j - start;
    }
    std::string out;
    out.reserve(bytes.size() + fxd.size() + fyd.size());
    out.append(bytes.substr(0, at[0]));
    out.append(fxd);
    out.append(bytes.substr(at[0] + length[0], at[1] - at[0] - length[0]));
    out.append(fyd);
    out.append(bytes.substr(at[1] + length[1]));
    return out;
}

std::string writeAngles(const std::string& path, float fxd, float fyd) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::strerror(errno);
    std::ostringstream read;
    read << in.rdbuf();
    if (in.bad()) return "the file could not be read";
    const std::optional<std::string> bytes = withAngles(read.str(), angleText(fxd), angleText(fyd));
    if (!bytes) return "line 6 does not hold FXD and FYD";
    FileReplacement file(path, LinkRule::FollowNamed, FileAccess::UserFile);
    if (file.ok()) file.write(*bytes);
    if (file.ok()) file.commit();
    return file.error();
}

}  // namespace karvo::model
