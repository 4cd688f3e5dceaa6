// SPDX-License-Identifier: MIT
// The metafile target: a DrawSurface that records the picture as a 16-bit Windows Metafile
// in memory, record by record as a GDI metafile device context writes it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "metafile/wmf_reader.h"
#include "surface/draw_surface.h"

namespace karvo::surface {

/// The advance of `text` (UTF-8) in twips, written in the recorded font `font`, as the
/// program measures its metafile's texts.
using TextAdvance = std::function<double(const FontSpec& font, std::string_view text)>;

/// Receives a metafile's records while they are recorded: whole records, prefixes included, in
/// file order, in pieces of about 64 KiB.
using WmfRecordSink = std::function<void(std::span<const std::uint8_t> records)>;

/// What a recording leaves out besides what 16 bits cannot hold.
struct WmfClip {
    /// Leave out what lies outside the window too (a selection's recording).
    bool toWindow = false;
    /// Measures the texts for the window's rule; without it a text's advance is taken as its
    /// CP932 bytes times the font's average width.
    TextAdvance advance;
};

/// Records the drawing calls as WMF records, in logical units (twips) of its window.
///
/// Objects: each call creates its pens, brushes and fonts (CREATE record, then SELECTOBJECT),
/// draws, selects the previous object again and deletes its own. A CREATE takes the lowest free
/// slot of the object table and DELETEOBJECT frees it. The recording starts with the stock
/// objects selected (BLACK_PEN, WHITE_BRUSH, SYSTEM_FONT); the first time a stock object is
/// selected back, its definition is created in a slot that stays allocated to the end.
///
/// Clipping: one rule for everything, against one rectangle: the 16-bit range -32768..32767 a
/// metafile can hold, or with WmfClip::toWindow the window (which lies inside that range).
/// Geometry inside it is recorded exactly as given and never wraps. Polyline segments and path
/// legs are cut with Liang-Barsky, polygons with Sutherland-Hodgman, each cut point lying on
/// the rectangle's edge with its other coordinate rounded to the nearest integer, halves to
/// even. A polyline falls apart into one POLYLINE per visible run; a path leg wholly outside is
/// left out, and the next visible leg starts with a MOVETO to where it enters; a polygon cut to
/// fewer than 3 distinct points is not recorded. A text is never cut: it is recorded whole
/// when it reaches into the rectangle (see drawText), and left to the player's window to crop.
/// A call that records no geometry records no objects either.
///
/// Window marking: the finished metafile ends with an invisible line (a null pen) from the
/// window's origin to its far corner, so that a program that sizes a metafile by what it
/// draws takes the whole window, also when nothing else is drawn.
///
/// Pens: a pen narrower than kCosmeticBelowTwips is recorded as the cosmetic pen (width 0).
///
/// Counts: a POLYLINE holds at most 32767 points, so a longer run is recorded as several
/// POLYLINEs sharing their end points; a longer polygon or text throws SurfaceError. A
/// pen width, font value or window outside 16 bits throws SurfaceError as well.
class WmfRecorder final : public DrawSurface {
  public:
    /// The most 16-bit words a metafile holds: its header counts its size (the header, the
    /// records and the EOF record) in 32 bits. What would be larger is no metafile; the
    /// writers of metafiles refuse it (see fitsHeader).
    static constexpr std::uint64_t kMostWords = 0xFFFFFFFFU;
    /// True when `recordBytes` bytes of records (the EOF record included) after the header
    /// make a metafile within kMostWords.
    [[nodiscard]] static constexpr bool fitsHeader(std::uint64_t recordBytes) {
        return recordBytes <= 2 * kMostWords - 18;
    }

    static constexpr int kTransparent = 1;  ///< background mode: text cells keep what is below
    static constexpr int kOpaque = 2;       ///< background mode: text cells are filled first
    /// Pens narrower than this many twips (the 1-twip pen) are under one device pixel of every
    /// device up to 1440 dpi: they are recorded as the cosmetic pen of width 0, which GDI draws
    /// as one pixel, as it draws them, and which programs that draw true widths show as their
    /// thinnest visible line instead of a faint 1/1440-inch hairline.
    static constexpr int kCosmeticBelowTwips = 2;

    /// Starts the recording with `setWindow(origin, extent)`, clipping as `clip` says. With
    /// `sink`, the records go to it as they are made and only those not yet handed over are
    /// kept: a page of millions of points is recorded in the memory of a piece (end it with
    /// finishRecords). Whatever the sink throws comes out of the drawing call that recorded.
    explicit WmfRecorder(DevPoint origin, DevPoint extent, WmfClip clip = {},
                         WmfRecordSink sink = {});

    /// Records SETWINDOWORG and SETWINDOWEXT: the window's top-left corner and size in twips.
    /// The last window set is the placeable header's rectangle, the marked window and, with
    /// WmfClip::toWindow, the rectangle the drawing is clipped to.
    void setWindow(DevPoint origin, DevPoint extent);

    /// Records SETBKMODE with kTransparent or kOpaque; other modes throw std::invalid_argument.
    void setBkMode(int mode);

    void fillPolygon(std::span<const DevPoint> points, Rgb color, int outlineWidth) override;
    void polyline(std::span<const DevPoint> points, const Pen& pen) override;
    void strokePath(DevPoint start, std::span<const LineLeg> legs) override;
    void selectFont(const FontSpec& font) override;
    /// Throws std::logic_error when no font made by selectFont is selected.
    void restoreFont() override;
    /// Records TEXTOUT with the text in CP932 when the text reaches into the clipping
    /// rectangle; empty text records nothing. Its reference point must fit in 16 bits. Against
    /// the window, the text's box counts: the cells of its advance (WmfClip::advance) by the
    /// font's cell height, turned by the escapement about the reference point, widened for the
    /// receiver's own face: by half a cell height on every side and by a quarter of the advance
    /// at its far end. A box that touches the window is kept.
    void drawText(DevPoint ref, std::string_view text) override;

    /// Always 0: a metafile cannot measure text. The drawers measure the metafile's text on
    /// another surface (the target description says which).
    [[nodiscard]] double textWidth(std::string_view text) override;
    /// Always 0, as textWidth.
    [[nodiscard]] double textHeight() override;
    /// The 16-bit range: nothing beyond it is recorded.
    [[nodiscard]] DevRect reach() const override;

    /// The finished metafile: with `placeable`, the 22-byte Aldus placeable header (the window
    /// rectangle, 1440 units per inch) first; then the header, the records, the window's
    /// marking and the EOF record.
    [[nodiscard]] std::vector<std::uint8_t> bytes(bool placeable) const;

    /// The finished metafile as bytes gives it, without a copy: the recording is handed over
    /// and the recorder is spent: recording or taking bytes afterwards throws std::logic_error.
    [[nodiscard]] std::vector<std::uint8_t> takeBytes(bool placeable);

    /// Ends a recording to a sink: hands it the records not yet handed over, the window's
    /// marking and the EOF record, and returns the headers that go before all the records
    /// in the file (with `placeable`, the placeable header first), so that the headers and
    /// then everything the sink got are the bytes of bytes(placeable). The recorder is spent.
    /// A recording without sink throws std::logic_error here, one with a sink in bytes and
    /// takeBytes.
    [[nodiscard]] std::vector<std::uint8_t> finishRecords(bool placeable);

  private:
    enum class Kind { Pen, Brush, Font };
    // The selection of a kind before anything is selected back: the stock object the
    // recording started with, not in the table.
    static constexpr int kStock = -1;

    void record(WmfFunction function, const std::vector<std::uint16_t>& params);
    // Records the CREATE record `function` in the lowest free slot and selects it; returns the
    // selection it replaced.
    int createAndSelect(Kind kind, WmfFunction function, const std::vector<std::uint16_t>& params);
    void select(Kind kind, int slot);
    // Selects `previous` again. The stock object enters the table when it is first selected
    // back; its slot is never freed, and later restores select that slot.
    void reselect(Kind kind, int previous);
    void deleteObject(int slot);
    int selectPen(const Pen& pen);
    int& selected(Kind kind) { return m_selected[static_cast<std::size_t>(kind)]; }

    // What the headers count besides the size.
    struct Counts {
        std::uint32_t maxRecord;
        std::size_t noObjects;
    };
    // Appends the window's marking and the EOF record to `file`.
    Counts appendTail(std::vector<std::uint8_t>& file) const;
    // Writes the placeable header at `placeable` (unless null) and the header at `header`
    // for `recordBytes` bytes of records, tail included.
    void writeHeads(std::uint8_t* placeable, std::uint8_t* header, std::uint64_t recordBytes,
                    const Counts& counts) const;
    // Hands the records kept to the sink once they fill a piece.
    void handOver(bool always = false);
    [[nodiscard]] bool textReaches(DevPoint ref, std::string_view text, std::size_t bytes) const;
    // Bytes of the records kept, prefixes included.
    [[nodiscard]] std::size_t keptBytes() const;
    // Throws std::logic_error once takeBytes or finishRecords has handed the recording over.
    void checkNotTaken() const;

    // Room for the placeable header and the header, then all records, prefixes included,
    // as the file holds them; with a sink, the records not yet handed over.
    std::vector<std::uint8_t> m_file;
    WmfRecordSink m_sink;
    std::uint64_t m_handedBytes = 0;  // records handed to the sink
    bool m_taken = false;
    std::uint32_t m_maxRecord = 3;  // the EOF record's size
    std::vector<bool> m_slotUsed;   // the object table; its size is mtNoObjects
    std::array<int, 3> m_selected{kStock, kStock, kStock};  // table slot per Kind
    std::vector<int> m_fontsBefore;  // what each selectFont replaced, innermost last
    std::vector<FontSpec> m_fonts;   // the fonts selectFont made, innermost last
    DevPoint m_windowOrigin;
    DevPoint m_windowExtent;
    WmfClip m_clip;
};

}  // namespace karvo::surface
