// SPDX-License-Identifier: MIT
// Temporary files for the tests: each test writes its fixtures into its own folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace karvo::test {

/// Sets the process's umask for one test and puts the previous one back.
class Umask {
  public:
    explicit Umask(mode_t mask) : m_saved(::umask(mask)) {}
    ~Umask() { ::umask(m_saved); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

  private:
    mode_t m_saved;
};

/// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "karvo-";
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on an inlined
        // operator+ of a literal and a std::string.
        if (info) {
            name += info->test_suite_name();
            name += '-';
            name += info->name();
        }
        // The process id keeps apart the same test run at once from two build trees.
        name += '-';
        name += std::to_string(::getpid());
        for (char& c : name)
            if (c == '/') c = '_';
        m_path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

    /// Writes `bytes` to `name` in the folder and returns the full path.
    std::string write(const std::string& name, std::string_view bytes) const {
        const auto p = m_path / name;
        std::ofstream out(p, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }

  private:
    std::filesystem::path m_path;
};

/// The bytes of a file; empty when it cannot be read.
inline std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// A format data file: the eight value lines in their places among free lines, CR LF ends.
inline std::string formatFile(const std::string (&values)[8]) {
    const int at[8] = {4, 6, 9, 11, 13, 16, 18, 20};
    std::string out;
    int v = 0;
    for (int line = 1; line <= 20; ++line) {
        if (v < 8 && at[v] == line)
            out += values[v++];
        else
            out += "free line " + std::to_string(line);
        out += "\r\n";
    }
    return out;
}

/// The value lines of a plain graph: 60 × 40 × 30 box, 30° and 20°, IPL 0, fixed Z 0..10.
struct FormatLines {
    std::string line1 = "60, 40, 30, 0, 5, 0, 0";
    std::string line2 = "30, 20, 1, 0, 1";
    std::string line3 = "4, 0, 0, 30";
    std::string line4 = "4, 0, 0, 40";
    std::string line5 = "4, 1, 0, 10";
    std::string line6 = "5, \"X 軸\"";
    std::string line7 = "5, \"Y 軸\"";
    std::string line8 = "5, \"高さ\"";

    [[nodiscard]] std::string text() const {
        const std::string v[8] = {line1, line2, line3, line4, line5, line6, line7, line8};
        return formatFile(v);
    }
};

}  // namespace karvo::test
