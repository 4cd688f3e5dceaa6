// SPDX-License-Identifier: MIT
// Tests of the virtual canvas that shows itself while it is drawn on: every call reaches the
// picture, and the window is shown once the interval has passed since the last showing.
#include "ui/live_canvas.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/recording_surface.h"

namespace karvo::ui {
namespace {

using surface::DevPoint;

class LiveCanvas : public testing::Test {
  protected:
    test::RecordingSurface target;
    qint64 now = 1000;
    std::vector<qint64> shownAt;
    LiveSurface live{target, [this] { shownAt.push_back(now); }, [this] { return now; }};

    const std::vector<DevPoint> line{{1, 2}, {3, 4}};
};

TEST_F(LiveCanvas, ShowsTheWindowOncePerIntervalWhileLinesArrive) {
    struct Step {
        qint64 at;
        int kind;  // 0 polyline, 1 polygon, 2 path, 3 text
    };
    // Interval 50 ms from 1000: shown at 1050 and, counted from there, at 1100; the text at
    // 1190 shows nothing, the polygon after it does.
    const Step steps[] = {{1010, 0}, {1049, 0}, {1050, 0}, {1060, 1}, {1099, 2},
                          {1100, 2}, {1149, 0}, {1190, 3}, {1200, 1}};
    for (const Step& s : steps) {
        now = s.at;
        switch (s.kind) {
            case 0:
                live.polyline(line, surface::Pen{surface::kBlack, 1});
                break;
            case 1:
                live.fillPolygon(line, surface::kWhite, 1);
                break;
            case 2:
                live.strokePath({0, 0}, std::vector<surface::LineLeg>{{{5, 5}, {}}});
                break;
            default:
                live.selectFont(surface::FontSpec{"ＭＳ Ｐ明朝", 15, 10, 0});
                live.drawText({0, 0}, "1.0");
                live.restoreFont();
                break;
        }
    }
    EXPECT_EQ(shownAt, (std::vector<qint64>{1050, 1100, 1200}));
    EXPECT_EQ(target.ops.size(), 11u);  // 8 lines and polygons, a font, a text, a restore
}

TEST_F(LiveCanvas, TextAloneNeverShowsTheWindow) {
    now = 5000;
    live.selectFont(surface::FontSpec{"ＭＳ Ｐ明朝", 15, 10, 0});
    live.drawText({0, 0}, "X 軸");
    EXPECT_GT(live.textWidth("X 軸"), 0.0);
    live.restoreFont();
    EXPECT_TRUE(shownAt.empty());
}

TEST_F(LiveCanvas, EveryCallReachesThePictureUnchanged) {
    test::RecordingSurface direct;
    const std::vector<surface::LineLeg> legs{{{7, 8}, {surface::kBlack, 2}}};
    for (surface::DrawSurface* s :
         {static_cast<surface::DrawSurface*>(&live), static_cast<surface::DrawSurface*>(&direct)}) {
        s->fillPolygon(line, surface::Rgb{1, 2, 3}, 2);
        s->polyline(line, surface::Pen{surface::kBlack, 3});
        s->strokePath({5, 6}, legs);
        s->selectFont(surface::FontSpec{"ＭＳ ゴシック", 30, 20, 900});
        s->drawText({9, 9}, "コメント");
        s->restoreFont();
    }
    EXPECT_EQ(target.ops, direct.ops);
    target.background = surface::Rgb{10, 20, 30};
    EXPECT_EQ(live.backgroundColor(), (surface::Rgb{10, 20, 30}));
}

}  // namespace
}  // namespace karvo::ui
