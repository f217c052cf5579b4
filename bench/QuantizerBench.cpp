// Requantiser speed per channel: samples per second, and the same as a multiple of
// real time for one 44.1 kHz channel (counter "x44k1").
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "QDspQuantizer.h"

namespace
{
// One iteration handles one block, so the buffers and the sample count in Report must all use this
// length.
const unsigned kBlock = 4096;

// The amplitudes sum to 0.8, so no sample exceeds that magnitude.
std::vector<double> Signal()
{
    std::vector<double> in(kBlock);
    for (unsigned i = 0; i < kBlock; ++i)
        in[i] = 0.5 * std::sin(0.0137 * i) + 0.3 * std::sin(0.291 * i);
    return in;
}

// Call it after the timed loop, when the iteration count is final. 1000 iterations make 4,096,000
// samples, about 92.9 s of audio; kIsRate divides that by the elapsed time, so 0.5 s gives roughly
// 186.
void Report(benchmark::State& state)
{
    double samples = static_cast<double>(state.iterations()) * kBlock;
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    state.counters["x44k1"] = benchmark::Counter(samples / 44100.0, benchmark::Counter::kIsRate);
}

void Quantize24(benchmark::State& state)
{
    QDspQuantizer q;
    q.Init(44100, static_cast<unsigned>(state.range(0)), 1.0f);
    state.SetLabel(QDspQuantizerName(static_cast<unsigned>(state.range(0))));
    const std::vector<double> in = Signal();
    std::vector<int> out(kBlock);
    // Setup stays outside the loop and is not timed; the same q serves every iteration.
    for (auto _ : state)
    {
        q.Quantize24(out.data(), in.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the output as read, so the stores cannot be dropped.
        benchmark::ClobberMemory();
    }
    Report(state);
}

void Quantize16(benchmark::State& state)
{
    QDspQuantizer q;
    q.Init(44100, static_cast<unsigned>(state.range(0)), 1.0f);
    state.SetLabel(QDspQuantizerName(static_cast<unsigned>(state.range(0))));
    const std::vector<double> in = Signal();
    std::vector<short> out(kBlock);
    for (auto _ : state)
    {
        q.Quantize16(out.data(), in.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
} // namespace

// Both ends are included: five cases, 0 to 4.
BENCHMARK(Quantize24)->DenseRange(0, 4);
BENCHMARK(Quantize16)->DenseRange(0, 4);

BENCHMARK_MAIN();
