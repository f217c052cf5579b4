// Jobs of a PCM batch side by side: the same targets as one job after another (dithered, on
// fixed seeds), each job's lines together and its end in job order, and a stop that keeps
// only the targets of jobs that finished, whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "FolderEntries.h"
#include "P2PTestSupport.h"
#include "QDspQuantizer.h"
#include "QDspRandomSeed.h"
#include "SrcSignals.h"

using namespace p2ptest;
using srctest::Noise;

namespace
{

const int kPcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// Records the jobs of the job-done events in the order they come.
class JobOrder : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* event) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (event->GetEventType() == SrcEvtJobDone)
                jobs.push_back(static_cast<wxThreadEvent*>(event)->GetInt());
            else if (event->GetEventType() == SrcEvtAllJobsDone)
                ended = true;
        }
        delete event;
        m_cv.notify_all();
    }
    template <typename Until> bool Wait(Until until)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(120), [&] { return until(); });
    }
    std::vector<int> jobs;
    bool ended = false;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

struct SideRun
{
    std::vector<int> jobs;
    std::string out, err;
};

// Runs config with `side` jobs at once (1: one after another); stopAfter > 0 stops the run
// once that many jobs are done.
SideRun RunSide(SrcConfigurationP2P& config, int side, int stopAfter = 0)
{
    SrcConversionP2P::SetDefaultSideJobs(side);
    SideRun r;
    JobOrder order;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        SrcConversionP2P conversion(&order, &config);
        conversion.SetCoefficientDirectory(KORVANE_COEFF_DIR);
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
    }
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    r.jobs = order.jobs;
    SrcConversionP2P::SetDefaultSideJobs(0);
    return r;
}

std::vector<size_t> Find(const std::string& log, const std::string& text)
{
    std::vector<size_t> at;
    for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1))
        at.push_back(p);
    return at;
}

void ExpectSameTargets(const SrcConfigurationP2P& one, const SrcConfigurationP2P& side, int files)
{
    for (int file = 0; file < files; ++file)
    {
        SCOPED_TRACE(file);
        const std::string target = FileBytes(TargetOf(side, file));
        EXPECT_GT(target.size(), 44u);
        const std::string ref = FileBytes(TargetOf(one, file));
        size_t at = 0;
        while (at < target.size() && at < ref.size() && target[at] == ref[at])
            ++at;
        EXPECT_TRUE(target == ref) << target.size() << " " << ref.size() << " first diff " << at;
    }
}

// Every job's lines lie between the end of the job before and the summary of the next, all
// after the conversion's summary.
void ExpectLinesInJobOrder(const std::string& log, int jobs)
{
    std::vector<size_t> order;
    for (int job = 1; job <= jobs; ++job)
    {
        const std::vector<size_t> summary = Find(log, "---- Summary for job " + std::to_string(job) + ":");
        const std::vector<size_t> done =
            Find(log, "Job " + std::to_string(job) + " of " + std::to_string(jobs) + " processed.");
        ASSERT_EQ(summary.size(), 1u) << log;
        ASSERT_EQ(done.size(), 1u) << log;
        order.push_back(summary[0]);
        order.push_back(done[0]);
    }
    for (size_t i = 1; i < order.size(); ++i)
        ASSERT_LT(order[i - 1], order[i]) << i << "\n" << log;
    EXPECT_LT(log.find("==== Conversion summary: ===="), order[0]);
}

} // namespace

// On fixed seeds, jobs side by side draw them in the order jobs one after another do.
TEST(P2PSideBySide, JobsSideBySideWriteWhatJobsOneAfterAnotherWrite)
{
    TempFolder dir;
    const int rates[] = {44100, 48000, 96000, 88200};
    std::vector<std::string> inputs;
    for (int i = 0; i < 32; ++i)
    {
        inputs.push_back(dir / ("in" + std::to_string(i + 10) + ".wav"));
        ASSERT_TRUE(WritePcmFile(inputs.back(), kFloatWav, rates[i % 4], {Noise(200 + 700 * (i % 5), i + 1)}));
    }
    SrcConfigurationP2P one, side;
    ASSERT_TRUE(Configure(one, inputs, dir / "one", SRC_BATCH_NORMAL, kPcm16, 44100, QDSP_QUANTIZER_TPDF));
    ASSERT_TRUE(Configure(side, inputs, dir / "side", SRC_BATCH_NORMAL, kPcm16, 44100, QDSP_QUANTIZER_TPDF));
    // Both runs start at the same place of the fixed cycle of seeds.
    QDspSetFixedSeeds(true);
    std::vector<uint32_t> cycle;
    for (int i = 0; i < 64; ++i)
        cycle.push_back(QDspRandomSeed());
    const auto backToStart = [&]
    {
        const size_t at = std::find(cycle.begin(), cycle.end(), QDspRandomSeed()) - cycle.begin();
        for (size_t i = at + 1; i < cycle.size(); ++i)
            QDspRandomSeed();
    };
    const SideRun sequential = RunSide(one, 1);
    backToStart();
    const SideRun parallel = RunSide(side, 4);
    QDspSetFixedSeeds(false);

    std::vector<int> all;
    for (int job = 0; job < 32; ++job)
        all.push_back(job);
    EXPECT_EQ(sequential.jobs, all) << sequential.err;
    EXPECT_EQ(parallel.jobs, all) << parallel.err;
    ExpectSameTargets(one, side, 32);
    ExpectLinesInJobOrder(parallel.out, 32);
    EXPECT_EQ(Count(parallel.out, "SRC filter has a latency of "), 24u);
}

// Without fixed seeds jobs begin in whatever order they get ready; undithered, their targets
// are still those of jobs one after another, and their lines still come in job order.
TEST(P2PSideBySide, JobsThatBeginInAnyOrderStillWriteTheSameTargets)
{
    TempFolder dir;
    const int rates[] = {96000, 44100, 48000};
    std::vector<std::string> inputs;
    for (int i = 0; i < 24; ++i)
    {
        inputs.push_back(dir / ("in" + std::to_string(i + 10) + ".wav"));
        ASSERT_TRUE(WritePcmFile(inputs.back(), kFloatWav, rates[i % 3], {Noise(1000 + 3000 * (i % 4), i + 1)}));
    }
    const int format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SrcConfigurationP2P one, side;
    ASSERT_TRUE(Configure(one, inputs, dir / "one", SRC_BATCH_NORMAL, format, 48000, QDSP_QUANTIZER_TRUNCATE));
    ASSERT_TRUE(Configure(side, inputs, dir / "side", SRC_BATCH_NORMAL, format, 48000, QDSP_QUANTIZER_TRUNCATE));
    const SideRun sequential = RunSide(one, 1);
    const SideRun parallel = RunSide(side, 8);
    std::vector<int> all;
    for (int job = 0; job < 24; ++job)
        all.push_back(job);
    EXPECT_EQ(parallel.jobs, all) << parallel.err;
    ExpectSameTargets(one, side, 24);
    ExpectLinesInJobOrder(parallel.out, 24);
}

// A stop ends the running jobs, keeps no part of a target and starts no further job; what
// finished keeps its targets, each the same as an unstopped run's, and its job-done event.
TEST(P2PSideBySide, AStopKeepsOnlyTheTargetsOfFinishedJobsWhole)
{
    TempFolder dir;
    std::vector<std::string> inputs;
    for (int i = 0; i < 16; ++i)
    {
        inputs.push_back(dir / ("in" + std::to_string(i + 10) + ".wav"));
        ASSERT_TRUE(WritePcmFile(inputs.back(), kFloatWav, 96000, {Noise(300000, i + 1), Noise(300000, i + 99)}));
    }
    // 24 bits, truncated: no dither, so any two runs write the same bytes.
    const int format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SrcConfigurationP2P whole, stopped;
    ASSERT_TRUE(Configure(whole, inputs, dir / "whole", SRC_BATCH_NORMAL, format, 44100, QDSP_QUANTIZER_TRUNCATE));
    ASSERT_TRUE(Configure(stopped, inputs, dir / "stopped", SRC_BATCH_NORMAL, format, 44100, QDSP_QUANTIZER_TRUNCATE));
    const SideRun reference = RunSide(whole, 4);
    ASSERT_EQ(reference.jobs.size(), 16u) << reference.err;
    const SideRun run = RunSide(stopped, 4, 1);

    ASSERT_GE(run.jobs.size(), 1u);
    EXPECT_LT(run.jobs.size(), 16u) << "the stop came too late to test anything";
    for (size_t i = 1; i < run.jobs.size(); ++i)
        EXPECT_LT(run.jobs[i - 1], run.jobs[i]);
    std::vector<std::string> kept;
    for (int job : run.jobs)
    {
        const std::string target = TargetOf(stopped, job);
        kept.push_back(target.substr(target.rfind('/') + 1));
        EXPECT_TRUE(FileBytes(target) == FileBytes(TargetOf(whole, job))) << job;
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(FolderEntries(dir / "stopped"), kept);
}
