// End-to-end PCM-to-DSD conversions of a 60 s stereo 24-bit WAV at 44.1 kHz to DSD64
// (and, for the 10th-order loop, DSD128), one case per modulator type (0: 6th, 1: 8th,
// 2: 10th order), at the default block size and at a small one: the converter's blocks
// for a DSD target are 8 times the requested frames, which sets the memory. Every run is a process of its own, so the
// wall time includes start-up and "peak_MB" is that process's peak resident set (getrusage of the child). "x_realtime"
// is seconds of audio per second of wall time.
#include <string>

#include "BenchSupport.h"
#include "SrcConfigurationP2D.h"
#include "SrcConversionP2D.h"

namespace
{

const double kSeconds = 60.0;
const int kRate = 44100;

std::string Folder()
{
    return bench::Folder("p2dbench");
}

// Written once: a tone per channel at -6 dBFS and a little noise, 24-bit WAV.
std::string Input()
{
    return bench::ToneWav(Folder() + "/in.wav", kRate, 2, kSeconds, 0.5, 997.0, 502.0, 0.001);
}

// The child's whole life: one conversion.
int ConvertInChild(const std::string& input, const std::string& destination, int type, int dsdRate, int block)
{
    return bench::ConvertInChild<SrcConfigurationP2D, SrcConversionP2D>(
        Folder(), input, destination, block,
        [&](SrcConfigurationP2D& config) {
            config.m_modulatorType = type;
            config.m_dsdRate = dsdRate;
        },
        [](const SrcConfigurationP2D&, int jobs) { return jobs == 1; });
}

void BM_KorvaneP2D(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0)), dsdRate = static_cast<int>(state.range(1));
    const int block = static_cast<int>(state.range(2));
    const std::string input = Input();
    if (input.empty())
    {
        state.SkipWithError("cannot write the input");
        return;
    }
    bench::Times times;
    const auto run = [&] {
        return bench::RunForked([&] { return ConvertInChild(input, Folder() + "/out", type, dsdRate, block); });
    };
    if (!bench::TimeRuns(state, run, "the conversion failed", times))
        return;
    bench::Report(state, times.peak, kSeconds, times.fastest, kSeconds * kRate);
}

} // namespace

// Arguments: modulator type, DSD rate, block size in frames.
BENCHMARK(BM_KorvaneP2D)
    ->Args({0, 2822400, 32896})
    ->Args({1, 2822400, 32896})
    ->Args({2, 2822400, 32896})
    ->Args({2, 5644800, 32896})
    ->Args({2, 2822400, 4096})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::Main(argc, argv, Folder);
}
