#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "FolderEntries.h"
#include "P2DTestSupport.h"
#include "SrcConfigurationP2D.h"
#include "SrcConversionP2D.h"
#include "SrcFormatText.h"
#include "SrcModHistoryLink.h"

using namespace dsdtest;

// The modulator statistics of PCM-to-DSD jobs: handed to a history window when one is at
// hand and the history is on, logged as resets otherwise.
namespace
{
const int kRate = 44100, kDsdRate = 2822400;

// Records what the conversion asks of the window, from whichever thread asks.
class FakeHistoryWindow : public SrcModHistoryLink
{
public:
    bool Show(bool show) override
    {
        Log(show ? "show" : "hide");
        return true;
    }
    void SetFileMenuBusy(bool busy) override { Log(busy ? "busy" : "free"); }
    unsigned long Init(int channels, int samplesPerPoint, int sampleRate) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        calls.push_back("init " + std::to_string(channels) + " " + std::to_string(samplesPerPoint) + " " +
                        std::to_string(sampleRate));
        points = 0;
        return ++id;
    }
    void AppendPoints(const QDspScalarAudioBuffer<const QDspDsStatus*>& statuses) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++appends;
        statusCount = statuses.Count();
        if (statuses.Count() > 0 && statuses[0])
            points += statuses[0]->m_pointCount;
    }
    void UpdateLive() override { Log("update"); }
    bool SaveHistory(const wxString& path, unsigned long history) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The file goes under a temporary name beside the .mlh and is renamed after: the
        // call names the final file, the temporary one keeps what was written.
        std::string name = Utf8(path);
        const size_t slash = name.rfind('/') + 1;
        const size_t dot = name.rfind('.', name.size() - 5);
        if (name.compare(slash, 1, ".") == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0 &&
            dot != std::string::npos && dot > slash)
            name = name.substr(0, slash) + name.substr(slash + 1, dot - slash - 1);
        std::ofstream(Utf8(path)) << "history " << history;
        calls.push_back("save " + name + " " + std::to_string(history));
        return true;
    }

    std::vector<std::string> calls; // everything but the appends
    int appends = 0;
    uint32_t statusCount = 0;
    uint32_t points = 0;
    unsigned long id = 0;

private:
    void Log(const char* what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        calls.push_back(what);
    }
    std::mutex m_mutex;
};

FakeHistoryWindow* g_made = nullptr;
SrcModHistoryLink* MakeWindow(wxEvtHandler*, const wxString& title, int x, int y, int width, int height)
{
    g_made = new FakeHistoryWindow();
    g_made->calls.push_back("made " + Utf8(title) + " at " + std::to_string(x) + "," + std::to_string(y) + " size " +
                            std::to_string(width) + "x" + std::to_string(height));
    return g_made;
}

// One second of stereo: a quiet sine, or a square wave that overloads the loop at gain 2.
void Configure(SrcConfigurationP2D& config, const TempFolder& dir, bool overload)
{
    const size_t frames = overload ? kRate / 5 : kRate;
    std::vector<double> x = Sine(frames, overload ? 1.0 : 0.25, 997.0, kRate);
    if (overload)
        for (double& v : x)
            v = v >= 0.0 ? 1.0 : -1.0;
    ASSERT_TRUE(WriteWav(dir / "in.wav", kRate, 2, Interleave({x, x})));
    ASSERT_TRUE(AddInputs(config, {dir / "in.wav"}, dir / "out", SRC_BATCH_NORMAL));
    config.m_gain = overload ? 2.0 : 1.0;
}
} // namespace

TEST(P2DHistory, WindowGetsEveryPointOfTheJobAndSavesOnlyThatHistory)
{
    TempFolder dir;
    SrcConfigurationP2D config;
    Configure(config, dir, false);
    config.m_history = true;
    config.m_historyAutoSave = true;
    ASSERT_EQ(config.Check(false), 0);

    // No window yet: Run makes one through the history's factory and keeps it in the slot.
    SrcModHistoryLink* slot = nullptr;
    SrcModHistoryLink::WindowFactory() = &MakeWindow;
    const RunResult run =
        RunConversion<SrcConversionP2D>(config, 4096, [&](SrcConversionP2D& c) { c.SetHistoryWindowSlot(&slot); });
    SrcModHistoryLink::WindowFactory() = nullptr;
    ASSERT_EQ(run.jobsDone, 1) << run.out;
    ASSERT_EQ(slot, g_made);
    ASSERT_NE(g_made, nullptr);
    const std::string mlh = dir / "out/in-p2d.mlh";
    const std::vector<std::string> expected = {"made Korvane MLW at -1,-1 size -1x-1",
                                               "show",
                                               "busy",
                                               "init 2 65536 2822400",
                                               "free",
                                               "save " + mlh + " 1",
                                               "free"};
    EXPECT_EQ(g_made->calls, expected);
    EXPECT_EQ(FileBytes(mlh), "history 1");
    EXPECT_EQ(FolderEntries(dir / "out").size(), 2u);
    EXPECT_EQ(g_made->statusCount, 2u);
    // One point per whole 65536 DSD samples of the written file: none of the padding past its end.
    const uint64_t samples = ReadDff(TargetOf(config, 0)).ByteFrames() * 8;
    EXPECT_EQ(g_made->points, samples / 65536);
    EXPECT_GT(g_made->appends, 1);
    delete g_made;
    g_made = nullptr;
}

// The creator's field may change on the GUI thread while the run goes on (View makes a window
// into it): the run keeps the window it started with.
TEST(P2DHistory, TheRunKeepsTheWindowItStartedWith)
{
    TempFolder dir;
    SrcConfigurationP2D config;
    Configure(config, dir, false);
    config.m_history = true;
    ASSERT_EQ(config.Check(false), 0);
    FakeHistoryWindow first, later;
    SrcModHistoryLink* field = &first;
    const RunResult run = RunConversion<SrcConversionP2D>(
        config, 4096, [&](SrcConversionP2D& c) { c.SetHistoryWindowSlot(&field); },
        [&](SrcConversionP2D& c)
        {
            field = &later;
            c.RefreshHistory();
        });
    ASSERT_EQ(run.jobsDone, 1) << run.out;
    EXPECT_GT(first.points, 40u);
    ASSERT_FALSE(first.calls.empty());
    EXPECT_EQ(first.calls.back(), "free");
    EXPECT_TRUE(later.calls.empty());
    EXPECT_EQ(later.appends, 0);
}

// A thread that cannot start ends no job, so the window's file commands must come back at once.
TEST(P2DHistory, FileCommandsComeBackWhenTheThreadCannotStart)
{
    UseTestHome();
    TempFolder dir;
    SrcConfigurationP2D config;
    Configure(config, dir, false);
    config.m_history = true;
    FakeHistoryWindow window;
    SrcModHistoryLink* field = &window;
    EventCatcher catcher;
    testing::internal::CaptureStdout();
    {
        SrcConversionP2D conversion(&catcher, &config);
        conversion.SetHistoryWindowSlot(&field);
        // Without a created thread Run fails as a start refused by the system does.
        EXPECT_NE(conversion.Run(), 0);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(window.calls, (std::vector<std::string>{"show", "busy", "free"}));
    EXPECT_EQ(catcher.allDone, 0);
}

// History off but a window open with autosave on: the job neither records nor saves, so
// whatever the window shows stays its own.
TEST(P2DHistory, HistoryOffTouchesNoHistory)
{
    TempFolder dir;
    SrcConfigurationP2D config;
    Configure(config, dir, false);
    config.m_history = false;
    config.m_historyAutoSave = true;
    FakeHistoryWindow window;
    SrcModHistoryLink* slot = &window;
    const RunResult run = RunConversion<SrcConversionP2D>(config, 4096,
                                                          [&](SrcConversionP2D& c)
                                                          {
                                                              c.SetHistoryWindowSlot(&slot);
                                                              c.RefreshHistory();
                                                          });
    ASSERT_EQ(run.jobsDone, 1) << run.out;
    EXPECT_EQ(window.calls, std::vector<std::string>{"free"});
    EXPECT_EQ(window.appends, 0);
}

// A run whose jobs all fail still gives the window its file commands back.
TEST(P2DHistory, FileCommandsComeBackWhenNoJobEnds)
{
    TempFolder dir;
    SrcConfigurationP2D config;
    Configure(config, dir, false);
    config.m_history = true;
    config.m_channelMode = 7;
    FakeHistoryWindow window;
    SrcModHistoryLink* slot = &window;
    const RunResult run =
        RunConversion<SrcConversionP2D>(config, 4096, [&](SrcConversionP2D& c) { c.SetHistoryWindowSlot(&slot); });
    EXPECT_EQ(run.jobsDone, 0);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"show", "busy", "free"}));
}

// Overloads that make the stabiliser reset the loop are logged per channel with their
// time when no window records them, the history switch notwithstanding; with a window
// they go to the history instead.
TEST(P2DHistory, ResetsAreLoggedWhenNoWindowRecordsThem)
{
    struct Case
    {
        bool history;
        bool stabilizer;
        bool window;
        bool logged;
    };
    const Case cases[] = {
        {false, true, false, true},
        {true, false, false, true},
        {true, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "history " << c.history << " stabilizer " << c.stabilizer << " window " << c.window);
        TempFolder dir;
        SrcConfigurationP2D config;
        Configure(config, dir, true);
        config.m_history = c.history;
        config.m_stabilizer = c.stabilizer;
        FakeHistoryWindow window;
        SrcModHistoryLink* slot = c.window ? &window : nullptr;
        const RunResult run = RunConversion<SrcConversionP2D>(
            config, 4096,
            [&](SrcConversionP2D& conversion) { conversion.SetHistoryWindowSlot(c.window ? &slot : nullptr); });
        ASSERT_EQ(run.jobsDone, 1) << run.out;
        if (c.logged)
        {
            EXPECT_GT(Count(run.out, "Modulator resets ("), 0u) << run.out;
            EXPECT_GT(Count(run.out, ") in channel 1 at: 0h:0m:0s."), 0u) << run.out;
            EXPECT_GT(Count(run.out, ") in channel 2 at: 0h:0m:0s."), 0u) << run.out;
        }
        else
        {
            EXPECT_EQ(Count(run.out, "Modulator resets"), 0u) << run.out;
            EXPECT_GT(window.appends, 0);
        }
    }
}

TEST(P2DHistory, ResetTimeText)
{
    EXPECT_EQ(SrcFormatDuration(0, kDsdRate), "0h:0m:0s.0ms");
    const uint64_t p = (uint64_t(3600) * 25 + 61) * kDsdRate + kDsdRate / 1000 * 7 + 5;
    EXPECT_EQ(SrcFormatDuration(p, kDsdRate), "25h:1m:1s.7ms");
    // Beyond 32 bits of samples the position still counts.
    EXPECT_EQ(SrcFormatDuration(uint64_t(1) << 40, kDsdRate), "108h:12m:46s.194ms");
}
