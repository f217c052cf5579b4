// End-to-end PCM-to-PCM conversions of a 60 s 24-bit WAV (2 and 6 channels, 96 kHz to
// 44.1 kHz and 44.1 kHz to 96 kHz, 24-bit TPDF targets) with SoX ("rate -v") doing the
// same job beside them. Every run is a freshly executed process of its own (Korvane runs
// this program again with --p2p-child), so the wall time includes start-up on both sides,
// and the counter "peak_MB" is that process's peak resident set (VmHWM, read from /proc
// while it runs; getrusage would count the pages of this parent that a child inherits).
// "x_realtime" is seconds of audio per second of wall time, "min_s" and "median_s" the
// fastest and the median run. Korvane runs at the processor's own kernel level and at each
// level forced below it (the label says which).
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PeerRunSupport.h"
#include "SrcBlockSize.h"
#include "SrcConfigurationP2P.h"
#include "SrcConversionP2P.h"

namespace
{

const double kSeconds = 60.0;

std::string Folder()
{
    return bench::Folder("p2pbench");
}

// The input of one case, written once: a tone per channel and a little noise, 24-bit WAV.
std::string Input(int rate, int channels)
{
    const std::string path = Folder() + "/in_" + std::to_string(rate) + "_" + std::to_string(channels) + ".wav";
    return bench::ToneWav(path, rate, channels, kSeconds, 0.4, 440.0, 110.0, 0.01);
}

// The child's whole life: one conversion at the default block size.
int ConvertInChild(const std::string& input, const std::string& destination, int outRate, int level)
{
    bench::ApplyLevel(level);
    // The settings of the benchmark's own folder, never the user's.
    return bench::ConvertInChild<SrcConfigurationP2P, SrcConversionP2P>(
        destination.substr(0, destination.rfind('/')), input, destination, SRC_DEFAULT_BLOCK_SIZE,
        [&](SrcConfigurationP2P& config)
        {
            config.EditTargetFormat().format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
            config.EditTargetFormat().samplerate = outRate;
        },
        [](const SrcConfigurationP2P& config, int) { return wxFileExists(config.GetTargetPath(0)); });
}

using bench::ChildResult;

// VmHWM of a running process in MB; 0 when it cannot be read.
double PeakOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0; // kB
    return 0.0;
}

// Runs a program to its end, sampling its peak resident set every few milliseconds.
ChildResult Run(const std::vector<std::string>& args)
{
    ChildResult r;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = peerbench::Start(args, false);
    if (pid == 0)
        return r;
    int status = 0;
    for (;;)
    {
        const double peak = PeakOf(pid);
        if (peak > r.peakMb)
            r.peakMb = peak;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return r;
        usleep(2000);
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

std::string SelfPath()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

void Report(benchmark::State& state, const bench::Times& times, int inRate)
{
    bench::Report(state, times.peak, kSeconds, times.last, kSeconds * inRate);
    bench::ReportTimes(state, times);
}

void BM_Korvane(benchmark::State& state)
{
    const int in = static_cast<int>(state.range(0)), out = static_cast<int>(state.range(1));
    const int channels = static_cast<int>(state.range(2));
    const int level = static_cast<int>(state.range(3));
    if (!bench::CheckLevel(state, level))
        return;
    const std::string input = Input(in, channels);
    const std::string destination = Folder() + "/korvane_out";
    if (input.empty())
    {
        state.SkipWithError("cannot write the input");
        return;
    }
    bench::Times times;
    const auto run = [&] {
        return Run({SelfPath(), "--p2p-child", input, destination, std::to_string(out), std::to_string(level)});
    };
    if (!bench::TimeRuns(state, run, "the conversion failed", times))
        return;
    Report(state, times, in);
}

void BM_SoxVeryHigh(benchmark::State& state)
{
    const int in = static_cast<int>(state.range(0)), out = static_cast<int>(state.range(1));
    const int channels = static_cast<int>(state.range(2));
    const bool threads = state.range(3) != 0;
    const std::string input = Input(in, channels);
    const std::string output = Folder() + "/sox_out.wav";
    std::vector<std::string> args = {"sox"};
    if (threads)
        args.push_back("--multi-threaded");
    for (const std::string& a : {input, std::string("-b"), std::string("24"), output, std::string("rate"),
                                 std::string("-v"), std::to_string(out)})
        args.push_back(a);
    state.SetLabel(threads ? "--multi-threaded" : "single-threaded");
    bench::Times times;
    if (!bench::TimeRuns(
            state, [&] { return Run(args); },
            "sox failed or is missing: KORVANE_BENCH_PEERS=1 bash tools/install-deps.sh", times))
        return;
    Report(state, times, in);
}

} // namespace

// Arguments: input rate, target rate, channels, then for Korvane the kernel level (-1 the
// processor's own) and for SoX whether it runs its channels in parallel.
void KorvaneCases(benchmark::internal::Benchmark* b)
{
    for (const int level : {-1, (int)QDSP_CPU_AVX512, (int)QDSP_CPU_AVX2, (int)QDSP_CPU_BASELINE})
        b->Args({96000, 44100, 2, level})
            ->Args({44100, 96000, 2, level})
            ->Args({96000, 44100, 6, level})
            ->Args({44100, 96000, 6, level});
}

BENCHMARK(BM_Korvane)->Apply(KorvaneCases)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoxVeryHigh)
    ->Args({96000, 44100, 2, 0})
    ->Args({44100, 96000, 2, 0})
    ->Args({96000, 44100, 6, 0})
    ->Args({44100, 96000, 6, 0})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
// SoX with its channels in parallel; one run each, since one of them is very slow.
BENCHMARK(BM_SoxVeryHigh)
    ->Args({96000, 44100, 6, 1})
    ->Args({44100, 96000, 6, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "--p2p-child")
        return ConvertInChild(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    return bench::Main(argc, argv, Folder);
}
