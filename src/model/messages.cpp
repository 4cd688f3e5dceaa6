// SPDX-License-Identifier: MIT
// The titles of the data file messages and the texts composed of a line and a key.
#include "model/messages.h"

#include <cerrno>
#include <cstddef>

namespace karvo::model {

// Composes the message strings that depend on a slot, a line, a path or an errno value, mostly
// from the constants of the text namespace. Titles are looked up by slot, patterns get their
// numbered arguments through filled, and file details are built up from a kind and a path. A slot
// without a title and an error without a reason give an empty result.
std::string formatTitle(int slot) {
    if (slot < 1 || slot > 4) return {};
    return std::string(text::kFormatTitles[static_cast<std::size_t>(slot - 1)]);
}

std::string numericTitle(int slot) {
    if (slot < 1 || slot > 4) return {};
    return std::string(text::kNumericTitles[static_cast<std::size_t>(slot - 1)]);
}

std::string filled(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // Wraps to a huge number when next is below '0'; the range test on next guards its use.
        const auto number = static_cast<std::size_t>(next - '0');
        if (pattern[i] == '%' && next >= '1' && next <= '9' && number <= arguments.size()) {
            // The argument is copied and not scanned again, so a "%1" inside it stays as text.
            out += *(arguments.begin() + (number - 1));
            ++i;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

std::string fileNamed(std::string_view kind, const std::string& path) {
    std::string s(kind);
    s += " file";
    if (path == "-") return s + " (standard input)";
    if (!path.empty()) s += " " + path;
    return s;
}

std::string fileOfSlot(int slot, std::string_view kind, const std::string& path) {
    std::string s = "slot ";
    // Slot 1 gives 'A' and 6 gives 'F'; the range is not checked here.
    s += static_cast<char>('A' + slot - 1);
    return s + ", " + fileNamed(kind, path);
}

std::string text::formatBadValue(int line, std::string_view key) {
    // The temporary string lives until the full expression ends, after filled has copied it.
    return filled(kFormatBadValue, {std::to_string(line), key});
}

std::string_view text::ownReason(int error) {
    // The views refer to constants, so they stay valid after the call.
    switch (error) {
        case ENOSPC:
            return text::kReasonNoSpace;
        case EDQUOT:
            return text::kReasonQuota;
        case EACCES:
        case EPERM:
            return text::kReasonNoPermission;
        case EROFS:
            return text::kReasonReadOnly;
        case ENOENT:
            return text::kReasonNotFound;
        case ENOTDIR:
            return text::kReasonNotAFolder;
        case EISDIR:
            return text::kReasonIsAFolder;
        case ENAMETOOLONG:
            return text::kReasonNameTooLong;
        case ELOOP:
        case EMLINK:
            return text::kReasonLinks;
        case EIO:
            return text::kReasonIo;
        case ENOMEM:
            return text::kReasonNoMemory;
        default:
            return {};
    }
}

}  // namespace karvo::model
