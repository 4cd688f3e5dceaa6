// SPDX-License-Identifier: MIT
// Helpers of the fuzz targets: fuzzed bytes as a file the readers can open, a cheap surface
// that checks the drawers' font discipline, and a way to stop on a broken rule.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "surface/draw_surface.h"

namespace karvo::fuzz {

/// Stops the run with `what` when `rule` does not hold: libFuzzer keeps the input.
inline void require(bool rule, const char* what) {
    if (rule) return;
    std::fprintf(stderr, "broken rule: %s\n", what);
    std::abort();
}

/// Bytes in an anonymous in-memory file, opened by path as the readers open a data file.
class MemFile {
  public:
    explicit MemFile(std::string_view bytes) : m_fd(::memfd_create("karvo-fuzz", MFD_CLOEXEC)) {
        require(m_fd >= 0, "memfd_create");
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            require(n > 0, "write to memfd");
            done += static_cast<std::size_t>(n);
        }
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~MemFile() { ::close(m_fd); }
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;

    /// A path that opens the bytes afresh, from their start.
    [[nodiscard]] const std::string& path() const { return m_path; }

  private:
    int m_fd;
    std::string m_path;
};

/// Splits `bytes` at each `separator` into at most `parts` pieces; the last takes the rest.
inline std::vector<std::string_view> splitParts(std::string_view bytes, char separator,
                                                std::size_t parts) {
    std::vector<std::string_view> out;
    while (out.size() + 1 < parts) {
        const std::size_t at = bytes.find(separator);
        if (at == std::string_view::npos) break;
        out.push_back(bytes.substr(0, at));
        bytes.remove_prefix(at + 1);
    }
    out.push_back(bytes);
    out.resize(parts);
    return out;
}

/// A surface that draws nothing and measures text as `charWidth` times the font's width per
/// code point. It checks what every realisation relies on: fonts restored as often as they
/// are selected, never more, and no polygon or polyline without points.
class CheckingSurface final : public surface::DrawSurface {
  public:
    void fillPolygon(std::span<const surface::DevPoint> points, surface::Rgb, int) override {
        require(!points.empty(), "polygon without points");
        m_points += points.size();
    }
    void polyline(std::span<const surface::DevPoint> points, const surface::Pen&) override {
        require(!points.empty(), "polyline without points");
        m_points += points.size();
    }
    void strokePath(surface::DevPoint, std::span<const surface::LineLeg> legs) override {
        m_points += legs.size();
    }
    void selectFont(const surface::FontSpec& font) override { m_fonts.push_back(font); }
    void restoreFont() override {
        require(!m_fonts.empty(), "font restored that was never selected");
        m_fonts.pop_back();
    }
    void drawText(surface::DevPoint, std::string_view) override {
        require(!m_fonts.empty(), "text written without a font");
    }
    [[nodiscard]] double textWidth(std::string_view text) override {
        require(!m_fonts.empty(), "text measured without a font");
        std::size_t n = 0;
        for (const unsigned char c : text) n += (c & 0xC0u) != 0x80u;
        return 0.5 * static_cast<double>(n) * m_fonts.back().width;
    }
    [[nodiscard]] double textHeight() override {
        require(!m_fonts.empty(), "text measured without a font");
        return m_fonts.back().height;
    }

    /// True when every font selected has been restored.
    [[nodiscard]] bool balanced() const { return m_fonts.empty(); }

  private:
    std::vector<surface::FontSpec> m_fonts;
    std::size_t m_points = 0;
};

}  // namespace karvo::fuzz
