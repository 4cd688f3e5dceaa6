// One mesh line and one whole graph (mesh, frame, numbers and labels) of the benchmark page's
// first surface on each target: the page picture with its virtual canvas, the printer page as
// a 600 dpi PDF, the metafile recorder, and the SVG played from that recording.
#include <benchmark/benchmark.h>

#include <QString>

#include "bench_support.h"
#include "surface/wmf_svg.h"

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
