// The main window while a slow load or a slow start reads the file system: every window disabled,
// the window thread still serving its timers and paints, and all enabled again at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <wx/button.h>
#include <wx/timer.h>

#include "MainFrameTestSupport.h"
#include "SrcRunAnswering.h"

using namespace frametest;

namespace
{
using Clock = std::chrono::steady_clock;

// What a tick of the test's timer saw while the slow work went on.
struct Seen
{
    int ticks = 0;
    int paints = 0;
    bool frameEnabled = false; // in any tick
    bool logEnabled = false;
    bool busy = true; // the busy cursor in every tick
    bool shot = false;
};

class MainFrameAnswering : public MainFrameTest
{
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        SrcThePreferences().Write("/Settings/CoeffDir", wxString(KORVANE_COEFF_DIR));
        // The work waits on its thread until the test has seen enough of the window.
        SrcRunAnsweringPrelude() = [this]
        {
            working = true;
            const auto end = Clock::now() + std::chrono::seconds(30);
            while (!release && Clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
    void TearDown() override
    {
        SrcRunAnsweringPrelude() = nullptr;
        SrcThePreferences().DeleteEntry("/Settings/CoeffDir");
        MainFrameTest::TearDown();
    }

    // Runs act (which ends once the slow work is over) with a timer that, while the work waits,
    // looks at the windows, has the panel painted, takes the screenshot shot and then lets the
    // work go on.
    Seen WhileSlow(SrcMainFrame* frame, const std::function<void()>& act, const wxString& shot)
    {
        Seen seen;
        wxWindow* panel = frame->FindWindow(wxXmlResource::GetXRCID("KorvanePanel"));
        wxWindow* log = wxWindow::FindWindowByName(SrcFrameLog::NAME, frame);
        EXPECT_TRUE(panel && log);
        if (!panel || !log)
            return seen;
        const auto painted = [&seen](wxPaintEvent& event)
        {
            ++seen.paints;
            event.Skip();
        };
        panel->Bind(wxEVT_PAINT, painted);
        bool inTick = false;
        wxTimer ticker;
        ticker.Bind(wxEVT_TIMER,
                    [&](wxTimerEvent&)
                    {
                        // The screenshot serves events itself, this timer's among them.
                        if (!working || release || inTick)
                            return;
                        inTick = true;
                        ++seen.ticks;
                        seen.frameEnabled |= frame->IsEnabled();
                        seen.logEnabled |= log->IsEnabled();
                        seen.busy &= wxIsBusy();
                        panel->Refresh();
                        if (seen.ticks == 5)
                            seen.shot = guitest::SaveScreenshot(frame, shot);
                        if (seen.ticks >= 10 && seen.paints > 0)
                            release = true;
                        inTick = false;
                    });
        ticker.Start(20);
        act();
        ticker.Stop();
        panel->Unbind(wxEVT_PAINT, painted);
        return seen;
    }

    std::atomic<bool> working{false};
    std::atomic<bool> release{false};
};
} // namespace

TEST_F(MainFrameAnswering, ASlowLoadOrStartKeepsTheWindowsDisabledAndAnsweringAndEnablesThemAfter)
{
    const std::string take = WriteWav(dir / "take.wav");
    const std::string out = dir.MakeDir("out");
    SrcConfigurationP2P configuration;
    ASSERT_EQ(configuration.AddInputFile(wxFileName(Str(take)), false), 0);
    configuration.SetDestination(Str(out));
    configuration.EditTargetFormat().format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    configuration.EditTargetFormat().samplerate = 48000;
    ASSERT_EQ(configuration.SaveToFile(Str(dir / "slow.src")), 0);

    struct Case
    {
        const char* shot;
        // Opens the file or starts its run as a user does; true when that went through.
        std::function<bool(SrcMainFrame*)> act;
        const char* line; // what the log shows once the work is done
    };
    const Case cases[] = {
        {"main-frame-slow-load",
         [this](SrcMainFrame* frame)
         {
             AnswerChooser(Str(dir / "slow.src"));
             return Choose(frame, "ID_FILE_OPEN") && frame->Workspace().GetMode() == SRC_MODE_P2P &&
                    frame->Workspace().GetP2P().GetJobCount() == 1;
         },
         "P2P configuration sucessfully loaded from"},
        {"main-frame-slow-start",
         [this](SrcMainFrame* frame)
         {
             frame->Workspace().GetP2P() = SrcConfigurationP2P();
             EXPECT_EQ(frame->Workspace().GetP2P().LoadFromFile(Str(dir / "slow.src")), 0);
             frame->SetMode(SRC_MODE_P2P);
             // The run of one second of silence may end within the click's own handling.
             return Click(Control<wxButton>(frame, "ID_BUTTON_CONVERT"), [frame]
                          { return frame->Conversion() != nullptr || LogText(frame).Contains("All jobs processed."); });
         },
         "All jobs processed."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shot);
        working = false;
        release = false;
        SrcMainFrame* frame = Build();
        frame->Show();
        guitest::Settle(frame);
        bool went = false;
        const Seen seen = WhileSlow(
            frame, [&] { went = c.act(frame); }, c.shot);
        EXPECT_TRUE(went);
        EXPECT_GE(seen.ticks, 10);
        EXPECT_GT(seen.paints, 0);
        EXPECT_FALSE(seen.frameEnabled);
        EXPECT_FALSE(seen.logEnabled);
        EXPECT_TRUE(seen.busy);
        EXPECT_TRUE(seen.shot);
        EXPECT_TRUE(LogShows(frame, c.line));
        EXPECT_TRUE(guitest::WaitFor([frame] { return !frame->Conversion(); }, 60000));
        EXPECT_TRUE(frame->IsEnabled());
        EXPECT_TRUE(wxWindow::FindWindowByName(SrcFrameLog::NAME, frame)->IsEnabled());
        EXPECT_FALSE(wxIsBusy());
        frame->Destroy();
        ASSERT_TRUE(guitest::WaitFor([] { return wxTopLevelWindows.empty(); }));
    }
    // The run that started after the slow check wrote its target.
    SF_INFO info = SF_INFO();
    SNDFILE* target = sf_open((out + "/take-p2p.wav").c_str(), SFM_READ, &info);
    ASSERT_TRUE(target);
    sf_close(target);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_NEAR(static_cast<double>(info.frames), 48000, 1000);
}
