#pragma once
// What the end-to-end conversion benchmarks share: a scratch folder, a tone-and-noise WAV input,
// one conversion run to its end in a child process (wall time and peak resident set measured
// from outside), the timing loop and the common counters. Header-only: every bench/*.cpp is a
// program of its own.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/init.h>

#include "QDspCpuLevel.h"
#include "SrcConfiguration.h"
#include "SrcConversionBase.h"
#include "SrcPreferences.h"

namespace bench
{

// /tmp/korvane_<name>_XXXXXX, made on first use; one per program, removed when it exits (its
// inputs and targets take gigabytes).
inline std::string Folder(const char* name)
{
    static std::string folder;
    if (folder.empty())
    {
        std::string pattern = std::string("/tmp/korvane_") + name + "_XXXXXX";
        if (mkdtemp(&pattern[0]))
        {
            folder = pattern;
            std::atexit(
                []
                {
                    std::error_code ignored;
                    std::filesystem::remove_all(folder, ignored);
                });
        }
    }
    return folder;
}

// count copies of one 0.05 s 1 kHz mono 16-bit 48 kHz WAV in folder/in (take_00000.wav on),
// the inputs of the many-files benchmarks; empty when they cannot be written.
inline std::vector<wxFileName> TinyInputs(const std::string& folder, int count)
{
    std::filesystem::create_directories(folder + "/in");
    const std::string first = folder + "/in/take_00000.wav";
    SF_INFO info = SF_INFO();
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(first.c_str(), SFM_WRITE, &info);
    if (!f)
        return {};
    std::vector<short> tone(2400);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<short>(8000.0 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / 48000.0));
    sf_writef_short(f, tone.data(), static_cast<sf_count_t>(tone.size()));
    sf_close(f);
    std::vector<wxFileName> files(1, wxFileName(first));
    for (int i = 1; i < count; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "/in/take_%05d.wav", i);
        std::filesystem::copy_file(first, folder + name, std::filesystem::copy_options::overwrite_existing);
        files.push_back(wxFileName(folder + name));
    }
    return files;
}

// Written once: channel c holds amplitude sin(2 pi (frequency + step c) t) plus uniform noise of
// the given peak, as 24-bit WAV. Empty when it cannot be written.
inline std::string ToneWav(const std::string& path, int rate, int channels, double seconds, double amplitude,
                           double frequency, double step, double noise)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return path;
    SF_INFO info = SF_INFO();
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return std::string();
    const size_t frames = static_cast<size_t>(seconds * rate), chunk = 65536;
    std::vector<double> buf(chunk * static_cast<size_t>(channels));
    uint32_t seed = 1;
    for (size_t start = 0; start < frames; start += chunk)
    {
        const size_t n = std::min(chunk, frames - start);
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
            {
                seed = seed * 1664525u + 1013904223u;
                const double t = static_cast<double>(start + i) / rate;
                buf[i * channels + c] = amplitude * std::sin(2.0 * M_PI * (frequency + step * c) * t) +
                                        noise * (static_cast<int32_t>(seed) / 2147483648.0);
            }
        sf_writef_double(f, buf.data(), static_cast<sf_count_t>(n));
    }
    sf_close(f);
    return path;
}

// Counts the finished jobs until all are done.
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

// A child's whole life: one conversion of input into destination, with the settings store in home.
// setup(config) sets the target before the check; done(config, jobs) tells whether the run succeeded.
// Exit codes: 0 success, 2 no wx, 3 input refused, 4 check failed, 5 no start, 6 done refused.
template <class Configuration, class Conversion, class Setup, class Done>
int ConvertInChild(const std::string& home, const std::string& input, const std::string& destination, int block,
                   Setup setup, Done done)
{
    setenv("HOME", home.c_str(), 1);
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    int result = 0;
    {
        Configuration config;
        if (config.AddInputFile(wxFileName(wxString::FromUTF8(input.c_str())), false) != 0)
            return 3;
        config.SetDestination(wxString::FromUTF8(destination.c_str()));
        config.SetBatchMode(SRC_BATCH_NORMAL);
        setup(config);
        if (config.Check(false) != 0)
            return 4;
        Catcher catcher;
        Conversion conversion(&catcher, &config);
        conversion.SetBlockSize(block);
        conversion.SetCoefficientDirectory(KORVANE_COEFF_DIR);
        if (conversion.Create() != 0 || conversion.Run() != 0)
            return 5;
        const int jobs = catcher.Wait();
        result = done(config, jobs) ? 0 : 6;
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

// Waits for a child started at t0; its peak resident set from getrusage.
inline ChildResult Await(pid_t pid, std::chrono::steady_clock::time_point t0)
{
    ChildResult r;
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid)
        return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0; // kB on Linux
    return r;
}

// Runs child() in a forked process whose exit code it becomes.
template <class Child> ChildResult RunForked(Child child)
{
    std::fflush(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        // Quiet, so the benchmark's table stays readable.
        if (!freopen("/dev/null", "w", stdout))
            _exit(7);
        _exit(child());
    }
    if (pid < 0)
        return ChildResult();
    return Await(pid, t0);
}

struct Times
{
    double peak = 0.0;
    double fastest = 1e30;
    double last = 0.0;
    std::vector<double> all; // every run's wall time, in order
};

// Kernel level of a case: -1 the one the processor gives, else a QDspCpuLevel forced through the
// library's internal call (in the process that converts). False, with the case skipped, when this
// processor lacks the level; the label names the level either way.
inline bool CheckLevel(benchmark::State& state, int level)
{
    const QDspCpuLevel detected = QDspDetectCpuLevel();
    if (level < 0)
    {
        state.SetLabel(std::string("native ") + QDspCpuLevelName(detected));
        return true;
    }
    state.SetLabel(std::string("forced ") + QDspCpuLevelName(level));
    if (level > detected)
    {
        state.SkipWithError((std::string("this processor has no ") + QDspCpuLevelName(level)).c_str());
        return false;
    }
    return true;
}

// In the converting process, before any converter is set up.
inline void ApplyLevel(int level)
{
    if (level >= 0)
        QDspForceCpuLevel(static_cast<QDspCpuLevel>(level));
}

// The timing loop over run(); false (the case skipped with failure) when a run fails.
template <class Run> bool TimeRuns(benchmark::State& state, Run run, const char* failure, Times& times)
{
    for (auto _ : state)
    {
        const ChildResult r = run();
        if (!r.ok)
        {
            state.SkipWithError(failure);
            return false;
        }
        state.SetIterationTime(r.seconds);
        times.all.push_back(r.seconds);
        times.peak = std::max(times.peak, r.peakMb);
        times.fastest = std::min(times.fastest, r.seconds);
        times.last = r.seconds;
    }
    return true;
}

// "peak_MB", "x_realtime" (audio seconds per wall second) and the items of every iteration.
inline void Report(benchmark::State& state, double peak, double audioSeconds, double wallSeconds,
                   double itemsPerIteration)
{
    state.counters["peak_MB"] = peak;
    state.counters["x_realtime"] = audioSeconds / wallSeconds;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(itemsPerIteration));
}

// "min_s" and "median_s" of the runs' wall times.
inline void ReportTimes(benchmark::State& state, const Times& times)
{
    if (times.all.empty())
        return;
    std::vector<double> sorted = times.all;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    state.counters["min_s"] = sorted[0];
    state.counters["median_s"] = n % 2 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
}

// Runs the registered benchmarks, then removes folder.
inline int Main(int argc, char** argv, std::string (*folder)())
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
    return 0;
}

} // namespace bench
