// Big batches in the window: the P2P editor opened on a configuration of N tiny inputs, as the
// main frame opens it (OnEditConfiguration, modal), timed from the call until the dialog is on
// the screen, its list painted and no event pending; then cancelled. "BM_SettingChanged/N" times a
// choice the user picks again inside the open editor (take, check, transfer). Needs a display:
// DISPLAY=:NN with an X server (Xvfb) of its own. Inputs are a few seconds old when they are
// added, as the files of a real batch are.
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dir.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/xrc/xmlres.h>

#include "BenchSupport.h"
#include "SrcConfigurationEditorP2P.h"
#include "SrcUserDataDir.h"
#include "WindowBenchMain.h"

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Root()
{
    return bench::Folder("editorbench");
}

// A loaded configuration of count inputs, made once per count.
const SrcConfigurationP2P* Case(int count)
{
    static std::vector<std::pair<int, SrcConfigurationP2P>> made;
    for (const auto& m : made)
        if (m.first == count)
            return &m.second;
    const std::string folder = Root() + "/n" + std::to_string(count);
    fs::create_directories(folder + "/out");
    const std::vector<wxFileName> files = bench::TinyInputs(folder, count);
    if (files.empty())
        return nullptr;
    // The change times are now: a file changed within the last seconds is always read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    SrcConfigurationP2P config;
    if (config.AddInputFiles(files, false) != SRC_CONFIG_NO_ERROR)
        return nullptr;
    config.SetBatchMode(SRC_BATCH_NORMAL);
    config.SetDestination(folder + "/out");
    config.EditTargetFormat().format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    config.EditTargetFormat().samplerate = 44100;
    made.emplace_back(count, config);
    return &made.back().second;
}

// Remembers the dialog the editor shows.
class Hook : public wxModalDialogHook
{
public:
    Hook() { Register(); }
    ~Hook() override { Unregister(); }
    wxDialog* shown = nullptr;

protected:
    int Enter(wxDialog* dialog) override
    {
        shown = dialog;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { shown = nullptr; }
};

// Handles events until none is pending.
void Drain()
{
    for (int round = 0; round < 50 && (wxTheApp->Pending() || round < 3); ++round)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

// Opens the editor on config and runs inside(editor) once it is shown; the seconds from the
// call until it was shown and painted, negative when it never was.
template <class Inside> double OpenEditor(const SrcConfigurationP2P& config, Inside inside)
{
    Hook hook;
    double seconds = -1.0;
    const auto start = Clock::now();
    wxTheApp->CallAfter(
        [&]
        {
            const auto end = Clock::now() + std::chrono::seconds(60);
            while (!(hook.shown && hook.shown->IsShownOnScreen()) && Clock::now() < end)
                Drain();
            if (!hook.shown)
                return;
            Drain();
            hook.shown->Update();
            if (hook.shown->IsShownOnScreen())
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (SrcConfigurationEditorP2P* editor = dynamic_cast<SrcConfigurationEditorP2P*>(hook.shown))
                inside(*editor);
            hook.shown->EndModal(wxID_CANCEL);
        });
    SrcConfigurationP2P edited;
    SrcEditConfiguration(nullptr, config, edited);
    return seconds;
}

void Counters(benchmark::State& state, std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    state.counters["min_s"] = runs.front();
    state.counters["median_s"] = runs[runs.size() / 2];
}

void BM_OpenEditor(benchmark::State& state)
{
    const SrcConfigurationP2P* config = Case((int)state.range(0));
    if (!config)
    {
        state.SkipWithError("inputs not written");
        return;
    }
    std::vector<double> runs;
    for (auto _ : state)
    {
        const double seconds = OpenEditor(*config, [](SrcConfigurationEditorP2P&) {});
        if (seconds < 0)
        {
            state.SkipWithError("the editor was not shown");
            return;
        }
        state.SetIterationTime(seconds);
        runs.push_back(seconds);
    }
    Counters(state, runs);
}

void BM_SettingChanged(benchmark::State& state)
{
    const SrcConfigurationP2P* config = Case((int)state.range(0));
    if (!config)
    {
        state.SkipWithError("inputs not written");
        return;
    }
    std::vector<double> runs;
    OpenEditor(*config,
               [&](SrcConfigurationEditorP2P& editor)
               {
                   for (auto _ : state)
                   {
                       const auto begin = Clock::now();
                       wxCommandEvent picked(wxEVT_CHOICE, XRCID("ID_CHOICE_RATE"));
                       editor.OnSettingChanged(picked);
                       Drain();
                       editor.Update();
                       const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
                       state.SetIterationTime(seconds);
                       runs.push_back(seconds);
                   }
               });
    if (runs.empty())
    {
        state.SkipWithError("the editor was not shown");
        return;
    }
    Counters(state, runs);
}

BENCHMARK(BM_OpenEditor)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OpenEditor)->Arg(10000)->Iterations(7)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SettingChanged)->Arg(10000)->Iterations(7)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    // The program's settings live under HOME: the benchmark's own folder, never the user's.
    return bench::WindowMain(argc, argv, "EditorOpenBench", Root());
}
