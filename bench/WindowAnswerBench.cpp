// Big batches in the window: how long the main window fails to answer while a .src of N tiny
// inputs is opened (LoadConfigurationFile), started (StartConversion: checks, questions, thread)
// and run to its end, the log window shown. A watcher thread posts one call at a time to the GUI
// thread and times how long it waits there; the longest wait of each phase is the figure (the
// iteration time is that of the whole). Needs a display: DISPLAY=:NN with an X server (Xvfb) of
// its own.
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include "BenchSupport.h"
#include "SrcConfigurationP2P.h"
#include "SrcMainFrame.h"
#include "SrcPreferences.h"
#include "SrcUserDataDir.h"
#include "WindowBenchMain.h"

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Root()
{
    return bench::Folder("windowanswer");
}

// The .src of count inputs (written once per count) whose targets go to a folder that each
// iteration empties, so no run asks about overwrites.
std::string Case(int count)
{
    const std::string folder = Root() + "/n" + std::to_string(count);
    const std::string path = folder + "/batch.src";
    if (fs::exists(path))
        return path;
    fs::create_directories(folder + "/out");
    const std::vector<wxFileName> files = bench::TinyInputs(folder, count);
    if (files.empty())
        return "";
    SrcConfigurationP2P config;
    if (config.AddInputFiles(files, false) != SRC_CONFIG_NO_ERROR)
        return "";
    config.m_batchMode = SRC_BATCH_NORMAL;
    config.m_destination = folder + "/out";
    config.m_targetFormat.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    config.m_targetFormat.samplerate = 44100;
    if (config.SaveToFile(path) != 0)
        return "";
    // The files of a real batch are older than the file system's time grain, so a check that
    // finds them unchanged need not read them again.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    return path;
}

// Times the GUI thread's answers: one posted call at a time, its wait kept as the longest of
// the phase it was posted in.
class Watcher
{
public:
    enum
    {
        OPEN,
        START,
        RUN,
        PHASES
    };

    Watcher() : m_thread([this] { Watch(); }) {}
    ~Watcher()
    {
        m_stop = true;
        m_thread.join();
    }
    void SetPhase(int phase) { m_phase = phase; }
    double Longest(int phase)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_longest[phase];
    }

private:
    void Watch()
    {
        while (!m_stop)
        {
            const int phase = m_phase;
            const auto posted = Clock::now();
            // Shared: a call still waiting when the watcher goes must find its flag alive.
            const std::shared_ptr<std::atomic<bool>> answered = std::make_shared<std::atomic<bool>>(false);
            wxTheApp->CallAfter([answered] { *answered = true; });
            while (!*answered && !m_stop)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            if (!*answered)
                break;
            const double wait = std::chrono::duration<double>(Clock::now() - posted).count();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_longest[phase] = std::max(m_longest[phase], wait);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_phase{OPEN};
    std::mutex m_mutex;
    double m_longest[PHASES] = {};
    std::thread m_thread;
};

// Runs the toolkit's loop until done() holds (checked every 20 ms) or timeout passes; false then.
template <class Done> bool LoopUntil(Done done, std::chrono::seconds timeout)
{
    wxGUIEventLoop loop;
    const auto end = Clock::now() + timeout;
    bool held = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   held = done();
                   if (held || Clock::now() > end)
                       loop.Exit();
               });
    timer.Start(20);
    loop.Run();
    return held;
}

void BM_OpenAndRun(benchmark::State& state)
{
    const std::string path = Case((int)state.range(0));
    if (path.empty())
    {
        state.SkipWithError("inputs not written");
        return;
    }
    const std::string out = fs::path(path).parent_path().string() + "/out";
    std::vector<double> longest[Watcher::PHASES];
    for (auto _ : state)
    {
        fs::remove_all(out);
        fs::create_directories(out);
        const auto begin = Clock::now();
        SrcMainFrame* frame = new SrcMainFrame("Korvane", wxPoint(40, 40), wxDefaultSize);
        frame->Show();
        LoopUntil([&] { return frame->IsShownOnScreen(); }, std::chrono::seconds(10));
        bool ran = false;
        {
            Watcher watcher;
            LoopUntil([] { return true; }, std::chrono::seconds(1));
            const bool loaded = frame->LoadConfigurationFile(wxFileName(wxString::FromUTF8(path.c_str())));
            LoopUntil([] { return true; }, std::chrono::seconds(1));
            watcher.SetPhase(Watcher::START);
            if (loaded && frame->StartConversion())
            {
                watcher.SetPhase(Watcher::RUN);
                ran = LoopUntil([&] { return !frame->Conversion(); }, std::chrono::seconds(600));
                // What the end of the run still has to show.
                LoopUntil([] { return true; }, std::chrono::seconds(1));
            }
            for (int p = 0; p < Watcher::PHASES; ++p)
                longest[p].push_back(watcher.Longest(p));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        frame->Destroy();
        LoopUntil([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(30));
        if (!ran)
        {
            state.SkipWithError("the run did not start or end");
            return;
        }
    }
    const char* names[Watcher::PHASES] = {"open_max_s", "start_max_s", "run_max_s"};
    for (int p = 0; p < Watcher::PHASES; ++p)
        state.counters[names[p]] = *std::max_element(longest[p].begin(), longest[p].end());
}

BENCHMARK(BM_OpenAndRun)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OpenAndRun)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    // The program's settings and log files live under HOME: the benchmark's own folder.
    return bench::WindowMain(argc, argv, "WindowAnswerBench", Root(),
                             [] { SrcThePreferences().Write("/Settings/CoeffDir", wxString(KORVANE_COEFF_DIR)); });
}
