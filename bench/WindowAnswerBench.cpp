// Big batches in the window: how long the main window fails to answer while a .src of N tiny
// inputs is opened (LoadConfigurationFile), started (StartConversion: checks, questions, thread),
// run for a quarter of its jobs, paused and resumed, aborted (its question answered Yes) up to the
// end of the run, and the window closed until every window is gone, the log window shown. A
// watcher thread posts one call at a time to the GUI thread and times how long it waits there;
// the longest wait of each phase is the figure (the iteration time is that of the whole). Needs a
// display: DISPLAY=:NN with an X server (Xvfb) of its own.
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
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

#include "BenchSupport.h"
#include "SrcConfigurationP2P.h"
#include "SrcConversionBase.h"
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
    config.SetBatchMode(SRC_BATCH_NORMAL);
    config.SetDestination(folder + "/out");
    config.EditTargetFormat().format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    config.EditTargetFormat().samplerate = 44100;
    if (config.SaveToFile(path) != 0)
        return "";
    // The files of a real batch are older than the file system's time grain, so a check that
    // finds them unchanged need not read them again.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    return path;
}

// Times the GUI thread's answers: one posted call at a time. Each phase keeps the longest part
// of a wait that fell within it: a call posted just before a phase that blocks the thread waits
// through that phase, not the one it was posted in.
class Watcher
{
public:
    enum
    {
        OPEN,
        START,
        RUN,
        PAUSE,
        ABORT,
        CLOSE,
        PHASES
    };

    Watcher() : m_thread([this] { Watch(); }) {}
    ~Watcher()
    {
        m_stop = true;
        m_thread.join();
    }
    // Phases follow each other in their order; the first begins with the watcher.
    void SetPhase(int phase)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_begun[phase] = Clock::now();
        m_current = phase;
    }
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
            const auto posted = Clock::now();
            // Shared: a call still waiting when the watcher goes must find its flag alive.
            const std::shared_ptr<std::atomic<bool>> answered = std::make_shared<std::atomic<bool>>(false);
            wxTheApp->CallAfter([answered] { *answered = true; });
            while (!*answered && !m_stop)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            if (!*answered)
                break;
            const auto now = Clock::now();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (int p = OPEN; p <= m_current; ++p)
                {
                    const auto from = std::max(posted, m_begun[p]);
                    const auto to = p < m_current ? std::min(now, m_begun[p + 1]) : now;
                    if (to > from)
                        m_longest[p] = std::max(m_longest[p], std::chrono::duration<double>(to - from).count());
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    int m_current = OPEN;
    Clock::time_point m_begun[PHASES] = {Clock::now()};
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

// Answers every question Yes, unseen, as the user who asked for the abort would.
class AnswerYes : public wxModalDialogHook
{
protected:
    int Enter(wxDialog*) override { return wxID_YES; }
    void Exit(wxDialog*) override {}
};

// Clicks a button of the frame's panel as a person does; false when it is disabled.
bool Press(SrcMainFrame* frame, const char* id)
{
    wxWindow* button = frame->FindWindow(wxXmlResource::GetXRCID(id));
    if (!button || !button->IsEnabled())
        return false;
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->HandleWindowEvent(event);
    return true;
}

// The jobs the running conversion has got to; 0 when none runs.
uint32_t JobReached(SrcMainFrame* frame)
{
    return frame->Conversion() ? frame->Conversion()->GetProgress().jobIndex : 0;
}

// Open, start, run, pause, abort and close; an empty text when every step went as planned.
std::string Drive(SrcMainFrame* frame, Watcher& watcher, const std::string& path, uint32_t count)
{
    const auto settle = [] { LoopUntil([] { return true; }, std::chrono::seconds(1)); };
    settle();
    if (!frame->LoadConfigurationFile(wxFileName(wxString::FromUTF8(path.c_str()))))
        return "not loaded";
    settle();
    watcher.SetPhase(Watcher::START);
    if (!frame->StartConversion())
        return "not started";
    watcher.SetPhase(Watcher::RUN);
    LoopUntil([&] { return !frame->Conversion() || JobReached(frame) >= count / 4; }, std::chrono::seconds(600));
    watcher.SetPhase(Watcher::PAUSE);
    if (!Press(frame, "ID_BUTTON_CONVERT"))
        return "not paused";
    LoopUntil([] { return false; }, std::chrono::seconds(1));
    if (!Press(frame, "ID_BUTTON_CONVERT"))
        return "not resumed";
    LoopUntil([] { return false; }, std::chrono::seconds(1));
    watcher.SetPhase(Watcher::ABORT);
    {
        AnswerYes yes;
        yes.Register();
        const bool asked = Press(frame, "ID_BUTTON_ABORT");
        yes.Unregister();
        if (!asked)
            return "not aborted";
    }
    if (!LoopUntil([&] { return !frame->Conversion(); }, std::chrono::seconds(600)))
        return "the aborted run did not end";
    // What the end of the run still has to show.
    settle();
    watcher.SetPhase(Watcher::CLOSE);
    // The frame leaves the list of windows before it is deleted.
    wxWeakRef<SrcMainFrame> alive(frame);
    frame->Close();
    if (!LoopUntil([&] { return !alive && wxTopLevelWindows.empty(); }, std::chrono::seconds(60)))
        return "not closed";
    settle();
    return "";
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
        const wxWeakRef<SrcMainFrame> alive(frame);
        std::string failed;
        {
            Watcher watcher;
            failed = Drive(frame, watcher, path, static_cast<uint32_t>(state.range(0)));
            for (int p = 0; p < Watcher::PHASES; ++p)
                longest[p].push_back(watcher.Longest(p));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        if (alive && !wxPendingDelete.Member(alive.get()))
            alive->Destroy();
        LoopUntil([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(30));
        if (!failed.empty())
        {
            state.SkipWithError(failed.c_str());
            return;
        }
    }
    const char* names[Watcher::PHASES] = {"open_max_s",  "start_max_s", "run_max_s",
                                          "pause_max_s", "abort_max_s", "close_max_s"};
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
