// SPDX-License-Identifier: MIT
// A surface that records every drawing call, so that drawing tests assert on operations.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "surface/draw_surface.h"

namespace karvo::test {

using surface::DevPoint;

// The op structs compare by value over all their fields, so a test can set a whole recorded call
// against an expected one in a single equality check.
struct PolygonOp {
    std::vector<DevPoint> points;
    surface::Rgb color;
    int outlineWidth;
    friend bool operator==(const PolygonOp&, const PolygonOp&) = default;
};
struct PolylineOp {
    std::vector<DevPoint> points;
    surface::Pen pen;
    friend bool operator==(const PolylineOp&, const PolylineOp&) = default;
};
struct PathOp {
    DevPoint start;
    std::vector<surface::LineLeg> legs;
    friend bool operator==(const PathOp&, const PathOp&) = default;
};
struct FontOp {
    surface::FontSpec font;  // empty face: a restore
    friend bool operator==(const FontOp&, const FontOp&) = default;
};
struct TextOp {
    DevPoint ref;
    std::string text;
    // The font in use when the text was drawn, so a check on text needs no search back through the
    // FontOps.
    surface::FontSpec font;
    friend bool operator==(const TextOp&, const TextOp&) = default;
};

using Op = std::variant<PolygonOp, PolylineOp, PathOp, FontOp, TextOp>;

/// Records calls in order. Text is measured as `charWidth` device units per UTF-8 code
/// point times the font's width, and `lineHeight` times the font's height.
class RecordingSurface : public surface::DrawSurface {
  public:
    std::vector<Op> ops;
    double charWidth = 1.0;
    double lineHeight = 1.0;
    surface::Rgb background = surface::kWhite;
    surface::DevRect reachRect = surface::kUnbounded;  ///< what reach() tells
    std::size_t measured = 0;                          ///< textWidth calls so far

    // The points are copied because a span only borrows them, and the caller's array may be gone
    // when the test reads `ops`.
    void fillPolygon(std::span<const DevPoint> p, surface::Rgb c, int w) override {
        ops.emplace_back(PolygonOp{{p.begin(), p.end()}, c, w});
    }
    void polyline(std::span<const DevPoint> p, const surface::Pen& pen) override {
        ops.emplace_back(PolylineOp{{p.begin(), p.end()}, pen});
    }
    void strokePath(DevPoint start, std::span<const surface::LineLeg> legs) override {
        ops.emplace_back(PathOp{start, {legs.begin(), legs.end()}});
    }
    [[nodiscard]] surface::Rgb backgroundColor() const override { return background; }
    void selectFont(const surface::FontSpec& f) override {
        m_fonts.push_back(f);
        ops.emplace_back(FontOp{f});
    }
    // A restore with no font selected leaves the stack empty but is still recorded, so an
    // unbalanced call shows up in `ops`.
    void restoreFont() override {
        if (!m_fonts.empty()) m_fonts.pop_back();
        ops.emplace_back(FontOp{});
    }
    void drawText(DevPoint ref, std::string_view text) override {
        ops.emplace_back(TextOp{ref, std::string(text), current()});
    }
    [[nodiscard]] double textWidth(std::string_view text) override {
        ++measured;
        std::size_t n = 0;
        // UTF-8 continuation bytes have the top bits 10, so only bytes that start a code point
        // count: "高さ" is 6 bytes but adds 2 to n.
        for (unsigned char c : text) n += (c & 0xC0) != 0x80;
        return charWidth * static_cast<double>(n) * current().width;
    }
    [[nodiscard]] double textHeight() override { return lineHeight * current().height; }
    [[nodiscard]] surface::DevRect reach() const override { return reachRect; }

    // Copies the calls of one kind in call order. Their place among the other kinds is lost, so a
    // test of the order across kinds has to read `ops`.
    template <class T>
    [[nodiscard]] std::vector<T> all() const {
        std::vector<T> out;
        for (const Op& op : ops)
            if (const T* p = std::get_if<T>(&op)) out.push_back(*p);
        return out;
    }

  private:
    // While no font is selected this is a default FontSpec, whose own width and height then scale
    // the measures.
    [[nodiscard]] surface::FontSpec current() const {
        return m_fonts.empty() ? surface::FontSpec{} : m_fonts.back();
    }
    std::vector<surface::FontSpec> m_fonts;
};

}  // namespace karvo::test
