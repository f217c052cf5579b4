// End-to-end PCM-to-DSD conversions of a 60 s stereo 24-bit WAV at 44.1 kHz to DSD64
// (and, for the 10th-order loop, DSD128), one case per modulator type (0: 6th, 1: 8th,
// 2: 10th order), at the default block size and at a small one: the converter's blocks
// for a DSD target are 8 times the requested frames, which sets the memory. Every run is a process of its own, so the
// wall time includes start-up and "peak_MB" is that process's peak resident set (getrusage of the child). "x_realtime"
// is seconds of audio per second of wall time.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/init.h>

#include "SrcConfigurationP2D.h"
#include "SrcConversionBase.h"
#include "SrcConversionP2D.h"
#include "SrcPreferences.h"

namespace
{

const double kSeconds = 60.0;
const int kRate = 44100;

std::string Folder()
{
    static std::string folder;
    if (folder.empty())
    {
        char pattern[] = "/tmp/korvane_p2dbench_XXXXXX";
        if (mkdtemp(pattern))
            folder = pattern;
    }
    return folder;
}

// Written once: a tone per channel at -6 dBFS and a little noise, 24-bit WAV.
std::string Input()
{
    const std::string path = Folder() + "/in.wav";
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return path;
    SF_INFO info = SF_INFO();
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return std::string();
    const size_t frames = static_cast<size_t>(kSeconds * kRate), chunk = 65536;
    std::vector<double> buf(chunk * 2);
    uint32_t seed = 1;
    for (size_t start = 0; start < frames; start += chunk)
    {
        const size_t n = std::min(chunk, frames - start);
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
            {
                seed = seed * 1664525u + 1013904223u;
                const double t = static_cast<double>(start + i) / kRate;
                buf[i * 2 + c] = 0.5 * std::sin(2.0 * M_PI * (997.0 + 502.0 * c) * t) +
                                 0.001 * (static_cast<int32_t>(seed) / 2147483648.0);
            }
        sf_writef_double(f, buf.data(), static_cast<sf_count_t>(n));
    }
    sf_close(f);
    return path;
}

class Catcher : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* event) override
    {
        const bool all = event->GetEventType() == SrcEvtAllJobsDone;
        const bool job = event->GetEventType() == SrcEvtJobDone;
        delete event;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs += job ? 1 : 0;
        m_done = m_done || all;
        m_cv.notify_all();
    }
    int Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_done; });
        return m_jobs;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    int m_jobs = 0;
};

// The child's whole life: one conversion at the default block size.
int ConvertInChild(const std::string& input, const std::string& destination, int type, int dsdRate, int block)
{
    setenv("HOME", Folder().c_str(), 1);
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    int result = 0;
    {
        SrcConfigurationP2D config;
        if (config.AddInputFile(wxFileName(wxString::FromUTF8(input.c_str())), false) != 0)
            return 3;
        config.m_destination = wxString::FromUTF8(destination.c_str());
        config.m_batchMode = BatchNormal;
        config.m_modulatorType = type;
        config.m_dsdRate = dsdRate;
        if (config.Check(false) != 0)
            return 4;
        Catcher catcher;
        SrcConversionP2D conversion(&catcher, &config);
        conversion.bufferSize = block;
        conversion.coefficientDir = KORVANE_COEFF_DIR;
        if (conversion.Create() != 0 || conversion.Run() != 0)
            return 5;
        result = catcher.Wait() == 1 ? 0 : 6;
    }
    SrcClosePreferences();
    return result;
}

struct ChildResult
{
    bool ok = false;
    double seconds = 0.0;
    double peakMb = 0.0;
};

ChildResult RunKorvane(const std::string& input, const std::string& destination, int type, int dsdRate, int block)
{
    std::fflush(nullptr);
    ChildResult r;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        // Quiet, so the benchmark's table stays readable.
        if (!freopen("/dev/null", "w", stdout))
            _exit(7);
        _exit(ConvertInChild(input, destination, type, dsdRate, block));
    }
    int status = 0;
    struct rusage usage;
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0; // kB on Linux
    return r;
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
    ChildResult r;
    double peak = 0.0, fastest = 1e30;
    for (auto _ : state)
    {
        r = RunKorvane(input, Folder() + "/out", type, dsdRate, block);
        if (!r.ok)
        {
            state.SkipWithError("the conversion failed");
            return;
        }
        state.SetIterationTime(r.seconds);
        peak = std::max(peak, r.peakMb);
        fastest = std::min(fastest, r.seconds);
    }
    state.counters["peak_MB"] = peak;
    state.counters["x_realtime"] = kSeconds / fastest;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSeconds * kRate));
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    return 0;
}
