// SPDX-License-Identifier: MIT
// Pages drawn with the mesh lines worked out on worker threads: pixel for pixel the page that
// one thread draws, on the screen's page picture and virtual canvas and on a printer picture,
// with the same messages, for pages that end normally and one whose mesh faults midway.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/messages.h"
#include "painter/qt_raster_surface.h"
#include "render/page_run.h"
#include "render/target.h"
#include "render/worker_pool.h"
#include "support/example_page.h"

namespace karvo::output {
namespace {

constexpr render::TwipsPerPixel kScreen{15, 15};
constexpr render::TwipsPerPixel kPrinter{4.8f, 4.8f};  // 300 dpi
constexpr double kScreenDpi = 96.0;

class TextLog : public render::MessageSink {
  public:
    void show(const model::Message& message) override {
        texts.push_back(message.title + ": " + message.text);
    }
    void graphSkipped(int slot, const model::Message& m) override {
        texts.push_back(std::to_string(slot) + " skipped: " + m.text);
    }
    std::vector<std::string> texts;
};

// The pictures of one page and what was said while drawing them.
struct DrawnPage {
    QImage picture;
    QImage virtualCanvas;
    QImage printer;
    std::vector<std::string> texts;
};

DrawnPage drawWith(render::WorkerPool& pool, const render::PageSlots& slots) {
    DrawnPage drawn;
    const QSize screenSize = surface::pagePixelSize(kScreen.x, kScreen.y);
    surface::QtRasterSurface picture(screenSize, kScreenDpi, kScreenDpi);
    surface::QtRasterSurface canvas(screenSize, kScreenDpi, kScreenDpi);
    TextLog log;
    const render::Target screen = render::screenTarget(kScreen, picture, &canvas, &log);
    (void)render::drawPage(slots, screen, {}, {.workers = &pool});
    surface::QtRasterSurface printer(surface::pagePixelSize(kPrinter.x, kPrinter.y), 300, 300);
    const render::Target print = render::printerTarget(kScreen, kPrinter, printer, picture, &log);
    (void)render::drawPage(slots, print, {}, {.workers = &pool});
    drawn.picture = picture.image().copy();
    drawn.virtualCanvas = canvas.image().copy();
    drawn.printer = printer.image().copy();
    drawn.texts = log.texts;
    return drawn;
}

std::string examples() { return std::string(KARVO_SOURCE_DIR) + "/examples/"; }

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// A copy of the example hill's format file with line `index` (0-based) replaced.
std::string writeFormat(const QTemporaryDir& dir, const std::string& name,
                        std::vector<std::pair<std::size_t, std::string>> changes) {
    std::vector<std::string> lines = readLines(examples() + "1_hill.dat");
    for (const auto& [index, text] : changes) lines.at(index) = text + "\r";
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << "\n";
    return path;
}

// An xn x yn grid of heights from `height(ix, iy)`.
template <typename Height>
std::string writeGrid(const QTemporaryDir& dir, const std::string& name, int xn, int yn,
                      Height height) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream out(path, std::ios::binary);
    out << xn << " " << yn << "\r\n";
    for (int iy = 1; iy <= yn; ++iy) {
        for (int ix = 1; ix <= xn; ++ix) out << (ix > 1 ? " " : "") << height(ix, iy);
        out << "\r\n";
    }
    return path;
}

using test::examplePage;

TEST(ThreadedPage, WorkerThreadsDrawThePixelsAndMessagesOfOneThread) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto wave = [](int ix, int iy) {
        std::ostringstream s;
        s << std::sin(ix / 7.0) * std::cos(iy / 5.0) + 0.002 * ix;
        return s.str();
    };
    const std::string waves = writeGrid(dir, "waves.dat", 90, 60, wave);
    // Flat but for one spike so high that its device points leave the 32-bit range: the
    // mesh draws the lines behind it and stops at the first line through it.
    const std::string spike = writeGrid(dir, "spike.dat", 40, 30, [](int ix, int iy) {
        return std::string(ix == 20 && iy == 12 ? "1" : "0");
    });
    const std::string ldr2 = writeFormat(dir, "ldr2.dat", {{5, "30, 20, 1, 3, 2"}});
    const std::string ldrBack = writeFormat(dir, "back.dat", {{5, "10, 60, 1, 2, -1"}});
    const std::string ipl0 = writeFormat(dir, "ipl0.dat", {{5, "45, 10, 1, 0, -2"}});
    // Heights 0 to 1 (not the data's range) over an Lz of 1e30 mm: a height 0 stays on the
    // base, any other leaves the device's range.
    const std::string fixed = writeFormat(dir, "fixed.dat", {{3, "50, 35, 1e30, 0, 9, 3.5, 0"}});

    struct Case {
        const char* name;
        render::PageSlots slots;
        std::string said;  // a text the run must have said, when not empty
    };
    const render::SlotFiles empty;
    std::vector<Case> cases;
    cases.push_back({"the example page", examplePage(), ""});
    cases.push_back({"dense grids in the four drawing orders",
                     {render::slotFiles(examples() + "1_hill.dat", waves, ""),
                      render::slotFiles(ldr2, waves, ""), render::slotFiles(ldrBack, waves, ""),
                      render::slotFiles(ipl0, waves, ""), empty, empty},
                     ""});
    cases.push_back({"a mesh that faults midway, then the next graph",
                     {render::slotFiles(fixed, spike, ""), render::slotFiles(ldr2, waves, ""),
                      empty, empty, empty, empty},
                     "1 skipped: " + std::string(model::text::kBadData)});

    render::WorkerPool serial(0);
    render::WorkerPool one(1);
    render::WorkerPool many(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DrawnPage expected = drawWith(serial, c.slots);
        if (!c.said.empty()) {
            EXPECT_NE(std::find(expected.texts.begin(), expected.texts.end(), c.said),
                      expected.texts.end())
                << ::testing::PrintToString(expected.texts);
        }
        for (render::WorkerPool* pool : {&one, &many}) {
            SCOPED_TRACE(testing::Message() << pool->workers() << " workers");
            const DrawnPage drawn = drawWith(*pool, c.slots);
            EXPECT_EQ(drawn.picture, expected.picture);
            EXPECT_EQ(drawn.virtualCanvas, expected.virtualCanvas);
            EXPECT_EQ(drawn.printer, expected.printer);
            EXPECT_EQ(drawn.texts, expected.texts);
        }
    }
}

}  // namespace
}  // namespace karvo::output
