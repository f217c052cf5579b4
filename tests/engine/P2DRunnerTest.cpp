#include <gtest/gtest.h>

#include <cstdio>

#include <wx/evtloop.h>
#include <wx/timer.h>

#include "P2DTestSupport.h"
#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcSimpleConversion.h"

using namespace dsdtest;

// PCM to DSD and back through the window-less runner, as the command line drives it, in
// every batch mode: the runner picks the mode's conversion, every job finishes, and each
// decoded channel holds its own tone at the level of the gain chain with no more in-band
// noise than the 16-bit target's TPDF dither.
namespace
{
const int kRate = 44100;
const double kAmplitude = 0.25;
const double kInputSeconds = 0.5, kSkipSeconds = 0.1;
const size_t kAnalysisLength = size_t(1) << 14; // 0.37 s from 0.1 s on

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
        if (m_runner.Start(&config) != SRC_SIMPLE_CONVERSION_OK)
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
    // Inputs: mono a.wav (997 Hz) and stereo b.wav (500 Hz, 700 Hz): in every batch mode the
    // channels of the PCM targets, one target after the other, carry the tones in this order.
    const double tones[] = {997.0, 500.0, 700.0};
    // P2D's loop halves the signal (a float factor) and D2P's default gain is +6 dB (as a float).
    const SrcConfigurationD2P defaults;
    const double level = kAmplitude * static_cast<float>(0.5) * static_cast<float>(defaults.GetGain());
    // The default target, 16 bits with TPDF dither, adds 1/4 LSB^2 of white noise.
    const double lsb = 1.0 / 32768.0, ditherPower = 0.25 * lsb * lsb;
    const Case cases[] = {
        {SRC_BATCH_NORMAL, 2, 1, 2, 1},
        {SRC_BATCH_SMART_INTERLEAVE, 2, 1, 2, 1},
        {SRC_BATCH_INTERLEAVE_ALL, 1, 3, 1, 3},
        {SRC_BATCH_SPLIT, 3, 1, 3, 1},
    };
    // Small blocks: the default ones hold seconds of DSD.
    UseTestHome();
    SrcThePreferences().Write("/Settings/BufferSizeP2D", 4096L);
    SrcThePreferences().Write("/Settings/BufferSizeD2P", 4096L);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.batchMode);
        TempFolder dir;
        const size_t frames = static_cast<size_t>(kInputSeconds * kRate);
        ASSERT_TRUE(WriteWav(dir / "a.wav", kRate, 1, Sine(frames, kAmplitude, tones[0], kRate)));
        ASSERT_TRUE(WriteWav(
            dir / "b.wav", kRate, 2,
            Interleave({Sine(frames, kAmplitude, tones[1], kRate), Sine(frames, kAmplitude, tones[2], kRate)})));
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
        size_t tone = 0;
        for (; !d2p.GetTargetPath(pcmTargets).empty(); ++pcmTargets)
        {
            SF_INFO info;
            std::vector<double> pcm;
            ASSERT_TRUE(ReadPcm(TargetOf(d2p, pcmTargets), info, pcm));
            if (pcmTargets == 0)
            {
                EXPECT_EQ(info.channels, c.pcmChannels);
            }
            EXPECT_EQ(info.samplerate, kRate);
            const size_t start = static_cast<size_t>(kSkipSeconds * kRate);
            ASSERT_GE(pcm.size() / static_cast<size_t>(info.channels), start + kAnalysisLength);
            for (int channel = 0; channel < info.channels && tone < 3; ++channel, ++tone)
            {
                const Analysis got =
                    Analyse(Column(pcm, info.channels, channel, start, kAnalysisLength), tones[tone], kRate);
                // The bins the measurement sums, counted on silence; white noise puts 2 / n of
                // its power in every one.
                const tones::KaiserTone band = tones::MeasureKaiserTone(
                    kAnalysisLength, [](size_t) { return 0.0; }, tones[tone], kRate);
                const double expectedNoise = ditherPower * 2.0 * static_cast<double>(band.bins) / kAnalysisLength;
                const double levelError = Db(got.amplitude / level);
                const double noiseError = PowerDb(got.bandPower / expectedNoise);
                std::printf("[round trip] batch mode %d, %g Hz: level %+.4f dB, in-band noise %+.2f dB re the "
                            "16-bit dither\n",
                            c.batchMode, tones[tone], levelError, noiseError);
                EXPECT_NEAR(levelError, 0.0, 0.01) << tones[tone];
                EXPECT_NEAR(noiseError, 0.0, 0.5) << tones[tone];
            }
        }
        EXPECT_EQ(pcmTargets, c.pcmTargets);
        EXPECT_EQ(tone, 3u);
    }
}
