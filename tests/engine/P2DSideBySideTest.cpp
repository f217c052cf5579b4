// Jobs of a PCM-to-DSD batch side by side: the same targets and the same log as one job after
// another (dithered, on fixed seeds), a stop that keeps only whole targets of finished jobs, and
// a run that records a level history staying one job after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <regex>

#include "FolderEntries.h"
#include "P2DTestSupport.h"
#include "QDspRandomSeed.h"
#include "SideBySideTestSupport.h"
#include "SrcConfigurationP2D.h"
#include "SrcConversionP2D.h"
#include "SrcModHistoryReport.h"

using namespace dsdtest;

namespace
{

using sidetest::JobOrder;

// A conversion that tells how many jobs it runs at once.
class WidthProbe : public SrcConversionP2D
{
public:
    using SrcConversionP2D::SrcConversionP2D;
    ~WidthProbe() override { StopConversion(); }
    int width = 0;

protected:
    int SideBySideWidth() override
    {
        width = SrcConversionP2D::SideBySideWidth();
        return width;
    }
};

struct SideRun
{
    std::vector<int> jobs;
    std::string log; // standard output and error, the clock's times left out
    int width = 0;   // 0 for a run of one job, which never asks
};

// Runs config with `side` jobs at once (1: one after another); stopAfter > 0 stops the run
// once that many jobs are done. report, when given, is the run's history report.
SideRun RunSide(SrcConfigurationP2D& config, int side, int stopAfter = 0, SrcModHistoryReport* report = nullptr)
{
    UseTestHome();
    SideRun r;
    JobOrder order;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        WidthProbe conversion(&order, &config);
        conversion.SetBlockSize(4096);
        conversion.SetCoefficientDirectory(KORVANE_COEFF_DIR);
        conversion.SetSideJobs(side);
        conversion.SetHistoryReport(report);
        if (conversion.Create() == 0 && conversion.Run() == 0)
        {
            if (stopAfter > 0)
            {
                EXPECT_TRUE(
                    order.Wait([&] { return static_cast<int>(order.jobs.size()) >= stopAfter || order.ended; }));
                conversion.Stop();
            }
            EXPECT_TRUE(order.Wait([&] { return order.ended; }));
        }
        r.width = conversion.width;
    }
    r.log = testing::internal::GetCapturedStdout();
    r.log += testing::internal::GetCapturedStderr();
    r.log = std::regex_replace(r.log, std::regex("Elapsed time: [0-9:]+"), "Elapsed time");
    r.log = std::regex_replace(r.log, std::regex("\\{[0-9:.]+\\} "), "");
    r.jobs = order.jobs;
    return r;
}

std::vector<int> FirstJobs(int count)
{
    std::vector<int> jobs;
    for (int job = 0; job < count; ++job)
        jobs.push_back(job);
    return jobs;
}

// A short tone per input; overloaded ones (a square wave at gain 2 through a modulator of its
// own) make the modulators reset, which each block logs.
struct Input
{
    const char* name;
    int rate;
    int channels;
    bool overload;
};

std::vector<std::string> WriteInputs(const TempFolder& dir, const std::vector<Input>& inputs)
{
    std::vector<std::string> paths;
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const Input& in = inputs[i];
        std::vector<std::vector<double>> channels;
        for (int c = 0; c < in.channels; ++c)
        {
            std::vector<double> x = Sine(static_cast<size_t>(in.rate / 8), 0.3, 300.0 + 211.0 * (i + c), in.rate);
            if (in.overload)
                for (double& v : x)
                    v = v >= 0.0 ? 0.9 : -0.9;
            channels.push_back(x);
        }
        paths.push_back(dir / in.name);
        EXPECT_TRUE(WriteWav(paths.back(), in.rate, in.channels, Interleave(channels)));
    }
    return paths;
}

void Configure(SrcConfigurationP2D& config, const std::vector<std::string>& inputs, const std::string& out,
               int batchMode, bool dither, double gain)
{
    ASSERT_TRUE(AddInputs(config, inputs, out, batchMode));
    config.SetDither(dither);
    config.SetGain(gain);
    ASSERT_EQ(config.Check(false), 0);
}

// Runs the batch one job after another into out, keeps its targets in one, then runs it side
// by side into out again: the same paths, so the same log.
void ExpectSideBySideAsOneAfterAnother(const TempFolder& dir, const std::vector<std::string>& inputs, int batchMode,
                                       double gain, int side, size_t targets)
{
    const std::string out = dir / "out", one = dir / "one";
    SrcConfigurationP2D config;
    Configure(config, inputs, out, batchMode, true, gain);
    // Both runs start at the same place of the fixed cycle of seeds.
    QDspSetFixedSeeds(true);
    std::vector<uint32_t> cycle;
    for (int i = 0; i < 64; ++i)
        cycle.push_back(QDspRandomSeed());
    const SideRun sequential = RunSide(config, 1);
    const size_t at = std::find(cycle.begin(), cycle.end(), QDspRandomSeed()) - cycle.begin();
    for (size_t i = at + 1; i < cycle.size(); ++i)
        QDspRandomSeed();
    std::filesystem::rename(out, one);
    const SideRun parallel = RunSide(config, side);
    QDspSetFixedSeeds(false);

    const int jobs = static_cast<int>(config.GetJobCount());
    EXPECT_EQ(sequential.width, 1);
    EXPECT_EQ(parallel.width, side);
    EXPECT_EQ(sequential.jobs, FirstJobs(jobs)) << sequential.log;
    EXPECT_EQ(parallel.jobs, FirstJobs(jobs)) << parallel.log;
    // Every line, the resets of each block included, in the same place.
    EXPECT_EQ(parallel.log, sequential.log);
    const std::vector<std::string> names = FolderEntries(out);
    EXPECT_EQ(names.size(), targets);
    EXPECT_EQ(FolderEntries(one), names);
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const std::string bytes = FileBytesWithoutComments(out + "/" + name);
        EXPECT_GT(bytes.size(), 4000u);
        EXPECT_TRUE(bytes == FileBytesWithoutComments(one + "/" + name));
    }
}

// Records what the run tells its history report; takes says whether it takes the run.
class HistoryCalls : public SrcModHistoryReport
{
public:
    explicit HistoryCalls(bool takes = true) : m_takes(takes) {}
    bool RunStarted(bool) override
    {
        Note("run");
        return m_takes;
    }
    void RunEnded() override { Note("run end"); }
    void JobStarted(int channels, int, int) override { Note("job " + std::to_string(channels)); }
    void JobPoints(const QDspScalarAudioBuffer<const QDspDsStatus*>&) override {}
    void JobEnded(const std::string&) override { Note("end"); }
    std::vector<std::string> calls;

private:
    void Note(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        calls.push_back(what);
    }
    const bool m_takes;
    std::mutex m_mutex;
};

} // namespace

// Mono, stereo and overloaded jobs at several rates into one target each, dithered on fixed
// seeds: the jobs draw their seeds in job order, and each job's lines stay together.
TEST(P2DSideBySide, JobsSideBySideWriteAndLogWhatJobsOneAfterAnotherDo)
{
    TempFolder dir;
    const std::vector<std::string> inputs = WriteInputs(dir, {{"a.wav", 44100, 1, false},
                                                              {"b.wav", 48000, 2, true},
                                                              {"c.wav", 88200, 2, false},
                                                              {"d.wav", 96000, 1, true},
                                                              {"e.wav", 44100, 2, false},
                                                              {"f.wav", 44100, 1, false}});
    ExpectSideBySideAsOneAfterAnother(dir, inputs, SRC_BATCH_NORMAL, 2.0, 3, 6);
}

// Split: one target per channel, the channels of a job written to their own files.
TEST(P2DSideBySide, SplitJobsSideBySideWriteWhatJobsOneAfterAnotherWrite)
{
    TempFolder dir;
    const std::vector<std::string> inputs =
        WriteInputs(dir, {{"a.wav", 48000, 2, false}, {"b.wav", 44100, 2, true}, {"c.wav", 96000, 2, false}});
    ExpectSideBySideAsOneAfterAnother(dir, inputs, SRC_BATCH_SPLIT, 2.0, 2, 6);
}

// A stop ends the running jobs and begins no more; the jobs that finished keep their targets,
// each the same as an unstopped run's, and no other target stays.
TEST(P2DSideBySide, AStopKeepsOnlyTheWholeTargetsOfFinishedJobs)
{
    TempFolder dir;
    std::vector<Input> list;
    const std::string names[] = {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav", "g.wav", "h.wav"};
    for (const std::string& name : names)
        list.push_back({name.c_str(), 44100, 2, false});
    std::vector<std::string> inputs = WriteInputs(dir, list);
    // Undithered: any two runs write the same bytes. The first job is short, the others long
    // enough to be running when the stop comes.
    for (size_t i = 1; i < inputs.size(); ++i)
    {
        const std::vector<double> x = Sine(22050, 0.3, 500.0 + 100.0 * i, 44100);
        ASSERT_TRUE(WriteWav(inputs[i], 44100, 2, Interleave({x, x})));
    }
    SrcConfigurationP2D whole, stopped;
    Configure(whole, inputs, dir / "whole", SRC_BATCH_NORMAL, false, 1.0);
    Configure(stopped, inputs, dir / "stopped", SRC_BATCH_NORMAL, false, 1.0);
    const SideRun reference = RunSide(whole, 2);
    ASSERT_EQ(reference.jobs, FirstJobs(8)) << reference.log;
    const SideRun run = RunSide(stopped, 2, 1);
    EXPECT_EQ(run.width, 2);

    ASSERT_GE(run.jobs.size(), 1u);
    EXPECT_LT(run.jobs.size(), 8u) << "the stop came too late to test anything";
    EXPECT_EQ(run.jobs, FirstJobs(static_cast<int>(run.jobs.size())));
    std::vector<std::string> kept;
    for (int job : run.jobs)
    {
        const std::string target = TargetOf(stopped, job);
        kept.push_back(target.substr(target.rfind('/') + 1));
        EXPECT_TRUE(FileBytesWithoutComments(target) == FileBytesWithoutComments(TargetOf(whole, job))) << job;
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(FolderEntries(dir / "stopped"), kept);
}

// The history follows one job at a time: with the history on, each job starts its history after
// the one before has ended.
TEST(P2DSideBySide, ARunThatRecordsAHistoryRunsOneJobAfterAnother)
{
    TempFolder dir;
    const std::vector<std::string> inputs =
        WriteInputs(dir, {{"a.wav", 44100, 1, false}, {"b.wav", 48000, 2, false}, {"c.wav", 44100, 2, false}});
    SrcConfigurationP2D config;
    Configure(config, inputs, dir / "out", SRC_BATCH_NORMAL, false, 1.0);
    config.SetHistory(true);
    HistoryCalls report;
    const SideRun run = RunSide(config, 4, 0, &report);
    EXPECT_EQ(run.width, 1);
    EXPECT_EQ(run.jobs, FirstJobs(3)) << run.log;
    const std::vector<std::string> expected = {"run", "job 1", "end", "job 2", "end", "job 2", "end", "run end"};
    EXPECT_EQ(report.calls, expected);
}

// Without a report that takes the history, or without the history, the jobs still run side by
// side; never when the caller asks for one at a time, nor when two jobs write the same target.
TEST(P2DSideBySide, OnlyARecordedHistoryOneAtATimeAndSharedTargetsKeepJobsApart)
{
    TempFolder dir;
    std::filesystem::create_directories(dir / "x");
    std::filesystem::create_directories(dir / "y");
    const std::vector<std::string> inputs =
        WriteInputs(dir, {{"x/a.wav", 44100, 1, false}, {"y/a.wav", 44100, 2, false}, {"b.wav", 48000, 1, false}});
    enum Report
    {
        NONE,
        DECLINES,
        TAKES
    };
    struct Case
    {
        const char* what;
        bool history;
        Report report;
        int side;
        bool sameTarget; // x/a.wav and y/a.wav into one folder
        int width;
        std::vector<std::string> calls;
    } cases[] = {
        // Two jobs take two slots, whatever more were allowed.
        {"history without a report", true, NONE, 3, false, 2, {}},
        {"history that the report declines", true, DECLINES, 3, false, 2, {"run"}},
        {"a report without history", false, TAKES, 3, false, 2, {}},
        {"one at a time", false, NONE, 1, false, 1, {}},
        {"the same target", false, NONE, 3, true, 1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SrcConfigurationP2D config;
        const std::vector<std::string> list = c.sameTarget ? std::vector<std::string>{inputs[0], inputs[1]}
                                                           : std::vector<std::string>{inputs[0], inputs[2]};
        Configure(config, list, dir / c.what, SRC_BATCH_NORMAL, false, 1.0);
        config.SetHistory(c.history);
        HistoryCalls report(c.report == TAKES);
        const SideRun run = RunSide(config, c.side, 0, c.report == NONE ? nullptr : &report);
        EXPECT_EQ(run.width, c.width);
        EXPECT_EQ(run.jobs.size(), 2u) << run.log;
        EXPECT_EQ(report.calls, c.calls);
    }
}
