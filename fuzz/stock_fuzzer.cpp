// SPDX-License-Identifier: MIT
// Fuzz target of the stock files: any bytes read as a stock file keep to its nine-line shape,
// and a selection cut from the input (27 values separated by the byte 0x1F: three heads of
// drive, folder and pattern, then format, numeric and comment of six slots) comes back from
// the files a drawing run writes as the program keeps it.
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "store/stock_files.h"

namespace {

using karvo::fuzz::require;
using karvo::store::StockFiles;

// A fresh folder for one run, removed afterwards.
class Folder {
  public:
    Folder() {
        std::string name =
            (std::filesystem::temp_directory_path() / "karvo-stock-fuzz-XXXXXX").string();
        require(::mkdtemp(name.data()) != nullptr, "mkdtemp");
        m_path = name;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    [[nodiscard]] QString path() const { return QString::fromStdString(m_path.string()); }
    [[nodiscard]] const std::filesystem::path& fs() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

// What a value becomes in a stock file: a value with a line break of its own is kept out.
QString kept(const QString& v) {
    return v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r')) ? QString() : v;
}

void readAnyBytes(std::string_view bytes) {
    const Folder folder;
    std::ofstream(folder.fs() / "stock1.txt", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const auto stock = StockFiles(folder.path()).read(1);
    require(stock.has_value() == !bytes.empty(), "only a missing or empty file gives nothing");
    if (!stock) return;
    // The lines present are the file's first ones (a file of a byte-order mark alone has none).
    require(stock->drive || !stock->directory, "line 2 follows line 1");
    require(stock->directory || !stock->pattern, "line 3 follows line 2");
    require(stock->pattern || stock->slotPaths.empty(), "slot lines follow the heads");
    require(stock->slotPaths.size() <= 6, "at most six slots");
}

void writeAndReadBack(std::string_view bytes) {
    std::vector<QString> v;
    for (std::size_t start = 0; v.size() < 27;) {
        const std::size_t end = bytes.find('\x1f', start);
        const std::string_view field =
            bytes.substr(std::min(start, bytes.size()),
                         end == std::string_view::npos ? std::string_view::npos : end - start);
        v.push_back(QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size())));
        start = end == std::string_view::npos ? bytes.size() : end + 1;
    }
    std::array<karvo::store::BrowserHead, 3> heads;
    for (std::size_t k = 0; k < 3; ++k) heads[k] = {v[3 * k], v[3 * k + 1], v[3 * k + 2]};
    const Folder folder;
    const StockFiles files(folder.path());
    auto writer = files.write(heads);
    for (std::size_t s = 0; s < 6; ++s) writer->addSlot(v[9 + 3 * s], v[10 + 3 * s], v[11 + 3 * s]);
    require(!writer->finish().has_value(), "a folder of its own is written");
    for (int k = 1; k <= 3; ++k) {
        const auto stock = files.read(k);
        require(stock.has_value(), "a written stock file reads");
        const auto& h = heads[static_cast<std::size_t>(k - 1)];
        // A file that starts with U+FEFF starts with a byte-order mark, which reading drops.
        QString drive = kept(h.drive);
        if (drive.startsWith(QChar(0xFEFF))) drive.remove(0, 1);
        require(stock->drive == drive && stock->directory == kept(h.directory) &&
                    stock->pattern == kept(h.pattern),
                "the heads come back");
        require(stock->slotPaths.size() == 6, "six slot lines");
        for (std::size_t s = 0; s < 6; ++s) {
            const bool drawn = !v[9 + 3 * s].isEmpty();
            const QString expected =
                drawn ? kept(v[9 + 3 * s + static_cast<std::size_t>(k - 1)]) : QString();
            require(stock->slotPaths[s] == expected, "the slot boxes come back");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    readAnyBytes(bytes);
    writeAndReadBack(bytes);
    return 0;
}
