// The titles of the data file messages and the texts composed of a line and a key.
#include "model/messages.h"

#include <array>

namespace karvo::model {

namespace {
constexpr std::array<std::string_view, 4> kOrdinals{" 1st", " 2nd", " 3rd", " 4th"};
}

std::string formatTitle(int slot) {
    if (slot < 1 || slot > 4) return {};
    return std::string(kOrdinals[static_cast<std::size_t>(slot - 1)]) + " Format Data Error";
}

std::string numericTitle(int slot) {
    if (slot < 1 || slot > 4) return {};
    return std::string(kOrdinals[static_cast<std::size_t>(slot - 1)]) + " Graph Data Error";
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
    s += static_cast<char>('A' + slot - 1);
    return s + ", " + fileNamed(kind, path);
}

std::string text::formatBadValue(int line, std::string_view key) {
    return "書式データファイル " + std::to_string(line) + " 行目の " + std::string(key) +
           " が読めません。ファイルを見直して下さい。描画を中断します。";
}

}  // namespace karvo::model
