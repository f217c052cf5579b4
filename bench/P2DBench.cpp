// PCM-to-DSD conversions. End to end: a 60 s stereo 24-bit WAV at 44.1 kHz to DSD64 (and, for the
// 10th-order loop, DSD128), one case per modulator type (0: 6th, 1: 8th, 2: 10th order), the
// stabiliser on and dither and history off as on the command line, at the default block size and
// at a small one; and 8-channel jobs for the memory a job needs at the default block (the
// converter's blocks for a DSD target are 8 times the requested frames). Every run is a process
// of its own, so the wall time includes start-up and "peak_MB" is the largest peak resident set of
// the runs (getrusage of the child). "level" forces the kernels' instruction-set level (-1:
// the processor's own). "min_s" and "median_s" are over the runs; "x_realtime" is seconds of
// audio per second of the fastest run, "x_realtime_median" of the median one.
//
// BM_P2DSplit times the two halves of one channel's work over the same 60 s, in this process:
// the converter's stages in the conversion's pieces and the modulator on what they give. A
// conversion runs them on two threads per channel, so its wall time is about the larger of the
// two plus what the conversion thread does alone (reading, interleaving, writing, start-up).
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "QDspCpuLevel.h"
#include "QDspInterpolDs.h"
#include "QDspRateIndex.h"
#include "QDspSrc.h"
#include "QDspSrcStage.h"
#include "SrcBlockSize.h"
#include "SrcConfigurationP2D.h"
#include "SrcConversionP2D.h"

namespace
{

const int kRate = 44100;

std::string Folder()
{
    return bench::Folder("p2dbench");
}

// Written once per shape: a tone per channel at -6 dBFS and a little noise, 24-bit WAV.
std::string Input(int rate, int channels, double seconds)
{
    return bench::ToneWav(Folder() + "/in_" + std::to_string(rate) + "_" + std::to_string(channels) + "_" +
                              std::to_string(static_cast<int>(seconds)) + ".wav",
                          rate, channels, seconds, 0.5, 997.0, 502.0, 0.001);
}

// The child's whole life: one conversion with the command line's defaults but the loop type, the
// kernels at the given instruction-set level (-1: the processor's own).
int ConvertInChild(const std::string& input, const std::string& destination, int type, int dsdRate, int block,
                   int level)
{
    QDspForceCpuLevel(level < 0 ? QDspDetectCpuLevel() : static_cast<QDspCpuLevel>(level));
    return bench::ConvertInChild<SrcConfigurationP2D, SrcConversionP2D>(
        Folder(), input, destination, block,
        [&](SrcConfigurationP2D& config)
        {
            config.SetModulatorType(type);
            config.SetTargetRate(dsdRate);
            config.SetStabilizer(true);
            config.SetDither(false);
            config.SetHistory(false);
        },
        [](const SrcConfigurationP2D&, int jobs) { return jobs == 1; });
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : (n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
}

// Arguments: modulator type, DSD rate, block size in frames, input rate, channels, seconds, modulator level.
void BM_KorvaneP2D(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0)), dsdRate = static_cast<int>(state.range(1));
    const int block = static_cast<int>(state.range(2)), rate = static_cast<int>(state.range(3));
    const int channels = static_cast<int>(state.range(4));
    const double seconds = static_cast<double>(state.range(5));
    const int level = static_cast<int>(state.range(6));
    const std::string input = Input(rate, channels, seconds);
    if (input.empty())
    {
        state.SkipWithError("cannot write the input");
        return;
    }
    std::vector<double> times;
    double peak = 0.0;
    for (auto _ : state)
    {
        const bench::ChildResult r =
            bench::RunForked([&] { return ConvertInChild(input, Folder() + "/out", type, dsdRate, block, level); });
        if (!r.ok)
        {
            state.SkipWithError("the conversion failed");
            return;
        }
        state.SetIterationTime(r.seconds);
        times.push_back(r.seconds);
        peak = std::max(peak, r.peakMb);
    }
    const double fastest = *std::min_element(times.begin(), times.end()), median = Median(times);
    bench::Report(state, peak, seconds, fastest, seconds * rate * channels);
    state.counters["min_s"] = fastest;
    state.counters["median_s"] = median;
    state.counters["x_realtime_median"] = seconds / median;
}

// One channel of 60 s at 44.1 kHz to DSD64 with the 10th-order loop and the stabiliser: the
// converter's pieces and the modulator timed apart. Counters in seconds per 60 s of audio.
void BM_P2DSplit(benchmark::State& state)
{
    const double seconds = 60.0;
    QDspSrc prototype;
    if (prototype.Init(QDspIndexFromRate(kRate), QDspIndexFromRate(2822400), KORVANE_COEFF_DIR,
                       SRC_DEFAULT_BLOCK_SIZE) != 0)
    {
        state.SkipWithError("no converter");
        return;
    }
    std::vector<uint32_t> up, down;
    for (size_t s = 0; s < prototype.GetStageCount(); ++s)
    {
        up.push_back(prototype.GetStage(s).GetUpFactor());
        down.push_back(prototype.GetStage(s).GetDownFactor());
    }
    const uint32_t piece =
        SrcConversionP2D::ChoosePieceFrames(prototype.GetInputBlockSize(), up, down, SrcConversionP2D::PIECE_SAMPLES);
    const uint32_t frames = static_cast<uint32_t>(seconds * kRate) / piece * piece;
    std::vector<double> in(frames);
    for (uint32_t i = 0; i < frames; ++i)
        in[i] = 0.5 * std::sin(2.0 * M_PI * 997.0 * i / kRate);
    std::vector<std::vector<double>> buffers;
    for (size_t s = 0; s < up.size(); ++s)
        buffers.emplace_back(SrcConversionP2D::ChainLength(piece, std::vector<uint32_t>(up.begin(), up.begin() + s + 1),
                                                           std::vector<uint32_t>(down.begin(), down.begin() + s + 1)));
    std::vector<char> out(buffers.back().size() / 8 + 1);
    std::vector<double> converterTimes, loopTimes;
    for (auto _ : state)
    {
        std::vector<QDspSrcStage> stages;
        for (size_t s = 0; s < up.size(); ++s)
            stages.push_back(prototype.GetStage(s));
        QDspInterpolDs modulator;
        modulator.Init(2, 2822400, true, true, false, false, 1.0, SrcConversionP2D::RESET_THRESHOLD);
        std::chrono::steady_clock::duration converter{}, loop{};
        for (uint32_t first = 0; first < frames; first += piece)
        {
            const auto t0 = std::chrono::steady_clock::now();
            const double* from = in.data() + first;
            uint32_t n = piece;
            for (size_t s = 0; s < stages.size(); ++s)
            {
                stages[s].Process(buffers[s].data(), from, n);
                from = buffers[s].data();
                n = static_cast<uint32_t>(buffers[s].size());
            }
            const auto t1 = std::chrono::steady_clock::now();
            modulator.Process(out.data(), from, n, 1);
            modulator.ClearBlockReport();
            converter += t1 - t0;
            loop += std::chrono::steady_clock::now() - t1;
        }
        benchmark::DoNotOptimize(out.data());
        converterTimes.push_back(std::chrono::duration<double>(converter).count());
        loopTimes.push_back(std::chrono::duration<double>(loop).count());
    }
    const double scale = seconds * kRate / frames;
    const double converterMin = scale * *std::min_element(converterTimes.begin(), converterTimes.end());
    const double loopMin = scale * *std::min_element(loopTimes.begin(), loopTimes.end());
    state.counters["converter_min_s"] = converterMin;
    state.counters["converter_median_s"] = scale * Median(converterTimes);
    state.counters["loop_min_s"] = loopMin;
    state.counters["loop_median_s"] = scale * Median(loopTimes);
    state.counters["converter_x_realtime"] = seconds / converterMin;
    state.counters["loop_x_realtime"] = seconds / loopMin;
}

} // namespace

BENCHMARK(BM_KorvaneP2D)
    ->ArgNames({"type", "dsd", "block", "rate", "ch", "s", "level"})
    ->Args({0, 2822400, 32896, kRate, 2, 60, -1})
    ->Args({1, 2822400, 32896, kRate, 2, 60, -1})
    ->Args({2, 2822400, 32896, kRate, 2, 60, -1})
    ->Args({2, 2822400, 32896, kRate, 2, 60, QDSP_CPU_AVX2})
    ->Args({2, 2822400, 32896, kRate, 2, 60, QDSP_CPU_BASELINE})
    ->Args({2, 5644800, 32896, kRate, 2, 60, -1})
    ->Args({2, 2822400, 4096, kRate, 2, 60, -1})
    ->Args({1, 2822400, 32896, 48000, 8, 20, -1})
    ->Args({1, 5644800, 32896, kRate, 8, 20, -1})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_P2DSplit)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::Main(argc, argv, Folder);
}
