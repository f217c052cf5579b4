#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "QDspCpuLevel.h"
#include "QDspInterpolDs.h"

// Samples per second per channel for each loop order and option set at both
// DSD rates and at each instruction-set level the processor has (0 baseline,
// 1 AVX2); the input is a -6 dBFS 997 Hz sine, built outside the timed loop.
namespace
{
const uint32_t kBlock = 65536;

void Modulate(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    const int rate = state.range(1) ? 5644800 : 2822400;
    // 0 plain, 1 tracking + stabiliser + dither, 2 level history, 3 tracking + stabiliser
    const int options = static_cast<int>(state.range(2));
    const int level = static_cast<int>(state.range(3));
    if (level > QDspDetectCpuLevel())
    {
        state.SkipWithError("level not supported here");
        return;
    }
    std::vector<double> in(kBlock);
    for (uint32_t i = 0; i < kBlock; ++i)
        in[i] = 0.5 * std::sin(2.0 * M_PI * 997.0 * i / rate);
    std::vector<char> out(kBlock / 8);
    QDspInterpolDs ds;
    QDspForceCpuLevel(static_cast<QDspCpuLevel>(level));
    const int result = ds.Init(type, rate, options >= 1, options >= 1, options == 1, options == 2, 1.0, 24);
    QDspForceCpuLevel(QDspDetectCpuLevel());
    if (result != 0)
    {
        state.SkipWithError("Init failed");
        return;
    }
    for (auto _ : state)
    {
        ds.Process(out.data(), in.data(), kBlock, 1);
        ds.ClearBlockReport();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
    state.counters["xRealTime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / rate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(Modulate)
    ->ArgNames({"type", "dsd128", "options", "level"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
