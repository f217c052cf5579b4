#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/timer.h>

#include "P2DTestSupport.h"
#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcSimpleConversion.h"

using namespace dsdtest;

// PCM to DSD and back through the window-less runner, as the command line drives it, in
// every batch mode: the runner picks the mode's conversion and every job finishes.
namespace
{
// Runs one configuration inside a console event loop; the number of jobs that failed, or
// -1 when the run could not start or did not end.
class RunnerDriver : public wxEvtHandler
{
public:
    RunnerDriver()
    {
        // The runner lets the event travel on to its next handler, as to the command line.
        Bind(SrcEvtAllJobsDone, &RunnerDriver::OnAllJobsDone, this);
        m_runner.SetNextHandler(this);
    }
    ~RunnerDriver() override { m_runner.SetNextHandler(nullptr); }

    int Run(SrcConfiguration& config)
    {
        wxConsoleEventLoop loop;
        m_loop = &loop;
        bool timedOut = false;
        wxTimer guard;
        guard.Bind(wxEVT_TIMER,
                   [&](wxTimerEvent&)
                   {
                       timedOut = true;
                       loop.Exit();
                   });
        guard.StartOnce(300000);
        m_done = false;
        if (m_runner.Start(&config) != SimpleConversionOk)
            return -1;
        loop.Run();
        m_loop = nullptr;
        return timedOut || !m_done ? -1 : m_runner.GetFailedJobCount();
    }

private:
    void OnAllJobsDone(wxThreadEvent&)
    {
        m_done = true;
        if (m_loop)
            m_loop->Exit();
    }

    SrcSimpleConversion m_runner;
    wxEventLoopBase* m_loop = nullptr;
    bool m_done = false;
};
} // namespace

TEST(P2DRunner, RoundTripInEveryBatchMode)
{
    struct Case
    {
        int batchMode;
        int dsdTargets;  // files the P2D run writes
        int dsdChannels; // channels of its first target
        int pcmTargets;  // files the D2P run of those writes
        int pcmChannels; // channels of its first target
    };
    // Inputs: mono a.wav and stereo b.wav.
    const Case cases[] = {
        {BatchNormal, 2, 1, 2, 1},
        {BatchSmartInterleave, 2, 1, 2, 1},
        {BatchInterleaveAll, 1, 3, 1, 3},
        {BatchSplit, 3, 1, 3, 1},
    };
    // Small blocks: the default ones hold seconds of DSD.
    UseTestHome();
    ThePreferences().Write("/Settings/BufferSizeP2D", 4096L);
    ThePreferences().Write("/Settings/BufferSizeD2P", 4096L);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.batchMode);
        TempFolder dir;
        ASSERT_TRUE(WriteWav(dir / "a.wav", 44100, 1, Sine(4410, 0.25, 997.0, 44100)));
        ASSERT_TRUE(WriteWav(dir / "b.wav", 44100, 2,
                             Interleave({Sine(4410, 0.25, 500.0, 44100), Sine(4410, 0.25, 700.0, 44100)})));
        RunnerDriver driver;
        SrcConfigurationP2D p2d;
        ASSERT_TRUE(AddInputs(p2d, {dir / "a.wav", dir / "b.wav"}, dir / "dsd", c.batchMode));
        testing::internal::CaptureStdout();
        const int p2dFailed = driver.Run(p2d);
        const std::string p2dLog = testing::internal::GetCapturedStdout();
        ASSERT_EQ(p2dFailed, 0) << p2dLog;
        std::vector<std::string> dsdFiles;
        for (int f = 0; !p2d.GetTargetPath(f).empty(); ++f)
            dsdFiles.push_back(TargetOf(p2d, f));
        ASSERT_EQ(static_cast<int>(dsdFiles.size()), c.dsdTargets);
        const DffContents first = ReadDff(dsdFiles[0]);
        ASSERT_TRUE(first.ok);
        EXPECT_EQ(first.channels, c.dsdChannels);

        SrcConfigurationD2P d2p;
        ASSERT_TRUE(AddInputs(d2p, dsdFiles, dir / "pcm", c.batchMode));
        testing::internal::CaptureStdout();
        const int d2pFailed = driver.Run(d2p);
        const std::string d2pLog = testing::internal::GetCapturedStdout();
        ASSERT_EQ(d2pFailed, 0) << d2pLog;
        int pcmTargets = 0;
        for (; !d2p.GetTargetPath(pcmTargets).empty(); ++pcmTargets)
            EXPECT_TRUE(wxFileName::FileExists(d2p.GetTargetPath(pcmTargets)));
        EXPECT_EQ(pcmTargets, c.pcmTargets);
        SF_INFO info;
        std::vector<double> pcm;
        ASSERT_TRUE(ReadPcm(TargetOf(d2p, 0), info, pcm));
        EXPECT_EQ(info.channels, c.pcmChannels);
        EXPECT_EQ(info.samplerate, 44100);
    }
}
