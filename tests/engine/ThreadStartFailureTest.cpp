#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FakeJobs.h"
#include "P2DTestSupport.h"
#include "P2PTestSupport.h"
#include "QDspParallel.h"
#include "QDspQuantizer.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcConversionP2D.h"
#include "SrcConversionP2P.h"
#include "TempFolder.h"
#include "ThreadRefusal.h"

TEST(ThreadStartFailure, CreateFailsCleanlyAndTheWrapperIsReusable)
{
    FakeJobs jobs;
    jobs.jobs = 1;
    jobs.SetJobCount(1);
    {
        ThreadRefusal refusal(0);
        EXPECT_EQ(jobs.Create(), 4);
        EXPECT_EQ(jobs.Run(), 3);
        EXPECT_EQ(jobs.Stop(), 3);
    }
    EXPECT_EQ(jobs.Start(), 0);
    EXPECT_TRUE(jobs.WaitDone());
    EXPECT_EQ(jobs.Summary(), "B0 R0 P0:0 W0 E0 N");
}

// A channel whose thread cannot be made fails its job instead of leaving the loop waiting
// for it; the channels already started are stopped, the job's outputs are finished, and the
// run goes on and ends as usual.
TEST(ThreadStartFailure, AChannelThreadThatCannotStartFailsItsJob)
{
    {
        FakeJobs jobs;
        jobs.jobs = 2;
        jobs.channels = 3;
        ThreadRefusal refusal(2); // the conversion thread and channel 0 pass
        ASSERT_EQ(jobs.Start(), 0);
        ASSERT_TRUE(jobs.WaitDone());
        EXPECT_EQ(jobs.Summary(), "B0 E0 B1 R1 P1:0 P1:1 P1:2 W1 E1 N");
    }
    EXPECT_TRUE(WaitForThreadCount(BaseThreadCount()));
}

// Real conversions on a system that runs out of threads part-way. The conversion thread is
// the first creation, then the channel threads in channel order (two per channel for DSD),
// then the block reader and writer and the converter's workers. A missing channel thread
// fails the job with its line and the run still ends; missing helpers only slow the job
// down: its audio is the same, bit for bit, and a warning says why it was slow. Either way
// no thread of the run is left behind.
TEST(ThreadStartFailure, RealConversionsFailOrCarryOnWhenThreadsAreRefused)
{
    // These short files split their calls over workers only with a small chunk floor.
    QDspSetParallelChunkCost(1u << 18);
    TempFolder dir;
    const std::string pcm = dir / "stereo.wav";
    ASSERT_TRUE(WritePcmFile(pcm, p2ptest::kFloatWav, 48000, {p2ptest::Tone(3 * 48000), p2ptest::Tone(3 * 48000)}));

    struct Outcome
    {
        int jobsDone = 0, allDone = 0;
        std::string log;
        std::vector<std::vector<double>> pcm; // P2P target
        std::vector<unsigned char> dsd;       // P2D sound data
    };
    auto runP2P = [&](const std::string& out)
    {
        SrcConfigurationP2P config;
        EXPECT_TRUE(p2ptest::Configure(config, {pcm}, out, SRC_BATCH_NORMAL, p2ptest::kFloatWav, 96000,
                                       QDSP_QUANTIZER_TRUNCATE));
        const p2ptest::RunResult run = p2ptest::RunP2P(config, 4096);
        Outcome o;
        o.jobsDone = run.jobsDone;
        o.allDone = run.allDone;
        o.log = run.out + run.err;
        o.pcm = p2ptest::ReadAudio(p2ptest::TargetOf(config, 0)).channels;
        return o;
    };
    auto runP2D = [&](const std::string& out)
    {
        SrcConfigurationP2D config;
        EXPECT_TRUE(dsdtest::AddInputs(config, {pcm}, out, SRC_BATCH_NORMAL));
        config.SetDither(false);
        EXPECT_EQ(config.Check(false), 0);
        const dsdtest::RunResult run = dsdtest::RunConversion<SrcConversionP2D>(config, 4096);
        Outcome o;
        o.jobsDone = run.jobsDone;
        o.allDone = run.allDone;
        o.log = run.out;
        o.dsd = dsdtest::ReadDff(dsdtest::TargetOf(config, 0)).frames;
        return o;
    };
    const Outcome p2pWhole = runP2P(dir / "p2p");
    const Outcome p2dWhole = runP2D(dir / "p2d");
    ASSERT_EQ(p2pWhole.jobsDone, 1) << p2pWhole.log;
    ASSERT_EQ(p2dWhole.jobsDone, 1) << p2dWhole.log;
    ASSERT_FALSE(p2pWhole.pcm.empty());
    ASSERT_FALSE(p2dWhole.dsd.empty());

    struct Case
    {
        const char* name;
        bool dsd;
        int passing;      // creations before the first refused one; every later one is refused
        const char* line; // in the log
        bool jobDone;
    };
    const Case cases[] = {
        {"P2P, first channel", false, 1, "Starting the thread of channel 0 failed with 4.", false},
        {"P2P, second channel", false, 2, "Starting the thread of channel 1 failed with 4.", false},
        {"P2P, reader, writer and workers", false, 3, "worker threads could be started", true},
        {"P2D, second thread of the channel", true, 2, "Starting the thread of channel 1 failed with 4.", false},
        {"P2D, last channel thread", true, 4, "Starting the thread of channel 3 failed with 4.", false},
        {"P2D, workers", true, 5, "worker threads could be started", true},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string out = dir / ("refused" + std::to_string(n++));
        Outcome o;
        {
            ThreadRefusal refusal(c.passing, -1);
            o = c.dsd ? runP2D(out) : runP2P(out);
        }
        EXPECT_EQ(o.allDone, 1);
        EXPECT_EQ(o.jobsDone, c.jobDone ? 1 : 0) << o.log;
        EXPECT_EQ(p2ptest::Count(o.log, c.line), 1u) << o.log;
        if (c.jobDone)
        {
            EXPECT_TRUE(c.dsd ? o.dsd == p2dWhole.dsd : o.pcm == p2pWhole.pcm);
        }
        EXPECT_TRUE(WaitForThreadCount(BaseThreadCount()));
    }
    QDspSetParallelChunkCost(0);
}
