// SPDX-License-Identifier: MIT
// Spln on one mesh line: the grid values of a row of the benchmark surface, IPL 3.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "render/spline.h"

namespace karvo::bench {
namespace {

void splineLine(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto ipl = static_cast<std::int16_t>(state.range(1));
    const model::GraphData grid = waveGrid(n);
    render::SplineScratch scratch;
    scratch.size(grid.XN, grid.YN, ipl);
    const int row = n / 2;
    for (auto _ : state) {
        // The samples are written afresh for every line, as the mesh drawers do.
        for (int i = 1; i <= n; ++i) scratch.val(i, 0) = grid.z(i, row);
        render::Spln(scratch, 1);
        // A value of its own: benchmark 1.9 deprecates keeping a const reference.
        float first = scratch.out()[1];
        benchmark::DoNotOptimize(first);
    }
    state.SetItemsProcessed(state.iterations() * render::splineLength(n, ipl));
    state.counters["points"] = render::splineLength(n, ipl);
}
BENCHMARK(splineLine)->ArgNames({"N", "IPL"})->Args({50, 3})->Args({200, 3})->Args({400, 3});

}  // namespace
}  // namespace karvo::bench

BENCHMARK_MAIN();
