#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "../engine/P2DTestSupport.h"
#include "GuiTestSupport.h"
#include "SrcConfigurationP2D.h"
#include "SrcConversionP2D.h"
#include "SrcModHistoryFile.h"
#include "SrcModHistoryFrame.h"
#include "SrcModHistoryPanel.h"
#include "SrcModHistoryRunReport.h"
#include "WindowTestSupport.h"

// PCM-to-DSD conversions with history on, run as the main window runs them: the window is
// made through the engine's factory, follows each job live from the progress timer, keeps
// its file commands busy while the conversion runs, and autosaves each job's history.
namespace
{
using namespace dsdtest;
const int kRate = 44100;

bool Enabled(SrcModHistoryFrame* window, const char* id)
{
    wxMenuItem* item = window->GetMenuBar() ? window->GetMenuBar()->FindItem(XRCID(id)) : nullptr;
    return item && item->IsEnabled();
}

// A take of seconds of stereo: on the left a tone swelling from -26 to -6 dBFS, on the right
// a steady -14 dBFS tone with a loud burst in the middle; swapped, the other way round.
bool WriteTake(const std::string& path, double seconds, bool swapped = false)
{
    const size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<double> left = Sine(frames, 1.0, 997.0, kRate), right = Sine(frames, 1.0, 1503.0, kRate);
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / static_cast<double>(frames);
        left[i] *= 0.05 * std::pow(10.0, t);
        right[i] *= t > 0.45 && t < 0.55 ? 0.7 : 0.2;
    }
    return WriteWav(path, kRate, 2, swapped ? Interleave({right, left}) : Interleave({left, right}));
}

// The conversion's log, kept out of the test's output; shown when the test fails.
class CapturedOutput
{
public:
    CapturedOutput()
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    ~CapturedOutput()
    {
        const std::string out = Take();
        if (testing::Test::HasFailure())
            std::fprintf(stderr, "%s", out.c_str());
    }
    std::string Take()
    {
        if (m_taken)
            return m_out;
        m_taken = true;
        m_out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        return m_out;
    }

private:
    bool m_taken = false;
    std::string m_out;
};

struct Conversion
{
    Conversion(SrcConfigurationP2D& config, SrcModHistoryLink** slot)
        : catcher(0), report(slot, nullptr), p2d(&catcher, &config)
    {
        p2d.SetBlockSize(8192);
        p2d.SetCoefficientDirectory(KORVANE_COEFF_DIR);
        p2d.SetHistoryReport(&report);
    }
    bool Done() { return catcher.WaitAllDone(); }
    int Job() { return static_cast<int>(p2d.GetProgress().jobIndex); }
    convtest::EventCatcher catcher; // polled: a wait of no time
    SrcModHistoryRunReport report;  // as the main frame makes one per run
    SrcConversionP2D p2d;
};

// The main frame's 200 ms timer: the report's refresh, and a check that the view then
// shows the newest point stored before it.
void Refresh(Conversion& c, SrcModHistoryPanel* panel)
{
    SrcModHistoryStore& store = panel->Store();
    const unsigned long history = store.GetHistoryId();
    const int before = SrcModHistoryStore::Locked(store).Data().recordCount;
    c.report.Refresh();
    SrcModHistoryStore::Locked locked(store);
    if (store.GetHistoryId() == history && before > 0)
    {
        EXPECT_GE(locked.Data().viewPosition, before - locked.Data().channels);
        EXPECT_LT(locked.Data().viewPosition, locked.Data().capacity);
    }
}
} // namespace

TEST(HistoryWindowRun, P2DConversionFeedsTheWindowLive)
{
    histtest::LoadHistoryResources();
    TempFolder dir;
    ASSERT_TRUE(WriteTake(dir / "take1.wav", 6.0));
    ASSERT_TRUE(WriteTake(dir / "take2.wav", 6.0, true));
    SrcConfigurationP2D config;
    ASSERT_TRUE(AddInputs(config, {dir / "take1.wav", dir / "take2.wav"}, dir / "out", SRC_BATCH_NORMAL));
    config.SetHistory(true);
    config.SetHistoryAutoSave(true);
    ASSERT_EQ(config.Check(false), 0);
    ASSERT_EQ(config.GetJobCount(), 2u);

    SrcModHistoryFrame::Install(SrcModHistoryWindowServices());
    SrcModHistoryLink* historyWindow = nullptr; // the main frame's field
    std::unique_ptr<CapturedOutput> log(new CapturedOutput);
    SrcModHistoryFrame* window = nullptr;
    bool pausedIn[2] = {false, false}, loadFreeDuringRun = false, saveBusyInFirstJob = false,
         saveFreeInSecondJob = false;
    {
        Conversion c(config, &historyWindow);
        ASSERT_EQ(c.p2d.Create(), 0);
        ASSERT_EQ(c.p2d.Run(), 0);
        window = dynamic_cast<SrcModHistoryFrame*>(historyWindow);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetTitle(), "Korvane MLW");
        EXPECT_TRUE(window->IsShown());
        SrcModHistoryPanel* panel = window->GetPanel();
        auto next = std::chrono::steady_clock::now();
        const bool ended = guitest::WaitFor(
            [&]
            {
                if (c.Done())
                    return true;
                loadFreeDuringRun = loadFreeDuringRun || Enabled(window, "ID_MENU_FILE_LOAD");
                if (std::chrono::steady_clock::now() >= next)
                {
                    Refresh(c, panel);
                    next = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
                }
                const int job = c.Job();
                const int points = SrcModHistoryStore::Locked(panel->Store()).Data().recordCount / 2;
                // The second job is held after its burst.
                if (job < 0 || job > 1 || pausedIn[job] || points < (job == 0 ? 60 : 150))
                    return false;
                // Held in the middle of the job: what the user sees then.
                pausedIn[job] = true;
                c.p2d.Pause();
                if (job == 0)
                    saveBusyInFirstJob = !Enabled(window, "ID_MENU_FILE_SAVE");
                else // the first job's end came before the second job began
                    saveFreeInSecondJob = guitest::WaitFor([&] { return Enabled(window, "ID_MENU_FILE_SAVE"); });
                Refresh(c, panel);
                guitest::SaveScreenshot(window, job == 0 ? "history-run-first-job" : "history-run-second-job");
                loadFreeDuringRun = loadFreeDuringRun || Enabled(window, "ID_MENU_FILE_LOAD");
                c.p2d.Resume();
                return false;
            },
            600000);
        EXPECT_TRUE(ended);
        EXPECT_EQ(c.catcher.jobsDone, 2);
    }
    log.reset();
    EXPECT_TRUE(pausedIn[0] && pausedIn[1]);
    EXPECT_TRUE(saveBusyInFirstJob);
    EXPECT_TRUE(saveFreeInSecondJob);
    EXPECT_FALSE(loadFreeDuringRun);
    // Both free once the conversion has ended.
    EXPECT_TRUE(guitest::WaitFor([&] { return Enabled(window, "ID_MENU_FILE_LOAD"); }));
    EXPECT_TRUE(Enabled(window, "ID_MENU_FILE_SAVE"));
    SrcModHistoryPanel* panel = window->GetPanel();
    panel->UpdateLive();
    guitest::SaveScreenshot(window, "history-run-done");
    // Larger, and the levels zoomed out so that the input levels show too.
    window->SetClientSize(1000, 560);
    panel->SetLevelZoom(40);
    panel->Refresh();
    guitest::SaveScreenshot(window, "history-run-done-large");

    // The second job's autosave is the store as it stands; the first job's holds its take.
    SrcModHistoryStore second(1600), first(1600);
    ASSERT_EQ(second.Load((dir / "out/take2-p2d.mlh").c_str()), SrcModHistoryFile::OK);
    ASSERT_EQ(first.Load((dir / "out/take1-p2d.mlh").c_str()), SrcModHistoryFile::OK);
    {
        SrcModHistoryStore::Locked a(panel->Store()), b(second), f(first);
        const SrcModHistoryData &x = a.Data(), &y = b.Data();
        EXPECT_EQ(y.channels, 2);
        EXPECT_EQ(y.samplesPerPoint, 65536);
        EXPECT_EQ(y.sampleRate, 2822400);
        ASSERT_EQ(y.recordCount, x.recordCount);
        EXPECT_EQ(0, std::memcmp(x.records.get(), y.records.get(), sizeof(SrcModHistoryPoint) * x.recordCount));
        // 6 s of DSD is 258 points; the silent padding of the last block and the latency add some.
        EXPECT_GE(y.recordCount, 2 * 258);
        EXPECT_LE(y.recordCount, 2 * 300);
        EXPECT_EQ(f.Data().recordCount, y.recordCount);
        // The swelling tone rises by 20 dB over the take: the input level of its points
        // follows, each point holding the peak of its 23 ms (left in take 1, right in take 2).
        const double dt = 65536.0 / 2822400.0;
        for (int p = 10; p < 250; p += 40)
        {
            const double level = 20.0 * std::log10(0.05) + 20.0 * (p + 0.5) * dt / 6.0;
            EXPECT_NEAR(f.Data().records[2 * p].inputLevel, level, 0.5) << p;
            EXPECT_NEAR(y.records[2 * p + 1].inputLevel, level, 0.5) << p;
        }
        // The other channel's burst, and how much harder it drives the modulator.
        const SrcModHistoryPoint& steady = f.Data().records[2 * 50 + 1];
        const SrcModHistoryPoint& burst = f.Data().records[2 * 129 + 1];
        EXPECT_NEAR(steady.inputLevel, 20.0 * std::log10(0.2), 0.05);
        EXPECT_NEAR(burst.inputLevel, 20.0 * std::log10(0.7), 0.05);
        EXPECT_GT(burst.modulationLevel, steady.modulationLevel + 1.0f);
        EXPECT_NEAR(y.records[2 * 129].inputLevel, 20.0 * std::log10(0.7), 0.05);
    }

    // A second conversion reuses the hidden window, shows it and starts a new history.
    window->Hide();
    SrcConfigurationP2D again;
    ASSERT_TRUE(WriteTake(dir / "take3.wav", 1.0));
    ASSERT_TRUE(AddInputs(again, {dir / "take3.wav"}, dir / "out", SRC_BATCH_NORMAL));
    again.SetHistory(true);
    {
        CapturedOutput againLog;
        Conversion c(again, &historyWindow);
        ASSERT_EQ(c.p2d.Create(), 0);
        ASSERT_EQ(c.p2d.Run(), 0);
        EXPECT_EQ(historyWindow, window);
        EXPECT_TRUE(window->IsShown());
        EXPECT_FALSE(Enabled(window, "ID_MENU_FILE_LOAD"));
        EXPECT_TRUE(guitest::WaitFor([&] { return c.Done(); }, 600000));
    }
    EXPECT_TRUE(guitest::WaitFor([&] { return Enabled(window, "ID_MENU_FILE_LOAD"); }));
    EXPECT_LT(SrcModHistoryStore::Locked(panel->Store()).Data().recordCount, 2 * 60);
    EXPECT_FALSE(wxFileName::FileExists(dir / "out/take3-p2d.mlh")); // no autosave asked for
    delete window;
    SrcModHistoryFrame::Uninstall();
}
