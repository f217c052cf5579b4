// The progress display's figures as a function of the conversion's counters.
#include <gtest/gtest.h>

#include "SrcProgressDisplay.h"

// Each row feeds one set of counters to SrcProgressDisplay::Of and compares the whole set of
// texts.
TEST(ProgressDisplay, FiguresOfOneTick)
{
    struct Case
    {
        SrcProgressInput in;
        const char *job, *percent;
        int gauge;
        const char *elapsed, *remaining, *speed, *processed, *left;
    };
    // 4 of 10 blocks of 32896 frames are 131584 / 44100 = 2.984 s of 7.459 s of audio. Done in 2.5
    // s, that is a speed of 1.19, and the 6 blocks left need 2.5 x 6 / 4 = 3.75 s.
    SrcProgressInput example;
    example.framesPerBlock = 32896;
    example.blocksDone = 4;
    example.blocksTotal = 10;
    example.sampleRate = 44100;
    example.elapsedMs = 2500;
    SrcProgressInput batch = example;
    batch.superBatch = true;
    batch.superBatchEntries = 3;
    // jobIndex counts from 0, so 1 reads as job 2.
    batch.jobIndex = 1;
    batch.jobCount = 2;
    // A 30-hour job at 44.1 kHz: blocks x frames overflows 32 bits.
    SrcProgressInput longJob;
    longJob.framesPerBlock = 65536;
    // 72680 x 65536 is 4763156480 frames, above 2^32. Half of them last 54004 s, which reads
    // 15:00:04.
    longJob.blocksTotal = 72680;
    longJob.blocksDone = 36340;
    longJob.sampleRate = 44100;
    longJob.elapsedMs = 3600000;
    SrcProgressInput over = example; // more blocks read than the total announced
    // The figures expected are those of 10 blocks, not 12: 7.459 s processed, a speed of 7.459 /
    // 2.5 = 2.98 and nothing left.
    over.blocksDone = 12;
    SrcProgressInput noRate = example;
    // Percent and gauge need only the block counts, so they stay when the rate is 0.
    noRate.sampleRate = 0;
    SrcProgressInput noTime = example;
    noTime.elapsedMs = 0;
    const Case cases[] = {
        {SrcProgressInput(), "Processing job 1 of 0.", "0.00%", 0, "00:00:00", "00:00:00", "0.00", "00:00:00",
         "00:00:00"},
        {example, "Processing job 1 of 0.", "40.00%", 400, "00:00:02", "00:00:03", "1.19", "00:00:02", "00:00:04"},
        {batch, "Processing job 2 of 2, 3 conversions left.", "40.00%", 400, "00:00:02", "00:00:03", "1.19", "00:00:02",
         "00:00:04"},
        {longJob, "Processing job 1 of 0.", "50.00%", 500, "01:00:00", "01:00:00", "15.00", "15:00:04", "15:00:04"},
        {over, "Processing job 1 of 0.", "100.00%", 1000, "00:00:02", "00:00:00", "2.98", "00:00:07", "00:00:00"},
        {noRate, "Processing job 1 of 0.", "40.00%", 400, "00:00:02", "00:00:00", "0.00", "00:00:00", "00:00:00"},
        {noTime, "Processing job 1 of 0.", "40.00%", 400, "00:00:00", "00:00:00", "0.00", "00:00:02", "00:00:04"},
    };
    for (const Case& c : cases)
    {
        const SrcProgressDisplay d = SrcProgressDisplay::Of(c.in);
        SCOPED_TRACE(c.job + std::string(" ") + c.percent);
        EXPECT_EQ(d.jobText, c.job);
        EXPECT_EQ(d.percentText, c.percent);
        EXPECT_EQ(d.gauge, c.gauge);
        EXPECT_EQ(d.elapsed, c.elapsed);
        EXPECT_EQ(d.remaining, c.remaining);
        EXPECT_EQ(d.speedText, c.speed);
        EXPECT_EQ(d.processed, c.processed);
        EXPECT_EQ(d.unprocessed, c.left);
    }
    // The clock texts drop fractions, so 3.75 s reads 00:00:03; the exact seconds are checked
    // here.
    const SrcProgressDisplay d = SrcProgressDisplay::Of(example);
    EXPECT_NEAR(d.audioSeconds, 7.459, 0.001);
    EXPECT_NEAR(d.doneSeconds, 2.984, 0.001);
    EXPECT_NEAR(d.remainingSeconds, 3.75, 1e-9);
}
