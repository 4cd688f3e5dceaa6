// SPDX-License-Identifier: MIT
// The numeric data file reader in MB/s on one core: the benchmark surface's heights as the
// benchmark page writes them, read with the checks of an automatic Z range.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "model/numeric_data.h"

namespace karvo::bench {
namespace {

void numericReader(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TempFolder folder;
    const std::string text = numericText(waveGrid(n));
    const model::Source file = model::Source::file(folder.write("num.dat", text));
    model::NumericChecks checks;
    checks.ZND = 2;
    checks.autoRange = true;
    for (auto _ : state) {
        const auto result = model::readNumeric(file, checks);
        if (result.stop != model::NumericStop::None) state.SkipWithError("the file did not read");
        benchmark::DoNotOptimize(result.data.ZGrid.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["heights"] = static_cast<double>(n) * n;
}
BENCHMARK(numericReader)
    ->ArgName("N")
    ->Arg(200)
    ->Arg(400)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace karvo::bench

BENCHMARK_MAIN();
