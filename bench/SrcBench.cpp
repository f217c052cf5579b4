// Sample-rate converter speed, in input frames per second for one channel,
// with the SoX resampler at very high quality ("sox ... rate -v") doing the
// same PCM jobs side by side. Both convert a 997 Hz tone at -1 dBFS; the
// counter "thdn_dB" is what a least-squares fit of that tone leaves in the
// whole output band, relative to the tone, so the speeds come with the
// quality they were bought at. SoX runs as a subprocess on raw double files.
// Korvane runs at the processor's own kernel level and at each level forced
// below it (the label says which; a level the processor lacks is skipped).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "PeerRunSupport.h"
#include "QDspCpuLevel.h"
#include "QDspRateIndex.h"
#include "QDspSrc.h"

namespace
{

const double kSeconds = 4.0; // input length per run

std::vector<double> Tone(int rate, size_t n)
{
    const double level = std::pow(10.0, -1.0 / 20.0);
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = level * std::sin(2.0 * M_PI * (double)((997 * (int64_t)i) % rate) / rate);
    return x;
}

// Residual of a fitted 997 Hz tone over the middle half of y, relative to the tone, in dB.
double ThdN(const std::vector<double>& y, int rate)
{
    const size_t a = y.size() / 4;
    const size_t b = 3 * y.size() / 4;
    double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
    for (size_t i = a; i < b; ++i)
    {
        const double ph = 2.0 * M_PI * (double)((997 * (int64_t)i) % rate) / rate;
        const double c = std::cos(ph), s = std::sin(ph);
        cc += c * c;
        ss += s * s;
        cs += c * s;
        yc += y[i] * c;
        ys += y[i] * s;
    }
    const double det = cc * ss - cs * cs;
    const double ac = (yc * ss - ys * cs) / det;
    const double as = (ys * cc - yc * cs) / det;
    double res = 0;
    for (size_t i = a; i < b; ++i)
    {
        const double ph = 2.0 * M_PI * (double)((997 * (int64_t)i) % rate) / rate;
        const double e = y[i] - ac * std::cos(ph) - as * std::sin(ph);
        res += e * e;
    }
    const double tone = 0.5 * (ac * ac + as * as) * (double)(b - a);
    return 10.0 * std::log10(std::max(res, 1e-300) / tone);
}

void BM_Korvane(benchmark::State& state)
{
    const int in = (int)state.range(0);
    const int out = (int)state.range(1);
    const int level = (int)state.range(2);
    const QDspCpuLevel detected = QDspDetectCpuLevel();
    if (level > (int)detected)
    {
        state.SkipWithError((std::string("this processor has no ") + QDspCpuLevelName(level)).c_str());
        return;
    }
    state.SetLabel(std::string(level < 0 ? "native " : "forced ") + QDspCpuLevelName(level < 0 ? detected : level));
    // The stages take their kernels at Init; the level in force goes back to the detected one after it.
    QDspForceCpuLevel(level < 0 ? detected : (QDspCpuLevel)level);
    QDspSrc src;
    const int r = src.Init(QDspIndexFromRate(in), QDspIndexFromRate(out), KORVANE_COEFF_DIR, 32896);
    QDspForceCpuLevel(detected);
    if (r != 0)
    {
        state.SkipWithError(("QDspSrc::Init gave " + std::to_string(r)).c_str());
        return;
    }
    const size_t inBlock = src.GetInputBlockSize();
    const size_t outBlock = src.GetOutputBlockSize();
    const size_t blocks = std::max<size_t>(1, (size_t)(kSeconds * in / inBlock));
    const std::vector<double> x = Tone(in, blocks * inBlock);
    std::vector<double> y(blocks * outBlock);
    for (auto _ : state)
    {
        for (size_t b = 0; b < blocks; ++b)
            src.Process(y.data() + b * outBlock, x.data() + b * inBlock);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)x.size());
    if (out < 1000000)
        state.counters["thdn_dB"] = ThdN(y, out);
}

int RunSox(const std::vector<std::string>& args)
{
    const pid_t pid = peerbench::Start(args, false);
    if (pid == 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_SoxVeryHigh(benchmark::State& state)
{
    const int in = (int)state.range(0);
    const int out = (int)state.range(1);
    char folder[] = "/tmp/korvane_srcbench_XXXXXX";
    if (!mkdtemp(folder))
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string inPath = std::string(folder) + "/in.f64";
    const std::string outPath = std::string(folder) + "/out.f64";
    // Long enough that starting the process hardly counts.
    const std::vector<double> x = Tone(in, (size_t)(30.0 * in));
    std::ofstream(inPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(x.data()), (std::streamsize)(x.size() * sizeof(double)));
    const std::vector<std::string> args = {"sox", "-t",    "f64",  "-r", std::to_string(in), "-c", "1", inPath, "-t",
                                           "f64", outPath, "rate", "-v", std::to_string(out)};
    bool failed = false;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        if (RunSox(args) != 0)
        {
            failed = true;
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    if (failed)
        state.SkipWithError("sox failed or is missing: KORVANE_BENCH_PEERS=1 bash tools/install-deps.sh");
    else
    {
        state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)x.size());
        std::ifstream f(outPath, std::ios::binary | std::ios::ate);
        std::vector<double> y((size_t)f.tellg() / sizeof(double));
        f.seekg(0);
        f.read(reinterpret_cast<char*>(y.data()), (std::streamsize)(y.size() * sizeof(double)));
        state.counters["thdn_dB"] = ThdN(y, out);
    }
    std::remove(inPath.c_str());
    std::remove(outPath.c_str());
    rmdir(folder);
}

void PcmPairs(benchmark::internal::Benchmark* b)
{
    b->Args({44100, 48000})->Args({48000, 44100})->Args({96000, 44100})->Args({44100, 96000});
}

// Every pair at every level: input rate, output rate, level (-1 the processor's own).
void KorvaneCases(benchmark::internal::Benchmark* b)
{
    const int pairs[][2] = {{44100, 48000},   {48000, 44100},   {96000, 44100},  {44100, 96000},
                            {44100, 2822400}, {2822400, 88200}, {2822400, 44100}};
    for (const int level : {-1, (int)QDSP_CPU_AVX512, (int)QDSP_CPU_AVX2, (int)QDSP_CPU_BASELINE})
        for (const auto& p : pairs)
            b->Args({p[0], p[1], level});
}

} // namespace

BENCHMARK(BM_Korvane)->Apply(KorvaneCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoxVeryHigh)->Apply(PcmPairs)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
