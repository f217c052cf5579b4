// Big batches: N tiny inputs (0.05 s mono WAV, 48 kHz 16-bit) in one Normal P2P configuration
// (44.1 kHz 16-bit WAV targets), loaded, checked and run by "korvane -V error -T -p s.src" in a
// process of its own per run, so the time includes start-up, the .src load with every header
// read, the check and every job. "per_file_ms" is the median run over N; "min_s" and
// "median_s" the fastest and the median run. BM_InputListRows/N times the rows of the editors'
// input list for a loaded configuration of N inputs (no window; the control's own filling is
// not counted), "load_s" the load before it; BM_CheckAndConflicts/N what an editor does after a change.
// KORVANE_BENCH_PROGRAM names another build of the program to run instead of this tree's.
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "BenchSupport.h"
#include "PeerRunSupport.h"
#include "SrcConfigurationP2P.h"
#include "SrcInputListValidator.h"

namespace
{
namespace fs = std::filesystem;

std::string Root()
{
    return bench::Folder("scalebench");
}

// The folder of a case, with its inputs and s.src written once.
std::string Case(int count)
{
    const std::string folder = Root() + "/n" + std::to_string(count);
    if (fs::exists(folder + "/s.src"))
        return folder;
    const std::vector<wxFileName> files = bench::TinyInputs(folder, count);
    if (files.empty())
        return std::string();
    SrcConfigurationP2P config;
    if (config.AddInputFiles(files, false) != SRC_CONFIG_NO_ERROR)
        return std::string();
    config.SetBatchMode(SRC_BATCH_NORMAL);
    config.SetDestination(folder + "/out");
    config.EditTargetFormat().format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    config.EditTargetFormat().samplerate = 44100;
    if (config.SaveToFile(folder + "/s.src") != SRC_CONFIG_NO_ERROR)
        return std::string();
    return folder;
}

// Seconds of one run of the program to its end; negative when it fails.
double Run(const std::string& folder)
{
    fs::remove_all(folder + "/out");
    // Another build of the program (the one before a change, say) through KORVANE_BENCH_PROGRAM.
    const char* other = getenv("KORVANE_BENCH_PROGRAM");
    const std::string program = other && *other ? other : KORVANE_PROGRAM, src = folder + "/s.src";
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = peerbench::Start({program, "-V", "error", "-T", "-p", src}, false);
    if (pid == 0)
        return -1.0;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

void Counters(benchmark::State& state, std::vector<double> runs, int count)
{
    std::sort(runs.begin(), runs.end());
    const double median = runs[runs.size() / 2];
    state.counters["min_s"] = runs.front();
    state.counters["median_s"] = median;
    state.counters["per_file_ms"] = 1000.0 * median / count;
}

void BM_ProcessConfiguration(benchmark::State& state)
{
    const int count = (int)state.range(0);
    const std::string folder = Case(count);
    if (folder.empty())
    {
        state.SkipWithError("inputs not written");
        return;
    }
    std::vector<double> runs;
    for (auto _ : state)
    {
        const double seconds = Run(folder);
        if (seconds < 0)
        {
            state.SkipWithError("korvane failed");
            return;
        }
        state.SetIterationTime(seconds);
        runs.push_back(seconds);
    }
    const size_t written = (size_t)std::distance(fs::directory_iterator(folder + "/out"), fs::directory_iterator());
    if (written != (size_t)count)
        state.SkipWithError("targets missing");
    Counters(state, runs, count);
}

void BM_InputListRows(benchmark::State& state)
{
    const int count = (int)state.range(0);
    const std::string folder = Case(count);
    SrcConfigurationP2P config;
    const auto start = std::chrono::steady_clock::now();
    if (folder.empty() || config.LoadFromFile(folder + "/s.src") != SRC_CONFIG_NO_ERROR)
    {
        state.SkipWithError("configuration not loaded");
        return;
    }
    const double load = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<double> runs;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        // A new copy each time, as the editor has, so no plan is left from the run before.
        SrcConfigurationP2P copy(config);
        std::vector<wxArrayString> rows = SrcInputListRows(copy);
        benchmark::DoNotOptimize(rows.data());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        runs.push_back(seconds);
    }
    Counters(state, runs, count);
    state.counters["load_s"] = load;
}

// What an editor does after every change of a setting: the check (every header read again) and
// the conflict lists, on a loaded configuration of N inputs.
void BM_CheckAndConflicts(benchmark::State& state)
{
    const int count = (int)state.range(0);
    const std::string folder = Case(count);
    SrcConfigurationP2P config;
    if (folder.empty() || config.LoadFromFile(folder + "/s.src") != SRC_CONFIG_NO_ERROR)
    {
        state.SkipWithError("configuration not loaded");
        return;
    }
    std::vector<double> runs;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        wxArrayString overwrites, collisions;
        const int code = config.Check(false);
        config.ListTargetConflicts(overwrites, collisions);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (code != SRC_CONFIG_NO_ERROR)
        {
            state.SkipWithError("check failed");
            return;
        }
        state.SetIterationTime(seconds);
        runs.push_back(seconds);
    }
    Counters(state, runs, count);
}

BENCHMARK(BM_ProcessConfiguration)->Arg(100)->Iterations(7)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ProcessConfiguration)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ProcessConfiguration)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CheckAndConflicts)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_InputListRows)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    if (!wx.IsOk())
        return 1;
    // The program's settings live under HOME: the benchmark's own folder, never the user's.
    setenv("HOME", Root().c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!getenv("KORVANE_BENCH_KEEP"))
        fs::remove_all(Root());
    return 0;
}
