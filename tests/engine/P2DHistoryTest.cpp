#include <gtest/gtest.h>

#include <mutex>
#include <numeric>

#include "FolderEntries.h"
#include "P2DTestSupport.h"
#include "SrcConfigurationP2D.h"
#include "SrcConversionP2D.h"
#include "SrcFormatText.h"
#include "SrcModHistoryReport.h"

using namespace dsdtest;

// The modulator statistics of PCM-to-DSD jobs: reported as a level history when the history is
// on and a report takes it, logged as resets otherwise.
namespace
{
const int kRate = 44100, kDsdRate = 2822400;

// Records what the run tells its report, from whichever thread tells it. Runs of points calls
// are noted once, so that the order of starts, points and ends shows.
class FakeReport : public SrcModHistoryReport
{
public:
    explicit FakeReport(bool takes = true) : m_takes(takes) {}

    bool RunStarted(bool autoSave) override
    {
        Note(autoSave ? "run autosave" : "run");
        return m_takes;
    }
    void RunEnded() override { Note("run end"); }
    void JobStarted(int channels, int samplesPerPoint, int sampleRate) override
    {
        Note("job " + std::to_string(channels) + " " + std::to_string(samplesPerPoint) + " " +
             std::to_string(sampleRate));
        std::lock_guard<std::mutex> lock(m_mutex);
        levels.emplace_back(static_cast<size_t>(channels));
    }
    void JobPoints(const QDspScalarAudioBuffer<const QDspDsStatus*>& statuses) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (calls.empty() || calls.back() != "points")
            calls.push_back("points");
        ++pointCalls;
        if (levels.empty() || statuses.Count() != levels.back().size() || !statuses[0])
        {
            ++badPoints;
            return;
        }
        const uint32_t count = statuses[0]->m_pointCount;
        for (uint32_t c = 0; c < statuses.Count(); ++c)
            for (uint32_t i = 0; i < count; ++i)
                levels.back()[c].push_back(statuses[c]->m_inputLevels[i]);
    }
    void JobEnded(const std::string& keptTarget) override { Note("end " + keptTarget); }

    std::vector<std::string> calls;
    // Per job and channel, the input level of every point in the order reported (dB).
    std::vector<std::vector<std::vector<float>>> levels;
    int pointCalls = 0;
    int badPoints = 0; // calls whose statuses did not match the job's channels

private:
    void Note(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        calls.push_back(what);
    }
    const bool m_takes;
    std::mutex m_mutex;
};

// Runs config reporting to report (none when null); a block of 4096 frames asked for is 32768 frames.
RunResult RunWith(SrcConfigurationP2D& config, SrcModHistoryReport* report, int blockSize = 4096)
{
    return RunConversion<SrcConversionP2D>(config, blockSize, [&](SrcConversionP2D& c) { c.SetHistoryReport(report); });
}

// Half a second of stereo: a quiet sine, or a fifth of a second of a square wave that overloads
// the loop at gain 2.
void Configure(SrcConfigurationP2D& config, const TempFolder& dir, bool overload)
{
    const size_t frames = overload ? kRate / 5 : kRate / 2;
    std::vector<double> x = Sine(frames, overload ? 1.0 : 0.25, 997.0, kRate);
    if (overload)
        for (double& v : x)
            v = v >= 0.0 ? 1.0 : -1.0;
    ASSERT_TRUE(WriteWav(dir / "in.wav", kRate, 2, Interleave({x, x})));
    ASSERT_TRUE(AddInputs(config, {dir / "in.wav"}, dir / "out", SRC_BATCH_NORMAL));
    config.SetGain(overload ? 2.0 : 1.0);
}

double Mean(const std::vector<float>& v, size_t first, size_t last)
{
    return std::accumulate(v.begin() + static_cast<long>(first), v.begin() + static_cast<long>(last), 0.0) /
           static_cast<double>(last - first);
}
} // namespace

// The report hears each job's start, its points in order as far as they reach the target, and
// its end with the first kept target, one job after another and in job order. The left channel
// steps from -20 to 0 dB halfway, the right stays at -14 dB: the points show both where they
// belong.
TEST(P2DHistory, TheReportHearsEachJobsStartPointsAndKeptTarget)
{
    struct Case
    {
        const char* what;
        int batchMode;
        bool twoInputs;
        bool autoSave;
    };
    const Case cases[] = {
        {"one stereo job", SRC_BATCH_NORMAL, false, true},
        {"split: one job, its first target", SRC_BATCH_SPLIT, false, false},
        {"two jobs", SRC_BATCH_NORMAL, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        std::vector<double> left = Sine(kRate / 2, 0.5, 997.0, kRate);
        for (size_t i = 0; i < left.size() / 2; ++i)
            left[i] *= 0.1;
        ASSERT_TRUE(WriteWav(dir / "a.wav", kRate, 2, Interleave({left, Sine(kRate / 2, 0.1, 1503.0, kRate)})));
        ASSERT_TRUE(WriteWav(dir / "b.wav", kRate, 1, Sine(kRate / 4, 0.25, 997.0, kRate)));
        std::vector<std::string> inputs = {dir / "a.wav"};
        if (c.twoInputs)
            inputs.push_back(dir / "b.wav");
        SrcConfigurationP2D config;
        ASSERT_TRUE(AddInputs(config, inputs, dir / "out", c.batchMode));
        config.SetHistory(true);
        config.SetHistoryAutoSave(c.autoSave);
        ASSERT_EQ(config.Check(false), 0);

        FakeReport report;
        // Blocks of 8192 frames: the points of one job come in several reports.
        const RunResult run = RunWith(config, &report, 1024);
        ASSERT_EQ(run.jobsDone, c.twoInputs ? 2 : 1) << run.out;
        std::vector<std::string> expected = {c.autoSave ? "run autosave" : "run", "job 2 65536 2822400", "points",
                                             "end " + TargetOf(config, 0)};
        if (c.twoInputs)
            expected.insert(expected.end(), {"job 1 65536 2822400", "points", "end " + TargetOf(config, 1)});
        expected.push_back("run end");
        EXPECT_EQ(report.calls, expected);
        EXPECT_EQ(FolderEntries(dir / "out").size(), c.batchMode == SRC_BATCH_SPLIT ? 2u : inputs.size());
        EXPECT_EQ(report.badPoints, 0);
        EXPECT_GT(report.pointCalls, 1);

        ASSERT_FALSE(report.levels.empty());
        const std::vector<std::vector<float>>& job = report.levels[0];
        ASSERT_EQ(job.size(), 2u);
        // One point per whole 65536 DSD samples of the written file: none of the padding past its end.
        const uint64_t samples = ReadDff(TargetOf(config, 0)).ByteFrames() * 8;
        ASSERT_EQ(job[0].size(), samples / 65536);
        ASSERT_EQ(job[1].size(), samples / 65536);
        ASSERT_GE(samples / 65536, 21u);
        // The step lies at point 10.8; the stretches keep clear of it and of the start.
        EXPECT_NEAR(Mean(job[0], 13, 21) - Mean(job[0], 2, 9), 20.0, 1.0);
        EXPECT_NEAR(Mean(job[1], 13, 21) - Mean(job[1], 2, 9), 0.0, 0.5);
        EXPECT_NEAR(Mean(job[1], 2, 21) - Mean(job[0], 2, 9), 6.0, 1.0);
        if (c.twoInputs)
        {
            ASSERT_EQ(report.levels.size(), 2u);
            ASSERT_EQ(report.levels[1].size(), 1u);
            EXPECT_EQ(report.levels[1][0].size(), ReadDff(TargetOf(config, 1)).ByteFrames() * 8 / 65536);
        }
    }
}

// A run that records nothing tells its report at most that it started and ended: with the
// history off not even that, when the report declines nothing more, and a run whose jobs all
// fail before their history, or whose thread cannot start, still ends at the report.
TEST(P2DHistory, RunsWithoutAJobHistoryTellOnlyTheirStartAndEnd)
{
    struct Case
    {
        const char* what;
        bool history;
        bool takes;
        bool jobFails; // an unknown channel mode, before the history
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"history off", false, true, false, {}},
        {"the report declines", true, false, false, {"run autosave"}},
        {"no job begins", true, true, true, {"run autosave", "run end"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        SrcConfigurationP2D config;
        Configure(config, dir, false);
        config.SetHistory(c.history);
        config.SetHistoryAutoSave(true);
        if (c.jobFails)
            config.SetChannelMode(7);
        FakeReport report(c.takes);
        const RunResult run = RunWith(config, &report);
        EXPECT_EQ(run.jobsDone, c.jobFails ? 0 : 1) << run.out;
        EXPECT_EQ(report.calls, c.calls);
    }

    UseTestHome();
    TempFolder dir;
    SrcConfigurationP2D config;
    Configure(config, dir, false);
    config.SetHistory(true);
    FakeReport report;
    EventCatcher catcher;
    testing::internal::CaptureStdout();
    {
        SrcConversionP2D conversion(&catcher, &config);
        conversion.SetHistoryReport(&report);
        // Without a created thread Run fails as a start refused by the system does.
        EXPECT_NE(conversion.Run(), 0);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(report.calls, (std::vector<std::string>{"run", "run end"}));
    EXPECT_EQ(catcher.allDone, 0);
}

// A stopped job removes its targets, so its end names none: nothing may be saved beside them.
// Should the job have ended before the stop, its end names the target it kept.
TEST(P2DHistory, AStoppedJobEndsWithoutATarget)
{
    TempFolder dir;
    SrcConfigurationP2D config;
    Configure(config, dir, false);
    config.SetHistory(true);
    FakeReport report;
    const RunResult run = RunConversion<SrcConversionP2D>(
        config, 4096, [&](SrcConversionP2D& c) { c.SetHistoryReport(&report); },
        [&](SrcConversionP2D& c) { c.Stop(); });
    ASSERT_FALSE(report.calls.empty());
    EXPECT_EQ(report.calls.front(), "run");
    EXPECT_EQ(report.calls.back(), "run end");
    const std::string kept = run.jobsDone == 1 ? "end " + TargetOf(config, 0) : "end ";
    for (const std::string& call : report.calls)
        if (call.compare(0, 4, "end ") == 0)
        {
            EXPECT_EQ(call, kept);
        }
    EXPECT_EQ(FolderEntries(dir / "out").size(), static_cast<size_t>(run.jobsDone));
}

// Overloads that make the stabiliser reset the loop are logged per channel with their
// time when no report records them, the history switch notwithstanding; when one does
// they go to the history instead.
TEST(P2DHistory, ResetsAreLoggedWhenNoReportRecordsThem)
{
    enum Report
    {
        NONE,
        DECLINES,
        TAKES
    };
    struct Case
    {
        bool history;
        bool stabilizer;
        Report report;
        bool logged;
    };
    const Case cases[] = {
        {false, true, TAKES, true},
        {true, false, NONE, true},
        {true, true, DECLINES, true},
        {true, true, TAKES, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "history " << c.history << " stabilizer " << c.stabilizer << " report " << c.report);
        TempFolder dir;
        SrcConfigurationP2D config;
        Configure(config, dir, true);
        config.SetHistory(c.history);
        config.SetStabilizer(c.stabilizer);
        FakeReport report(c.report == TAKES);
        const RunResult run = RunWith(config, c.report == NONE ? nullptr : &report);
        ASSERT_EQ(run.jobsDone, 1) << run.out;
        if (c.logged)
        {
            EXPECT_GT(Count(run.out, "Modulator resets ("), 0u) << run.out;
            EXPECT_GT(Count(run.out, ") in channel 1 at: 0h:0m:0s."), 0u) << run.out;
            EXPECT_GT(Count(run.out, ") in channel 2 at: 0h:0m:0s."), 0u) << run.out;
            EXPECT_EQ(report.pointCalls, 0);
        }
        else
        {
            EXPECT_EQ(Count(run.out, "Modulator resets"), 0u) << run.out;
            EXPECT_GT(report.pointCalls, 0);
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
