// SPDX-License-Identifier: MIT
// One mesh line and one whole graph (mesh, frame, numbers and labels) of the benchmark page's
// first surface on each target: the page picture with its virtual canvas, the printer page as
// a 600 dpi PDF, the metafile recorder, and the SVG played from that recording.
#include <benchmark/benchmark.h>

#include <QString>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "metafile/wmf_svg.h"
#include "render/page_run.h"

namespace karvo::bench {
namespace {

constexpr std::int16_t kIpl = 3;

// The zscale of the automatic Z range, as LinDrw works it out.
float autoZscale(GraphCase& c) {
    c.format.ZMN = c.grid.ZDataMin;
    c.format.ZMX = c.grid.ZDataMax;
    return c.format.Lz / (c.format.ZMX - c.format.ZMN);
}

// The X line through the middle of the grid, on a surface that draws nothing: Spln, the
// projection and the rounding of every point.
void meshLineDrawer(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    GraphCase c(n, kIpl);
    const float zscale = autoZscale(c);
    render::SplineScratch scratch;
    scratch.size(c.grid.XN, c.grid.YN, kIpl);
    NullSurface page;
    const render::Target t = screenTarget(page, nullptr);
    render::MeshContext ctx{c.format, c.grid, c.geometry, scratch, t};
    const auto j = static_cast<std::int16_t>(n / 2);
    for (auto _ : state) render::XLinDrw(ctx, zscale, j, j, 1);
    state.SetItemsProcessed(state.iterations() * render::splineLength(n, kIpl));
}
BENCHMARK(meshLineDrawer)->ArgName("N")->Arg(50)->Arg(200)->Arg(400);

// The same line on the page picture and the virtual canvas, with every line before it in
// the graph already drawn: what the line costs in a real drawing run.
void meshLinePagePicture(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    GraphCase c(n, kIpl);
    const float zscale = autoZscale(c);
    render::SplineScratch scratch;
    scratch.size(c.grid.XN, c.grid.YN, kIpl);
    const auto picture = screenPicture();
    const auto canvas = screenPicture();
    const render::Target t = screenTarget(*picture, canvas.get());
    render::MeshContext ctx{c.format, c.grid, c.geometry, scratch, t};
    const auto j = static_cast<std::int16_t>(n / 2);
    render::YLinDrw(ctx, zscale, 1, 1, 2);
    render::XLinDrw(ctx, zscale, 1, static_cast<std::int16_t>(j - 1), 1);
    for (auto _ : state) render::XLinDrw(ctx, zscale, j, j, 1);
    state.SetItemsProcessed(state.iterations() * render::splineLength(n, kIpl));
}
BENCHMARK(meshLinePagePicture)->ArgName("N")->Arg(50)->Arg(200)->Arg(400);

// The graph on fresh pictures, as the first graph of a drawing run finds them.
void graphPagePicture(benchmark::State& state) {
    const GraphCase c(static_cast<int>(state.range(0)), kIpl);
    render::SplineScratch scratch;
    for (auto _ : state) {
        state.PauseTiming();
        auto picture = screenPicture();
        auto canvas = screenPicture();
        state.ResumeTiming();
        drawGraph(c, screenTarget(*picture, canvas.get()), scratch);
        benchmark::DoNotOptimize(picture->image().constBits());
    }
}
BENCHMARK(graphPagePicture)->ArgName("N")->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// The same graph on the pictures of a HiDPI screen, drawn at its device pixels: "ratio" tenths
// of a device pixel per pixel (10 is graphPagePicture). The pens are wider than one pixel
// there: drawn as square pens ("square" 1), as the screen page does, or by the painter (0).
void graphPagePictureAtRatio(benchmark::State& state) {
    const GraphCase c(static_cast<int>(state.range(0)), kIpl);
    const float ratio = static_cast<float>(state.range(1)) / 10.0f;
    const render::TwipsPerPixel device = render::devicePixels(kScreen, ratio);
    const QSize size = surface::pagePixelSize(device.x, device.y);
    render::SplineScratch scratch;
    for (auto _ : state) {
        state.PauseTiming();
        auto picture = std::make_unique<surface::QtRasterSurface>(size, 96.0 * ratio, 96.0 * ratio);
        auto canvas = std::make_unique<surface::QtRasterSurface>(size, 96.0 * ratio, 96.0 * ratio);
        // As the screen page makes them (output::makeScreenPicture); state.range(2) 0 leaves
        // the wide lines to the painter.
        picture->setSquarePens(ratio != 1 && state.range(2) != 0);
        canvas->setSquarePens(ratio != 1 && state.range(2) != 0);
        state.ResumeTiming();
        drawGraph(c, render::screenTarget(kScreen, *picture, canvas.get(), nullptr, ratio),
                  scratch);
        benchmark::DoNotOptimize(picture->image().constBits());
    }
}
BENCHMARK(graphPagePictureAtRatio)
    ->ArgNames({"N", "ratio", "square"})
    ->ArgsProduct({{50, 200}, {10, 15, 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The six surfaces of the benchmark page (bench/make_page.py's), read once: the heights as
// the numeric reader reads them from "%.6g" text, each format as its file says it.
struct BenchmarkPage {
    struct Graph {
        model::FormatData format;
        model::GraphData grid;
    };
    std::vector<Graph> graphs;

    BenchmarkPage(int n, int ipl) {
        const auto r = [](double x, double y) { return std::hypot(x - 15.0, y - 20.0); };
        const std::function<double(double, double)> heights[6] = {
            [](double x, double y) { return std::sin(x / 3.0) * std::cos(y / 4.0); },
            [&](double x, double y) {
                return std::sin(x / 3.0) * std::cos(y / 4.0) * std::exp(-r(x, y) * r(x, y) / 400.0);
            },
            [&](double x, double y) {
                const double d = r(x, y);
                return d < 1e-12 ? 1.0 : std::sin(d / 2.0) / (d / 2.0);
            },
            [](double x, double y) {
                return ((x - 15.0) * (x - 15.0) - (y - 20.0) * (y - 20.0)) / 400.0;
            },
            [&](double x, double y) { return std::cos(1.5 * r(x, y)) * std::exp(-r(x, y) / 8.0); },
            [](double x, double y) { return std::sin(x / 5.0) + std::cos(y / 7.0); },
        };
        for (int k = 1; k <= 6; ++k) {
            std::string text = std::to_string(n) + " " + std::to_string(n) + "\r\n";
            char buffer[32];
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    std::snprintf(buffer, sizeof buffer, "%s%.6g", i > 0 ? " " : "",
                                  heights[k - 1](30.0 * i / (n - 1), 40.0 * j / (n - 1)));
                    text += buffer;
                }
                text += "\r\n";
            }
            std::string format = formatText(ipl, k % 3 != 0 ? 1 : 2);
            // The font number of the page's odd surfaces is 1, of its even ones 0.
            format.replace(format.find("0, 5, 0, 1"), 10, "0, 5, 0, " + std::to_string(k % 2));
            Graph g;
            g.format = model::readFormatBytes(format, {}).data;
            model::NumericChecks checks;
            checks.ZND = g.format.ZND;
            checks.autoRange = g.format.ZMN == g.format.ZMX;
            g.grid = model::readNumeric(model::Source::bytes(std::move(text)), checks).data;
            graphs.push_back(std::move(g));
        }
    }

    // The page as the drawing run lays it out (slots A..F, two to a row), its files read.
    void draw(const render::Target& t, render::SplineScratch& scratch) const {
        render::PageProgress p;
        p.RowY = 10;
        for (int i = 0; i < 6; ++i) {
            model::FormatData f = graphs[static_cast<std::size_t>(i)].format;
            render::GraphGeometry g;
            render::placeGraph(f, render::slotLeft(i), p.RowY, g);
            render::Axs(f, g);
            const model::GraphData& grid = graphs[static_cast<std::size_t>(i)].grid;
            scratch.size(grid.XN, grid.YN, f.IPL);
            render::MeshContext mesh{f, grid, g, scratch, t};
            render::LinDrw(mesh);
            render::FrmDrw(f, g, t, p);
            if (i % 2 == 1 && p.PageBottom > p.RowY) p.RowY = p.PageBottom;
        }
    }
};

// The benchmark page's page picture as karvo-render draws it for a PNG (no virtual canvas),
// its files read before: the drawing alone, from a fresh picture to the last graph's frame.
// Run it on one core (taskset) for the serial drawing.
void pagePicture(benchmark::State& state) {
    const BenchmarkPage page(static_cast<int>(state.range(0)), kIpl);
    render::SplineScratch scratch;
    for (auto _ : state) {
        state.PauseTiming();
        auto picture = screenPicture();
        state.ResumeTiming();
        page.draw(screenTarget(*picture, nullptr), scratch);
        benchmark::DoNotOptimize(picture->image().constBits());
    }
}
BENCHMARK(pagePicture)->ArgName("N")->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

// The graph on a printer page written as a 600 dpi PDF, from starting the file to finishing
// it; the fonts are fitted to the page picture.
void graphPrinterPdf(benchmark::State& state) {
    const GraphCase c(static_cast<int>(state.range(0)), kIpl);
    const TempFolder folder;
    const QString path = QString::fromStdString(folder.file("graph.pdf"));
    render::SplineScratch scratch;
    const auto screen = screenPicture();
    for (auto _ : state) {
        auto printer = surface::QtPrinterSurface::toPdf(path, kPrinterDpi, nullptr);
        if (!printer) {
            state.SkipWithError("the PDF file cannot be written");
            break;
        }
        drawGraph(c, printerTarget(*printer, *screen), scratch);
        if (!printer->finish()) state.SkipWithError("the PDF file was not finished");
    }
}
BENCHMARK(graphPrinterPdf)->ArgName("N")->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// The graph recorded as a metafile of the whole page, up to its finished bytes.
void graphMetafile(benchmark::State& state) {
    const GraphCase c(static_cast<int>(state.range(0)), kIpl);
    render::SplineScratch scratch;
    const auto canvas = screenPicture();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto recorder = pageRecorder();
        drawGraph(c, metafileTarget(*recorder, *canvas), scratch);
        const auto wmf = recorder->bytes(true);
        bytes = wmf.size();
        benchmark::DoNotOptimize(wmf.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(graphMetafile)->ArgName("N")->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// The SVG of that recording.
void graphSvg(benchmark::State& state) {
    const GraphCase c(static_cast<int>(state.range(0)), kIpl);
    render::SplineScratch scratch;
    const auto canvas = screenPicture();
    const auto recorder = pageRecorder();
    drawGraph(c, metafileTarget(*recorder, *canvas), scratch);
    const auto wmf = recorder->bytes(true);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string svg = surface::wmfToSvg(wmf);
        size = svg.size();
        benchmark::DoNotOptimize(svg.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(graphSvg)->ArgName("N")->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace karvo::bench

int main(int argc, char** argv) { return karvo::bench::runWithGui(argc, argv); }
