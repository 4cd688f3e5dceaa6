// SPDX-License-Identifier: MIT
// Drawing in bands: the recorded calls played back as they were made, the calls a band leaves
// out, where bands may be cut, and a picture drawn band by band against the whole picture.
#include "painter/banded_drawing.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "painter/qt_raster_surface.h"
#include "support/recording_surface.h"

namespace karvo::surface {
namespace {

using test::RecordingSurface;

// Draws one of each call, lines of every pen width crossing many rows, fonts and texts.
void drawSample(DrawSurface& s) {
    std::vector<DevPoint> zigzag;
    // The points run from x 10 to 907 and jump between rows 20 and 279, so a band of any height in
    // the 280-row picture below meets parts of this one long call.
    for (int k = 0; k < 300; ++k) zigzag.push_back({10 + k * 3, 20 + (k * 37) % 260});
    s.fillPolygon(zigzag, kWhite, 1);
    s.polyline(zigzag, Pen{{200, 0, 0}, 1});
    const DevPoint box[] = {{30, 30}, {500, 60}, {480, 250}, {40, 200}};
    s.fillPolygon(box, {0, 90, 0}, 3);
    s.fillPolygon(box, kWhite, 1);
    // Each leg carries its own pen: 5 wide from (900, 15) to (700, 260), then 1, then 4. The wide
    // legs are what gives the band test below rows that must not be cut.
    const LineLeg legs[] = {{{700, 260}, Pen{kBlack, 5}},
                            {{650, 10}, Pen{kBlack, 1}},
                            {{20, 140}, Pen{{0, 0, 255}, 4}}};
    s.strokePath({900, 15}, legs);
    {
        // Both fonts live until the block closes and are then dropped in reverse order. Leaving
        // them makes calls too, so the block amounts to six recorded operations: two fonts set,
        // two texts, two fonts put back.
        const ScopedFont font(s, {"ＭＳ 明朝", 40, 18, 0});
        s.drawText({100, 100}, "Ｘ軸 1.5");
        const ScopedFont turned(s, {"ＭＳ ゴシック", 30, 14, 900});
        s.drawText({850, 250}, "Ｙ軸");
    }
    // Corner to corner of a 1000 × 280 picture, so no band is without a piece of this line.
    s.polyline(std::vector<DevPoint>{{0, 279}, {999, 0}}, Pen{kBlack, 7});
}

// Runs `draw` twice, once through a recorder and once straight into `direct`, which the caller
// keeps as the expected result. The returned bytes are the recording alone.
std::vector<std::uint8_t> recorded(void (*draw)(DrawSurface&), RecordingSurface& direct) {
    std::vector<std::uint8_t> bytes;
    RecordingSurface target;
    // The recorder may hand over its bytes in several pieces, so they are appended and never
    // assigned.
    DrawCallRecorder recorder(target, [&](std::span<const std::uint8_t> piece) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    });
    draw(recorder);
    recorder.finish();
    draw(direct);
    EXPECT_TRUE(target.ops == direct.ops) << "the recorder hands every call on";
    return bytes;
}

// The source keeps references to `bytes` and `at`, so both must outlive it. Each playing needs its
// own `at` starting at 0; with 2500 bytes and a large buffer the reads give 1000, 1000, 500 and
// then 0, which marks the end.
DrawCallSource sourceOf(const std::vector<std::uint8_t>& bytes, std::size_t& at) {
    return [&bytes, &at](std::span<std::uint8_t> into) {
        // Small reads, so that calls are split between them.
        const std::size_t n = std::min({into.size(), bytes.size() - at, std::size_t{1000}});
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, into.begin());
        at += n;
        return n;
    };
}

TEST(BandedDrawing, RecordedCallsArePlayedAsTheyWereMade) {
    RecordingSurface direct;
    const std::vector<std::uint8_t> bytes = recorded(drawSample, direct);
    std::size_t at = 0;
    RecordingSurface played;
    playDrawCalls(sourceOf(bytes, at), played);
    EXPECT_TRUE(played.ops == direct.ops);
    // Ten calls are written out in the sample: three polygons, two polylines, a path, two fonts
    // and two texts. The ends of the two font scopes make it 12.
    EXPECT_EQ(played.ops.size(), 12U);

    // The bytes cut inside a call: the calls before it are played, then the error.
    for (const std::size_t cut : {std::size_t{1}, bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        const std::vector<std::uint8_t> part(bytes.begin(),
                                             bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        std::size_t partAt = 0;
        RecordingSurface some;
        EXPECT_THROW(playDrawCalls(sourceOf(part, partAt), some), std::runtime_error);
        // Holds even for the cut one byte short of the end, since the last call is then incomplete
        // and must not be played.
        EXPECT_LT(some.ops.size(), direct.ops.size());
    }
}

// A call that the surface refuses is refused again when played, and the calls after it are
// played as the drawing run went on after it.
TEST(BandedDrawing, ACallRefusedByTheSurfaceIsLeftAndThePlayingGoesOn) {
    struct Refusing : RecordingSurface {
        void polyline(std::span<const DevPoint> p, const Pen& pen) override {
            // Thrown before the base class records anything, so `ops` holds accepted calls only.
            // The same type serves for recording and playing, which makes both refuse the same
            // call.
            if (pen.width > 100) throw SurfaceError("too wide");
            RecordingSurface::polyline(p, pen);
        }
    };
    std::vector<std::uint8_t> bytes;
    Refusing target;
    DrawCallRecorder recorder(target, [&](std::span<const std::uint8_t> piece) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    });
    const DevPoint line[] = {{0, 0}, {5, 5}};
    recorder.polyline(line, Pen{kBlack, 1});
    // The recorder lets the surface's error through to the drawing code, which can then react as
    // it would without a recorder.
    EXPECT_THROW(recorder.polyline(line, Pen{kBlack, 200}), SurfaceError);
    recorder.polyline(line, Pen{kBlack, 2});
    recorder.finish();
    // A finished recording is closed: a later call is an error of the program, not a refusal by
    // the surface.
    EXPECT_THROW(recorder.polyline(line, Pen{kBlack, 1}), std::logic_error);
    std::size_t at = 0;
    Refusing played;
    playDrawCalls(sourceOf(bytes, at), played);
    EXPECT_TRUE(played.ops == target.ops);
    EXPECT_EQ(played.ops.size(), 2U);
}

TEST(BandedDrawing, ABandLeavesOutOnlyWhatCannotTouchItsRows) {
    struct Case {
        const char* name;
        void (*draw)(DrawSurface&);
        bool kept;
    };
    // The band holds rows 100 .. 199.
    const Case cases[] = {
        {"a line above",
         [](DrawSurface& s) {
             s.polyline(std::vector<DevPoint>{{0, 10}, {50, 80}}, Pen{kBlack, 1});
         },
         false},
        {"a line below",
         [](DrawSurface& s) {
             s.polyline(std::vector<DevPoint>{{0, 210}, {50, 900}}, Pen{kBlack, 1});
         },
         false},
        {"a line across",
         [](DrawSurface& s) {
             s.polyline(std::vector<DevPoint>{{0, 10}, {50, 900}}, Pen{kBlack, 1});
         },
         true},
        {"a wide line's edge reaching in",
         [](DrawSurface& s) {
             // Half of this pen reaches only to row 92, yet the call is kept: the margin grows
             // with the pen and errs towards keeping. A call kept needlessly costs time, one left
             // out wrongly costs pixels.
             s.polyline(std::vector<DevPoint>{{0, 90}, {50, 90}}, Pen{kBlack, 4});
         },
         true},
        {"a thin line within the margin",
         [](DrawSurface& s) {
             s.polyline(std::vector<DevPoint>{{0, 97}, {50, 97}}, Pen{kBlack, 0});
         },
         true},
        {"a thin line beyond the margin",
         [](DrawSurface& s) {
             // Five rows from the band, where the line at 97 is three: for a pen of width 0 the
             // margin ends between them.
             s.polyline(std::vector<DevPoint>{{0, 95}, {50, 95}}, Pen{kBlack, 0});
         },
         false},
        {"a polygon below",
         [](DrawSurface& s) {
             s.fillPolygon(std::vector<DevPoint>{{0, 300}, {50, 300}, {9, 400}}, kWhite, 1);
         },
         false},
        {"a polygon's outline reaching in",
         [](DrawSurface& s) {
             s.fillPolygon(std::vector<DevPoint>{{0, 205}, {50, 205}, {9, 400}}, kWhite, 3);
         },
         true},
        {"a path above",
         [](DrawSurface& s) {
             const LineLeg legs[] = {{{50, 20}, Pen{kBlack, 1}}};
             s.strokePath({0, 0}, legs);
         },
         false},
        {"a path's wide leg reaching in",
         [](DrawSurface& s) {
             // The lowest point is row 80, as in the first case, but there a pen of 1 is left out
             // and here a pen of 9 is kept. The widths of the legs therefore count, not just their
             // points.
             const LineLeg legs[] = {{{50, 20}, Pen{kBlack, 1}}, {{60, 80}, Pen{kBlack, 9}}};
             s.strokePath({0, 0}, legs);
         },
         true},
        {"a text far above",
         [](DrawSurface& s) {
             const ScopedFont f(s, {"ＭＳ 明朝", 10, 5, 0});
             s.drawText({0, 0}, "ab");
         },
         false},
        {"a text whose turn may reach in",
         [](DrawSurface& s) {
             // Turned, the text's length can run across the rows, so its start at row 50 alone
             // does not show that it stays clear of the band.
             const ScopedFont f(s, {"ＭＳ 明朝", 10, 5, 900});
             s.drawText({0, 50}, "abcdefgh");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSurface target;
        target.lineHeight = 1;
        target.charWidth = 1;
        BandRows band(target, 100, 199);
        c.draw(band);
        // A font call draws nothing, so it must not count as a kept call when the text it belongs
        // to is left out.
        const auto drawn = [](const test::Op& op) {
            return !std::holds_alternative<test::FontOp>(op);
        };
        EXPECT_EQ(std::any_of(target.ops.begin(), target.ops.end(), drawn), c.kept);
    }
}

TEST(BandedDrawing, BandsAreCutOutsideTheRowsThatMustStayWhole) {
    using Span = ClipBoundRows::Span;
    struct Case {
        const char* name;
        // `first` and `last` are both included, as are the ends of a span; `rows` is the wanted
        // height of a band, which a span can make shorter or longer.
        int first, last, rows;
        std::vector<Span> whole;
        std::vector<int> starts;
    };
    // A cut at c splits a span when first < c <= last. It then moves back to the span's first row,
    // or past its last row if going back would make no progress. With bands of 10 and span 5 to
    // 60, the cut at 10 goes back to 5, the next at 15 goes on to 61. Later cuts count from the
    // moved one, hence 45 and not 50 after a start at 20.
    const Case cases[] = {
        {"even bands", 0, 99, 25, {}, {0, 25, 50, 75}},
        {"a last short band", 0, 99, 40, {}, {0, 40, 80}},
        {"one band", 10, 19, 40, {}, {10}},
        {"one row a band", 5, 7, 1, {}, {5, 6, 7}},
        {"a span moves a cut back", 0, 99, 25, {{20, 30}}, {0, 20, 45, 70, 95}},
        {"a span from the start moves it on", 0, 99, 25, {{-5, 30}}, {0, 31, 56, 81}},
        {"a span longer than a band", 0, 99, 10, {{5, 60}}, {0, 5, 61, 71, 81, 91}},
        {"spans that overlap are one", 0, 99, 25, {{40, 52}, {20, 26}, {24, 41}}, {0, 20, 53, 78}},
        {"a span ending on the cut keeps it", 0, 99, 25, {{10, 24}}, {0, 25, 50, 75}},
        {"a span starting on the cut keeps it", 0, 99, 25, {{25, 30}}, {0, 25, 50, 75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bandStarts(c.first, c.last, c.rows, c.whole), c.starts);
    }
}

// The sample drawn whole, and band by band from its recording as karvo-render draws a
// printer picture: the same pixels in every band, however the bands are cut.
TEST(BandedDrawing, APictureDrawnInBandsHasThePixelsOfTheWholePicture) {
    const QSize size(1000, 280);
    QtRasterSurface whole(size, 300, 300);
    drawSample(whole);

    std::vector<std::uint8_t> bytes;
    std::vector<ClipBoundRows::Span> spans;
    {
        QtBandSurface measure(size, 300, 300, 0, 1);
        // An empty range of rows, for this run is only there to record. The clip-bound rows are
        // gathered in front of this filter, so they come from all calls and not just from those a
        // band would keep.
        BandRows none(measure, -1, -1);
        ClipBoundRows clipBound(none);
        DrawCallRecorder recorder(clipBound, [&](std::span<const std::uint8_t> piece) {
            bytes.insert(bytes.end(), piece.begin(), piece.end());
        });
        drawSample(recorder);
        recorder.finish();
        // Taken inside the block, because `clipBound` ends with it.
        spans = clipBound.spans();
    }
    // Without spans the cuts would be even and the loop would not try moved ones.
    ASSERT_FALSE(spans.empty()) << "the wide path legs";
    for (const int rows : {1, 7, 64, 279, 280}) {
        SCOPED_TRACE(rows);
        const std::vector<int> starts = bandStarts(0, size.height() - 1, rows, spans);
        long differing = 0;
        for (std::size_t k = 0; k < starts.size(); ++k) {
            // The height comes from the starts and not from `rows`, since spans move the cuts.
            // `end` is one past the band's last row, while BandRows takes the last row itself,
            // hence `end - 1` below.
            const int end = k + 1 < starts.size() ? starts[k + 1] : size.height();
            QtBandSurface band(size, 300, 300, starts[k], end - starts[k]);
            ASSERT_EQ(band.top(), starts[k]);
            ASSERT_EQ(band.rows(), end - starts[k]);
            BandRows cut(band, starts[k], end - 1);
            // Every band plays the whole recording from its first byte and leaves the choice of
            // calls to `cut`.
            std::size_t at = 0;
            playDrawCalls(sourceOf(bytes, at), cut);
            for (int y = starts[k]; y < end; ++y) {
                const auto* expected =
                    reinterpret_cast<const QRgb*>(whole.image().constScanLine(y));
                // Adds at most 1 per row, however many pixels differ. Both sides are asked for row
                // y of the whole picture, not for a row counted from the band's top.
                differing += static_cast<long>(
                    std::mismatch(expected, expected + size.width(), band.row(y)).first !=
                    expected + size.width());
            }
        }
        EXPECT_EQ(differing, 0) << "rows that differ";
    }
}

}  // namespace
}  // namespace karvo::surface
