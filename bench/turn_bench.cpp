// SPDX-License-Identifier: MIT
// The live page's redraws: what one turn of a graph under the mouse, or one change of a file,
// costs the canvas window — the page picture cleared and the page drawn again from its files
// at the shown angles, as redrawScreenPicture does.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.h"
#include "output/page_jobs.h"
#include "render/page_run.h"

namespace karvo::bench {
namespace {

constexpr render::TwipsPerPixel kScreen{15, 15};

// A page of `slots` graphs of the benchmark page's first surface on n × n grids, IPL 3, in
// files of a folder of its own.
struct TurnPage {
    TempFolder folder;
    render::PageSlots slots;

    TurnPage(int n, int count) {
        const std::string format = folder.write("f.dat", formatText(3, 1));
        const std::string numeric = folder.write("z.dat", numericText(waveGrid(n)));
        for (int i = 0; i < count; ++i)
            slots[static_cast<std::size_t>(i)] = render::slotFiles(format, numeric, "");
    }
};

// One turn: every slot at new angles (FXD stepping by half a degree, as a drag turns it),
// the page drawn again. Args: N, graphs, pixel ratio ×2 (2: ratio 1, 4: ratio 2).
void turnRedraw(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TurnPage page(n, static_cast<int>(state.range(1)));
    const float ratio = static_cast<float>(state.range(2)) / 2;
    output::ScreenPage screen = output::makeScreenPage(kScreen, ratio);
    float fxd = 30;
    for (auto _ : state) {
        fxd = fxd >= 60 ? 30 : fxd + 0.5f;
        for (auto& slot : page.slots)
            if (!slot.format.empty()) slot.angles = render::ViewAngles{fxd, 20};
        output::redrawScreenPicture(screen, page.slots, kScreen, nullptr);
        benchmark::DoNotOptimize(screen.picture->image().constBits());
    }
    state.counters["redraws/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(turnRedraw)
    ->ArgNames({"N", "graphs", "ratio2x"})
    ->Args({200, 1, 2})
    ->Args({200, 1, 4})
    ->Args({400, 6, 2})
    ->Args({400, 6, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace karvo::bench

int main(int argc, char** argv) { return karvo::bench::runWithGui(argc, argv); }
