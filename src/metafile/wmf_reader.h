// SPDX-License-Identifier: MIT
// The 16-bit Windows Metafile as the program reads it back: the record functions it uses,
// the two headers, and a checked parse of a whole file into records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "surface/draw_surface.h"

namespace karvo::surface {

/// The record functions of the program's metafiles (the record's third WORD).
enum class WmfFunction : std::uint16_t {
    Eof = 0x0000,
    SetBkMode = 0x0102,
    SelectObject = 0x012D,
    DeleteObject = 0x01F0,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    TextOut = 0x0521,
};

/// Key of the Aldus placeable header, the first four bytes of a .wmf file that has one.
inline constexpr std::uint32_t kWmfPlaceableKey = 0x9AC6CDD7;

/// A metafile that is truncated, inconsistent or not a metafile; also a record whose
/// parameters are too few for what is asked of it.
class WmfError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The Aldus placeable header: the picture's rectangle in `inch` units per inch.
struct WmfPlaceable {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    std::uint16_t inch = 0;
};

/// The metafile header. `size` and `maxRecord` count WORDs.
struct WmfHeader {
    std::uint16_t type = 0;
    std::uint16_t headerSize = 0;
    std::uint16_t version = 0;
    std::uint32_t size = 0;
    std::uint16_t noObjects = 0;
    std::uint32_t maxRecord = 0;
    std::uint16_t noParameters = 0;
};

/// A CREATEPENINDIRECT record's pen.
struct WmfPen {
    std::uint16_t style = 0;
    std::int16_t width = 0;
    Rgb color;
    friend bool operator==(const WmfPen&, const WmfPen&) = default;
};

/// A CREATEBRUSHINDIRECT record's brush.
struct WmfBrush {
    std::uint16_t style = 0;
    Rgb color;
    std::uint16_t hatch = 0;
    friend bool operator==(const WmfBrush&, const WmfBrush&) = default;
};

/// A CREATEFONTINDIRECT record's font; `face` holds the face name's bytes up to the first NUL
/// (CP932 in the program's metafiles).
struct WmfFont {
    std::int16_t height = 0;
    std::int16_t width = 0;
    std::int16_t escapement = 0;
    std::int16_t orientation = 0;
    std::int16_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charset = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    std::string face;
    friend bool operator==(const WmfFont&, const WmfFont&) = default;
};

/// One record: its function and its parameter WORDs (the 6-byte prefix not included). The
/// typed readers below throw WmfError when the parameters are too few for them.
struct WmfRecord {
    std::uint16_t function = 0;
    std::vector<std::uint16_t> params;

    /// True when the record is a `f` record.
    [[nodiscard]] bool is(WmfFunction f) const { return function == static_cast<std::uint16_t>(f); }
    /// Size of the record in WORDs, prefix included, as its size field gives it.
    [[nodiscard]] std::size_t sizeWords() const { return params.size() + 3; }

    /// Parameter WORD `i`, unsigned and signed.
    [[nodiscard]] std::uint16_t u16(std::size_t i) const;
    [[nodiscard]] std::int16_t i16(std::size_t i) const;
    /// The 32-bit value in parameter WORDs `i` (low) and `i + 1` (high).
    [[nodiscard]] std::uint32_t u32(std::size_t i) const;
    /// `count` bytes starting at parameter WORD `firstWord`, in file order.
    [[nodiscard]] std::string bytes(std::size_t firstWord, std::size_t count) const;

    /// The point of SETWINDOWORG, SETWINDOWEXT, MOVETO and LINETO (stored y first).
    [[nodiscard]] DevPoint point() const;
    /// The points of POLYGON and POLYLINE; the count must match the record's size.
    [[nodiscard]] std::vector<DevPoint> points() const;
    [[nodiscard]] WmfPen pen() const;
    [[nodiscard]] WmfBrush brush() const;
    [[nodiscard]] WmfFont font() const;
    /// TEXTOUT's string bytes and its reference point.
    [[nodiscard]] std::string text() const;
    [[nodiscard]] DevPoint textPoint() const;
};

/// The two headers of a metafile: the placeable header if the file has one, and the header.
struct WmfHeaders {
    std::optional<WmfPlaceable> placeable;
    WmfHeader header;
};

/// A whole metafile: its headers and the records in file order, the EOF record last.
struct WmfFile : WmfHeaders {
    std::vector<WmfRecord> records;
};

/// Parses `bytes`, with or without a placeable header. Throws WmfError unless the file is
/// whole and consistent: the placeable checksum right, a type 1 or 2 header of 9 WORDs and
/// version 0x0100 or 0x0300, mtSize equal to the file's WORDs after the placeable header,
/// every record at least 3 WORDs and inside the file, the largest equal to mtMaxRecord, and
/// an EOF record of 3 WORDs that ends the file.
[[nodiscard]] WmfFile readWmf(std::span<const std::uint8_t> bytes);

/// Reads `bytes` as readWmf does without keeping the records: each one is handed to `visit`
/// as it is read, in file order, in the same WmfRecord, valid only during the call. A large
/// page is read in the memory of its largest record. The checks are readWmf's; a fault found
/// after some records throws WmfError once those records have been visited.
WmfHeaders scanWmf(std::span<const std::uint8_t> bytes,
                   const std::function<void(const WmfRecord&)>& visit);

/// Reads `records`, whole records without headers (as a WmfRecordSink gets them), and hands
/// each to `visit` as scanWmf does, reusing `record` for them. Throws WmfError, after the
/// records before it, at a record shorter than its prefix or running past the end.
void scanWmfRecords(std::span<const std::uint8_t> records, WmfRecord& record,
                    const std::function<void(const WmfRecord&)>& visit);

}  // namespace karvo::surface
