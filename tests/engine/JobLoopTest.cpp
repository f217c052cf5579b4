#include <gtest/gtest.h>

#include <map>

#include <wx/utils.h>

#include "FakeJobs.h"

namespace
{
// Runs the loop to its end and waits until its thread has gone.
std::string RunToEnd(FakeJobs& jobs)
{
    EXPECT_EQ(jobs.Start(), 0);
    EXPECT_TRUE(jobs.WaitDone());
    int stopped = jobs.Stop();
    EXPECT_TRUE(stopped == 0 || stopped == 3);
    return jobs.Summary();
}
} // namespace

TEST(JobLoop, HookOrderByCase)
{
    struct Case
    {
        const char* name;
        int jobs, channels, blocks, mode, failBegin, readNothing, failJob, failChannel, failBlock;
        const char* expected;
    };
    const int PCT = SrcMultiProcessing::PER_CHANNEL_THREADS;
    const int SEQ = SrcMultiProcessing::SEQUENTIAL;
    const int NCS = SrcMultiProcessing::NO_CHANNEL_STEP;
    const Case cases[] = {
        {"no jobs", 0, 2, 1, PCT, -1, -1, -1, -1, -1, "N"},
        {"two blocks", 1, 2, 2, PCT, -1, -1, -1, -1, -1, "B0 R0 P0:0 P0:1 W0 R0 P0:0 P0:1 W0 E0 N"},
        {"begin fails, next job runs", 2, 1, 1, PCT, 0, -1, -1, -1, -1, "B0 B1 R1 P1:0 W1 E1 N"},
        {"nothing to read", 1, 2, 3, PCT, -1, 0, -1, -1, -1, "B0 R0 E0 N"},
        // The other channels finish the block; it is not written; the next job starts afresh.
        {"one channel fails", 2, 3, 2, PCT, -1, -1, 0, 1, 0,
         "B0 R0 P0:0 P0:1 P0:2 E0 B1 R1 P1:0 P1:1 P1:2 W1 R1 P1:0 P1:1 P1:2 W1 E1 N"},
        {"no channels", 1, 0, 2, PCT, -1, -1, -1, -1, -1, "B0 R0 W0 R0 W0 E0 N"},
        {"no channel step", 1, 2, 2, NCS, -1, -1, -1, -1, -1, "B0 R0 W0 R0 W0 E0 N"},
        {"sequential", 1, 2, 1, SEQ, -1, -1, -1, -1, -1, "B0 R0 P0:0 P0:1 W0 E0 N"},
        // A block with a channel left unprocessed is not written.
        {"sequential fails", 2, 3, 2, SEQ, -1, -1, 0, 1, 1,
         "B0 R0 P0:0 P0:1 P0:2 W0 R0 P0:0 P0:1 E0 B1 R1 P1:0 P1:1 P1:2 W1 R1 P1:0 P1:1 P1:2 W1 E1 N"},
        {"unknown mode", 1, 2, 2, 7, -1, -1, -1, -1, -1, "B0 E0 N"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeJobs jobs;
        jobs.jobs = c.jobs;
        jobs.channels = c.channels;
        jobs.blocks = c.blocks;
        jobs.mode = c.mode;
        jobs.failBegin = c.failBegin;
        jobs.readNothing = c.readNothing;
        jobs.failJob = c.failJob;
        jobs.failChannel = c.failChannel;
        jobs.failBlock = c.failBlock;
        EXPECT_EQ(RunToEnd(jobs), c.expected);
    }
}

// Every block's channel calls fall between its read and its write, each channel on its own
// thread (the same for the whole job), none on the conversion thread; the channel threads
// are gone once the run has ended.
TEST(JobLoop, ChannelsRunInLockStepOnTheirOwnThreads)
{
    const int channels = 4, blocks = 6;
    {
        FakeJobs jobs;
        jobs.jobs = 2;
        jobs.channels = channels;
        jobs.blocks = blocks;
        jobs.slowChannel = 2;
        RunToEnd(jobs);
        std::vector<FakeJobs::Event> trace = jobs.Trace();
        ASSERT_FALSE(trace.empty());
        std::thread::id loopThread = trace[0].thread;
        size_t i = 0;
        for (int job = 0; job < 2; ++job)
        {
            ASSERT_EQ(trace[i].kind, 'B');
            EXPECT_EQ(trace[i++].thread, loopThread);
            std::map<int, std::thread::id> threadOf;
            for (int block = 0; block < blocks; ++block)
            {
                ASSERT_LT(i + channels + 1, trace.size());
                ASSERT_EQ(trace[i].kind, 'R');
                EXPECT_EQ(trace[i++].thread, loopThread);
                std::set<int> seen;
                std::set<std::thread::id> threads;
                for (int c = 0; c < channels; ++c, ++i)
                {
                    ASSERT_EQ(trace[i].kind, 'P') << "job " << job << " block " << block;
                    EXPECT_EQ(trace[i].block, block);
                    EXPECT_NE(trace[i].thread, loopThread);
                    seen.insert(trace[i].channel);
                    threads.insert(trace[i].thread);
                    if (threadOf.count(trace[i].channel))
                    {
                        EXPECT_EQ(threadOf[trace[i].channel], trace[i].thread);
                    }
                    threadOf[trace[i].channel] = trace[i].thread;
                }
                EXPECT_EQ(seen.size(), size_t(channels));
                EXPECT_EQ(threads.size(), size_t(channels));
                ASSERT_EQ(trace[i].kind, 'W');
                EXPECT_EQ(trace[i++].thread, loopThread);
            }
            ASSERT_EQ(trace[i].kind, 'E');
            EXPECT_EQ(trace[i++].thread, loopThread);
        }
        ASSERT_EQ(trace[i].kind, 'N');
        EXPECT_EQ(trace.size(), i + 1);
    }
    EXPECT_TRUE(WaitForThreadCount(BaseThreadCount()));
}

// The channel threads serve job after job: every call carries its own job, a change in the
// channel count or a failed job gives fresh threads, and none is left after the run.
TEST(JobLoop, ChannelThreadsCarryOverJobsOfChangingWidth)
{
    {
        FakeJobs jobs;
        jobs.jobs = 6;
        jobs.channelsOfJob = {2, 2, 3, 1, 1, 1};
        jobs.failJob = 3;
        jobs.failChannel = 0;
        jobs.failBlock = 0;
        EXPECT_EQ(RunToEnd(jobs), "B0 R0 P0:0 P0:1 W0 E0 B1 R1 P1:0 P1:1 W1 E1 B2 R2 P2:0 P2:1 P2:2 W2 E2 "
                                  "B3 R3 P3:0 E3 B4 R4 P4:0 W4 E4 B5 R5 P5:0 W5 E5 N");
    }
    EXPECT_TRUE(WaitForThreadCount(BaseThreadCount()));
}

// A stop during the second of three jobs: the block in progress is written, that job is
// ended, the third never begins, and Stop returns only after the end has been reported.
TEST(JobLoop, StopInTheSecondOfThreeJobs)
{
    FakeJobs jobs;
    jobs.jobs = 3;
    jobs.channels = 2;
    jobs.blocks = 2;
    jobs.endlessJob = 1;
    ASSERT_EQ(jobs.Start(), 0);
    ASSERT_TRUE(jobs.WaitWritten(1, 2));
    EXPECT_EQ(jobs.Stop(), 0);
    std::vector<FakeJobs::Event> trace = jobs.Trace();
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace[trace.size() - 1].kind, 'N');
    EXPECT_EQ(trace[trace.size() - 2].kind, 'E');
    EXPECT_EQ(trace[trace.size() - 2].job, 1);
    EXPECT_EQ(trace[trace.size() - 3].kind, 'W');
    int notified = 0;
    for (const FakeJobs::Event& e : trace)
    {
        EXPECT_FALSE(e.kind == 'B' && e.job == 2);
        notified += e.kind == 'N';
    }
    EXPECT_EQ(notified, 1);
}

// A pause asked for while a block is being processed lets that block finish and be written;
// the next block waits for the resume.
TEST(JobLoop, PauseWaitsAtTheNextBlockBoundary)
{
    FakeJobs jobs;
    jobs.channels = 1;
    jobs.blocks = -1;
    jobs.Hold();
    ASSERT_EQ(jobs.Start(), 0);
    ASSERT_TRUE(jobs.WaitHeld());
    ASSERT_EQ(jobs.Pause(), 0);
    jobs.Open();
    ASSERT_TRUE(jobs.WaitWritten(0, 0));
    wxMilliSleep(50);
    std::string paused = jobs.Summary();
    EXPECT_EQ(paused, "B0 R0 P0:0 W0");
    ASSERT_EQ(jobs.Resume(), 0);
    EXPECT_TRUE(jobs.WaitWritten(0, 3));
    EXPECT_EQ(jobs.Stop(), 0);
    std::string all = jobs.Summary();
    EXPECT_EQ(all.substr(all.size() - 7), "W0 E0 N");
}
