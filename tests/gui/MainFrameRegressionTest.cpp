// A run started from the main window writes what the command line writes for the same
// configuration file: P2P, P2D and D2P compared bit for bit in regression mode.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include <wx/button.h>

#include "MainFrameTestSupport.h"
#include "PcmFile.h"
#include "QDspRandomSeed.h"
#include "SrcModHistoryFile.h"
#include "SrcModHistoryFrame.h"
#include "SrcModHistoryPanel.h"
#include "ToneAnalysis.h"

using namespace frametest;

namespace
{
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A DSDIFF file without its comment chunk, which holds the build's and the write's time.
std::string WithoutComments(std::string dff)
{
    const size_t at = dff.find("COMT");
    if (at == std::string::npos || at + 12 > dff.size())
        return dff;
    uint64_t size = 0;
    for (int i = 0; i < 8; ++i)
        size = size << 8 | static_cast<unsigned char>(dff[at + 4 + i]);
    return dff.erase(at, static_cast<size_t>(std::min<uint64_t>(12 + size + (size & 1), dff.size() - at)));
}

std::string Quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class WindowAndCommandLine : public MainFrameTest
{
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        QDspSetRegressionTestMode(true);
        SrcThePreferences().Write("/Settings/CoeffDir", wxString(KORVANE_COEFF_DIR));
    }
    void TearDown() override
    {
        SrcThePreferences().DeleteEntry("/Settings/CoeffDir");
        QDspSetRegressionTestMode(false);
        MainFrameTest::TearDown();
    }
    // The configuration saved to name and run window-less by the program, as "-R -p name".
    template <class T> void RunCommandLine(T& configuration, const std::string& name)
    {
        ASSERT_EQ(configuration.SaveToFile(Str(dir / name)), 0);
        const std::string home = dir.MakeDir("cli-home");
        const std::string command = "cd " + Quoted(home) + " && env -u DISPLAY HOME=" + Quoted(home) + " " +
                                    Quoted(KORVANE_PROGRAM) + " -R -p " + Quoted(dir / name) +
                                    " </dev/null >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // The configuration file run from the window as a user runs it: opened, then Convert
    // pressed, to the end of the run. Like the program, the process starts the run with its fixed
    // seeds at the head of their cycle (past the cycle's last entry) and then loads the file.
    void RunWindow(SrcMainFrame* frame, const std::string& name)
    {
        for (int i = 0; i < 64 && QDspRandomSeed() != 0x60D644A4u; ++i)
        {
        }
        ASSERT_TRUE(frame->LoadConfigurationFile(wxFileName(Str(dir / name))));
        frame->UpdateWindowUI();
        // The click itself is covered by the run tests; here a busy machine must not lose it.
        wxButton* convert = Control<wxButton>(frame, "ID_BUTTON_CONVERT");
        ASSERT_TRUE(convert && convert->IsEnabled());
        wxCommandEvent click(wxEVT_BUTTON, convert->GetId());
        click.SetEventObject(convert);
        convert->GetEventHandler()->ProcessEvent(click);
        ASSERT_TRUE(guitest::WaitFor([&] { return frame->Conversion() != nullptr; }, 10000));
        ASSERT_TRUE(guitest::WaitFor([&] { return !frame->Conversion(); }, 120000));
    }
    // Runs configuration to destination cli from the command line and to win from the window.
    template <class T>
    void RunBoth(SrcMainFrame* frame, T& configuration, const std::string& name, const std::string& cli,
                 const std::string& win)
    {
        configuration.SetDestination(Str(cli));
        RunCommandLine(configuration, name + "-cli.src");
        configuration.SetDestination(Str(win));
        ASSERT_EQ(configuration.SaveToFile(Str(dir / (name + "-win.src"))), 0);
        RunWindow(frame, name + "-win.src");
    }
};
} // namespace

TEST_F(WindowAndCommandLine, EachModeWritesWhatTheCommandLineWrites)
{
    const std::vector<double> x = tones::Sine(44100 * 2, 0.5, 997.0, 44100);
    ASSERT_TRUE(WritePcmFile(dir / "take.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, {x, x}));
    const std::string cli = dir.MakeDir("cli"), win = dir.MakeDir("win");
    SrcMainFrame* frame = Build();
    frame->Show();
    guitest::Settle(frame);

    SrcConfigurationP2P p2p;
    ASSERT_EQ(p2p.AddInputFile(wxFileName(Str(dir / "take.wav")), false), 0);
    p2p.EditTargetFormat().samplerate = 96000;
    RunBoth(frame, p2p, "p2p", cli, win);
    const std::string p2pOut = Bytes(cli + "/take-p2p.wav");
    ASSERT_GT(p2pOut.size(), 44100u * 2 * 3);
    EXPECT_TRUE(p2pOut == Bytes(win + "/take-p2p.wav"));

    SrcConfigurationP2D p2d;
    ASSERT_EQ(p2d.AddInputFile(wxFileName(Str(dir / "take.wav")), false), 0);
    RunBoth(frame, p2d, "p2d", cli, win);
    const std::string dsd = WithoutComments(Bytes(cli + "/take-p2d.dff"));
    ASSERT_GT(dsd.size(), 2822400u / 8 * 2 * 2);
    EXPECT_TRUE(dsd == WithoutComments(Bytes(win + "/take-p2d.dff")));

    SrcConfigurationD2P d2p;
    ASSERT_EQ(d2p.AddInputFile(wxFileName(Str(cli + "/take-p2d.dff")), false), 0);
    RunBoth(frame, d2p, "d2p", dir.MakeDir("cli-pcm"), dir.MakeDir("win-pcm"));
    const std::string pcm = Bytes(dir / "cli-pcm/take-p2d-d2p.wav");
    ASSERT_GT(pcm.size(), 1000u);
    EXPECT_TRUE(pcm == Bytes(dir / "win-pcm/take-p2d-d2p.wav"));
}

// A P2D run with history on, started from the window, makes the history window through the
// factory that start-up installs, feeds it live and saves the history beside the target.
TEST_F(WindowAndCommandLine, AP2DRunWithHistoryFeedsTheHistoryWindow)
{
    const std::vector<double> x = tones::Sine(44100 * 2, 0.25, 997.0, 44100);
    ASSERT_TRUE(WritePcmFile(dir / "take.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, {x, x}));
    SrcModHistoryFrame::Install(SrcModHistoryWindowServices());
    SrcMainFrame* frame = Build();
    frame->Show();
    guitest::Settle(frame);
    SrcConfigurationP2D p2d;
    ASSERT_EQ(p2d.AddInputFile(wxFileName(Str(dir / "take.wav")), false), 0);
    p2d.SetHistory(true);
    p2d.SetHistoryAutoSave(true);
    p2d.SetDestination(Str(dir.MakeDir("out")));
    ASSERT_EQ(p2d.SaveToFile(Str(dir / "p2d.src")), 0);
    RunWindow(frame, "p2d.src");
    SrcModHistoryFrame::Uninstall();

    SrcModHistoryFrame* window = dynamic_cast<SrcModHistoryFrame*>(frame->HistoryWindow());
    ASSERT_TRUE(window);
    EXPECT_TRUE(guitest::WaitFor([&] { return window->IsShown(); }));
    SrcModHistoryStore saved(1600);
    ASSERT_EQ(saved.Load((dir / "out/take-p2d.mlh").c_str()), SrcModHistoryFile::OK);
    guitest::Pump();
    SrcModHistoryStore::Locked shown(window->GetPanel()->Store()), file(saved);
    EXPECT_EQ(file.Data().channels, 2);
    EXPECT_GE(file.Data().recordCount, 2 * 86);
    ASSERT_EQ(shown.Data().recordCount, file.Data().recordCount);
    EXPECT_EQ(0, std::memcmp(shown.Data().records.get(), file.Data().records.get(),
                             sizeof(SrcModHistoryPoint) * file.Data().recordCount));
}
