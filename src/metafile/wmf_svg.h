// SPDX-License-Identifier: MIT
// The SVG picture of a metafile recording, for the Linux programs that take SVG where Windows
// programs take a metafile (the clipboard's image/svg+xml, karvo-render's SVG output).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "metafile/wmf_reader.h"

namespace karvo::surface {

/// Plays a metafile recorded by WmfRecorder (with or without placeable header) into an SVG 1.1
/// document in UTF-8 on a transparent background.
///
/// Width and height are the window's extent (the last SETWINDOWORG and SETWINDOWEXT) in
/// millimetres (56.692909 twips per mm); the viewBox is the window in CSS pixels (15 twips), and
/// the drawing, in twips, is one group scaled to them and clipped to the window by a clip path.
/// A program that drops the viewBox on paste still gets the picture at its size, and cut. The
/// window is marked by a rectangle that shows nothing, as the recording marks it.
/// Polygons are filled with the selected brush (even-odd, the metafile's default fill mode) and
/// outlined with the selected pen; POLYLINE becomes a <polyline>, runs of MOVETO and LINETO
/// with one pen a <path>. Pens are solid (a null pen draws nothing) with round caps and joins,
/// as GDI draws wide pens; their width is the pen's width in twips, at least 1 twip, so the
/// zero-width pen (one device pixel in GDI) becomes a hairline of 1 twip.
///
/// TEXTOUT becomes a black <text> decoded from CP932. The program's four faces are drawn with
/// the IPA faces that stand for them (serif or sans-serif behind), other faces by their own
/// name. A font's height is its cell height (ascent + descent): the font size is the height
/// divided by the face's cell height per em (2257/2048 for the Mincho faces, 2203/2048 for the
/// Gothic faces, 1.1 for other faces), the baseline lies one ascent (1802/2048 em; 0.88 em for
/// other faces) below the reference point, and a width above 0 scales the text horizontally
/// so that the face's average character width becomes that width. The text is turned by the
/// escapement about the reference point. A negative height is the em size itself; a height of
/// 0 draws nothing. The background mode is not drawn.
///
/// Throws WmfError when the metafile is not whole (see readWmf), holds a record the recorder
/// does not write, uses an object slot that is empty or beyond mtNoObjects, or sets no window
/// of positive extent.
[[nodiscard]] std::string wmfToSvg(std::span<const std::uint8_t> wmf);

/// Receives the SVG document piece by piece, in order.
using SvgWriter = std::function<void(std::string_view piece)>;

/// How the lines of a metafile are written.
enum class SvgLines {
    /// Each POLYLINE a <polyline> of absolute points.
    AsRecorded,
    /// POLYLINEs in a row with one pen are one <path>: each a move to its first point, then
    /// its steps relative to the point before ("M x y l dx dy ..." and "m dx dy l ..." for the
    /// next one). For a page of visible lines, whose curves fall into many short runs.
    Compact,
};

/// The SVG of wmfToSvg, handed to `write` in pieces of about a megabyte as it is played, so
/// that a page of millions of points needs no room for all of its document. Nothing is
/// written when the metafile is not whole or sets no window; a record that cannot be played
/// throws WmfError after the pieces before it. What `write` throws ends the playing.
void writeSvg(std::span<const std::uint8_t> wmf, const SvgWriter& write,
              SvgLines lines = SvgLines::AsRecorded);

class SvgPlayer;

/// The SVG of writeSvg played from the records while they are recorded (a WmfRecorder's
/// sink), so that neither the metafile nor its document is ever held whole: the document's
/// head for the window `origin`, `extent` (twips) is made at once, and `write` gets the
/// document in pieces as writeSvg hands them. For a recording of that window to the end, the
/// document is the one writeSvg makes of the finished metafile, byte for byte.
class SvgStream {
  public:
    /// Throws WmfError when the extent is not positive.
    SvgStream(DevPoint origin, DevPoint extent, SvgWriter write,
              SvgLines lines = SvgLines::AsRecorded);
    ~SvgStream();
    SvgStream(const SvgStream&) = delete;
    SvgStream& operator=(const SvgStream&) = delete;

    /// Plays `records` (whole records, prefixes included, in file order). Throws WmfError
    /// for a record that cannot be played or one after the EOF record, std::logic_error for
    /// a window other than the head's or after end.
    void play(std::span<const std::uint8_t> records);

    /// Ends the document and writes what is left of it. Throws WmfError when no EOF record
    /// was played, std::logic_error when it was ended before.
    void end();

  private:
    SvgWriter m_write;
    std::unique_ptr<SvgPlayer> m_player;
    WmfRecord m_record;
    bool m_sawEof = false;
    bool m_ended = false;
};

/// An SvgStream played on a thread of its own: play() hands a copy of the records over and
/// returns, so that the recording goes on while its document is made and written; `write`
/// runs on that thread only. The document is SvgStream's, byte for byte. At most
/// kPiecesAhead pieces wait to be played. A fault of the playing or of `write` is thrown again
/// by the next play() and by end(); nothing is played or written after it. When no thread
/// can be started, play() plays the records itself.
class SvgStreamThread {
  public:
    /// Pieces handed over and not played yet, at most.
    static constexpr std::size_t kPiecesAhead = 8;

    /// Throws WmfError when the extent is not positive.
    SvgStreamThread(DevPoint origin, DevPoint extent, SvgWriter write,
                    SvgLines lines = SvgLines::AsRecorded);
    /// Stops the thread; what waits is not played.
    ~SvgStreamThread();
    SvgStreamThread(const SvgStreamThread&) = delete;
    SvgStreamThread& operator=(const SvgStreamThread&) = delete;

    /// Hands `records` (whole records, as SvgStream::play takes them) to the thread. Throws
    /// the fault of an earlier piece, std::logic_error after end().
    void play(std::span<const std::uint8_t> records);

    /// Waits until every piece is played and the document ended as SvgStream::end ends it.
    /// Throws the fault of any piece or of the ending, std::logic_error when it was ended
    /// before.
    void end();

  private:
    void run();

    SvgStream m_stream;
    std::mutex m_mutex;
    std::condition_variable m_pieceCame;
    std::condition_variable m_pieceTaken;
    std::deque<std::vector<std::uint8_t>> m_waiting;
    std::vector<std::vector<std::uint8_t>> m_spare;  // played pieces' room, used again
    bool m_noMore = false;                           // end() or the destructor was called
    bool m_ended = false;
    bool m_alone = false;  // no thread could be started: played by the caller
    std::exception_ptr m_fault;
    std::thread m_thread;
};

}  // namespace karvo::surface
