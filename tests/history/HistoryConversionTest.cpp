#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "../engine/P2DTestSupport.h"
#include "GuiTestSupport.h"
#include "SrcConfigurationP2D.h"
#include "SrcConversionP2D.h"
#include "SrcModHistoryFile.h"
#include "SrcModHistoryLink.h"
#include "SrcModHistoryPanel.h"
#include "SrcModHistoryRunReport.h"

// A PCM-to-DSD run records its history into the panel and autosaves it beside the target.
namespace
{
// What the history window gives the engine, here straight onto a panel.
class PanelLink : public SrcModHistoryLink
{
public:
    explicit PanelLink(SrcModHistoryPanel& panel) : m_panel(panel) {}
    bool Show(bool) override { return true; }
    void SetFileMenuBusy(bool) override {}
    unsigned long Init(int channels, int samplesPerPoint, int sampleRate) override
    {
        return m_panel.Init(channels, samplesPerPoint, sampleRate);
    }
    void AppendPoints(const QDspScalarAudioBuffer<const QDspDsStatus*>& statuses) override
    {
        m_panel.AppendPoints(statuses);
    }
    void UpdateLive() override {}
    bool SaveHistory(const wxString& path, unsigned long history) override
    {
        return m_panel.SaveHistory(path, history);
    }

private:
    SrcModHistoryPanel& m_panel;
};
} // namespace

TEST(HistoryConversion, AutosavedHistoryLoadsBackEqual)
{
    using namespace dsdtest;
    const int rate = 44100;
    TempFolder dir;
    // Two seconds of stereo: a sine at -12 dBFS in the left channel, -20 dBFS in the right.
    const std::vector<double> left = Sine(2 * rate, 0.25, 997.0, rate), right = Sine(2 * rate, 0.1, 1503.0, rate);
    ASSERT_TRUE(WriteWav(dir / "take1.wav", rate, 2, Interleave({left, right})));
    SrcConfigurationP2D config;
    ASSERT_TRUE(AddInputs(config, {dir / "take1.wav"}, dir / "out", SRC_BATCH_NORMAL));
    config.SetHistory(true);
    config.SetHistoryAutoSave(true);
    ASSERT_EQ(config.Check(false), 0);

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Korvane MLW");
    SrcModHistoryPanel* panel = new SrcModHistoryPanel(frame, "Korvane MLW");
    PanelLink link(*panel);
    SrcModHistoryLink* slot = &link;
    SrcModHistoryRunReport report(&slot, nullptr);
    const RunResult run =
        RunConversion<SrcConversionP2D>(config, 8192, [&](SrcConversionP2D& c) { c.SetHistoryReport(&report); });
    ASSERT_EQ(run.jobsDone, 1) << run.out;
    guitest::Pump();

    const std::string mlh = dir / "out/take1-p2d.mlh";
    SrcModHistoryStore loaded(1600);
    ASSERT_EQ(loaded.Load(mlh.c_str()), SrcModHistoryFile::OK);
    {
        SrcModHistoryStore::Locked a(panel->Store()), b(loaded);
        const SrcModHistoryData &x = a.Data(), &y = b.Data();
        EXPECT_EQ(y.channels, 2);
        EXPECT_EQ(y.samplesPerPoint, 65536);
        EXPECT_EQ(y.sampleRate, 2822400);
        EXPECT_EQ(y.capacity, x.capacity);
        ASSERT_EQ(y.recordCount, x.recordCount);
        // About 2 s of DSD at 65536 samples a point, padding included.
        EXPECT_GE(y.recordCount, 2 * 86);
        EXPECT_EQ(0, std::memcmp(x.records.get(), y.records.get(), sizeof(SrcModHistoryPoint) * x.recordCount));
        // Within the tone (86 points) each point's input level is the sine's peak, 20 log10(a)
        // in dB SACD (full scale at 50 % modulation), and the louder channel drives harder.
        for (int p = 5; p < 80; ++p)
        {
            EXPECT_NEAR(y.records[2 * p].inputLevel, 20.0 * std::log10(0.25), 0.05) << p;
            EXPECT_NEAR(y.records[2 * p + 1].inputLevel, 20.0 * std::log10(0.1), 0.05) << p;
            EXPECT_LT(y.records[2 * p].modulationLevel, 3.1f) << p;
            EXPECT_GT(y.records[2 * p].modulationLevel, y.records[2 * p + 1].modulationLevel) << p;
        }
    }
    // The run as the window shows it once it ends: the newest point in view.
    {
        SrcModHistoryStore::Locked locked(panel->Store());
        locked.SetViewPosition(locked.Data().recordCount - 2);
    }
    panel->SetSize(900, 500);
    wxBitmap picture(panel->GetClientSize(), 24);
    {
        wxMemoryDC dc(picture);
        panel->Draw(dc);
    }
    wxFileName::Mkdir(KORVANE_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(picture.SaveFile(KORVANE_SCREENSHOT_DIR "/history-p2d-run.png", wxBITMAP_TYPE_PNG));
    frame->Destroy();
    guitest::Pump();
}
