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
#include "SideBySideTestSupport.h"
#include "SrcSignals.h"

using namespace p2ptest;
using namespace sidetest;
using srctest::Noise;

namespace
{

const int kPcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

SideRun RunSide(SrcConfigurationP2P& config, int side, int stopAfter = 0)
{
    return sidetest::RunSide<SrcConversionP2P>(config, side, stopAfter);
}

void ExpectSameTargets(const SrcConfigurationP2P& one, const SrcConfigurationP2P& side, int files)
{
    for (int file = 0; file < files; ++file)
        ExpectSameBytes(TargetOf(side, file), TargetOf(one, file));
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
    SideRun sequential, parallel;
    {
        // Both runs start at the same place of the fixed cycle of seeds.
        SeedCycle seeds;
        sequential = RunSide(one, 1);
        seeds.BackToStart();
        parallel = RunSide(side, 4);
    }
    EXPECT_EQ(sequential.jobs, JobsUpTo(32)) << sequential.err;
    EXPECT_EQ(parallel.jobs, JobsUpTo(32)) << parallel.err;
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
    EXPECT_EQ(parallel.jobs, JobsUpTo(24)) << parallel.err;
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

    ExpectOnlyWholeTargetsOfFinishedJobs(run, stopped, dir / "stopped", whole, 16);
}
