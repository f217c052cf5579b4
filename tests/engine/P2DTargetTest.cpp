#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <regex>

#include "FolderEntries.h"
#include "P2DTestSupport.h"
#include "QDspBwfInfo.h"
#include "SrcConfigurationP2D.h"
#include "SrcConversionP2D.h"

using namespace dsdtest;

// What a PCM-to-DSD target holds besides its bits: the start time from the input's bext
// record, the comment, the exact length; and what is left of it after an abort or a
// failed write.
namespace
{
const int kRate = 44100, kDsdRate = 2822400, kBlock = 4096;

bool WriteInput(const std::string& path, size_t frames, int64_t timeReference)
{
    return WriteWav(path, kRate, 1, Sine(frames, 0.25, 997.0, kRate), timeReference);
}

uint64_t DsdLength(uint64_t frames, const ConverterFigures& f)
{
    const uint64_t padded = frames + 2 * static_cast<uint64_t>(std::ceil(f.latency / f.ratio));
    return static_cast<uint64_t>(std::floor(static_cast<double>(padded) * f.ratio + 2.0 * f.latency));
}
} // namespace

TEST(P2DTarget, StartTimeFromBextCommentAndLength)
{
    TempFolder dir;
    const ConverterFigures f = Figures(kRate, kDsdRate, kBlock);
    ASSERT_GT(f.latency, 64.0);
    // 1 h 2 min 3.5 s; no record; a reference that the latency shift takes below zero.
    const int64_t late = (3600 + 120 + 3) * int64_t(kRate) + kRate / 2;
    struct Input
    {
        const char* name;
        size_t frames;
        int64_t timeReference;
        uint64_t expectedStart;
    };
    const Input inputs[] = {
        {"a.wav", 3000, late, static_cast<uint64_t>(late) * 64 - static_cast<uint64_t>(f.latency)},
        {"b.wav", 4410, -1, 0},
        {"c.wav", 5000, 1, 0},
    };
    std::vector<std::string> paths;
    for (const Input& in : inputs)
    {
        paths.push_back(dir / in.name);
        ASSERT_TRUE(WriteInput(paths.back(), in.frames, in.timeReference));
    }
    SrcConfigurationP2D config;
    ASSERT_TRUE(AddInputs(config, paths, dir / "out", SRC_BATCH_NORMAL));
    ASSERT_EQ(config.Check(false), 0);
    const RunResult run = RunConversion<SrcConversionP2D>(config, kBlock);
    ASSERT_EQ(run.jobsDone, 3) << run.out;
    // Only the inputs with a record log the target's start time; only c is clipped.
    EXPECT_EQ(Count(run.out, "} Target "), 2u) << run.out;
    EXPECT_EQ(Count(run.out, "BWF time reference clipped to zero when shifting negative."), 1u);

    const std::regex comment(
        R"(Quelmar Labs Korvane 01\.61-27 \([A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}, [0-9]{2}:[0-9]{2}:[0-9]{2}\))");
    for (int job = 0; job < 3; ++job)
    {
        SCOPED_TRACE(inputs[job].name);
        const DffContents dff = ReadDff(TargetOf(config, job));
        ASSERT_TRUE(dff.ok);
        EXPECT_EQ(dff.startSample, inputs[job].expectedStart);
        ASSERT_EQ(dff.comments.size(), 1u);
        EXPECT_TRUE(std::regex_match(dff.comments[0].GetText(), comment)) << dff.comments[0].GetText();
        EXPECT_EQ(dff.comments[0].GetType(), 0);
        EXPECT_EQ(dff.ByteFrames(), DsdLength(inputs[job].frames, f) / 8);
    }
}

// An abort ends the job after the current block and keeps no target: the blocks written
// would pass for the whole take. An earlier file of the name, and its history, stay as they were.
TEST(P2DTarget, AbortedJobLeavesTheEarlierFileAndNoTarget)
{
    TempFolder dir;
    ASSERT_TRUE(WriteInput(dir / "long.wav", 20 * kRate, -1));
    SrcConfigurationP2D config;
    ASSERT_TRUE(AddInputs(config, {dir / "long.wav"}, dir / "out", SRC_BATCH_NORMAL));
    const std::string target = TargetOf(config, 0);
    ASSERT_TRUE(PutFileBytes(target, "the earlier take"));
    const RunResult run =
        RunConversion<SrcConversionP2D>(config, 256, nullptr, [](SrcConversionP2D& c) { c.RequestStop(); });
    EXPECT_EQ(run.allDone, 1);
    EXPECT_EQ(run.jobsDone, 0);
    EXPECT_TRUE(FileBytes(target) == "the earlier take");
    EXPECT_EQ(FolderEntries(dir / "out").size(), 1u);
    EXPECT_EQ(Count(run.out, "Job 1 was stopped; its targets were not kept."), 1u) << run.out;
}

// A target that cannot take the data fails its job (logged, no job done); the next job
// of the run still converts.
TEST(P2DTarget, FailedDsdWriteFailsTheJob)
{
    TempFolder dir;
    ASSERT_TRUE(WriteInput(dir / "a.wav", kRate, -1));
    ASSERT_TRUE(WriteInput(dir / "b.wav", kRate / 100, -1));
    SrcConfigurationP2D config;
    ASSERT_TRUE(AddInputs(config, {dir / "a.wav", dir / "b.wav"}, dir / "out", SRC_BATCH_NORMAL));
    ASSERT_EQ(config.Check(false), 0);

    // Files of this process may not grow past 256 kB: a's four blocks of 94 kB fail, b's one does not.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 256 * 1024;
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const RunResult run = RunConversion<SrcConversionP2D>(config, 256);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(run.jobsDone, 1) << run.out;
    EXPECT_EQ(Count(run.out, "Writing the DSD data of job 1 failed"), 1u) << run.out;
    EXPECT_EQ(Count(run.out, "of job 2"), 0u) << run.out;
    EXPECT_FALSE(std::filesystem::exists(TargetOf(config, 0)));
    EXPECT_EQ(FolderEntries(dir / "out").size(), 1u);
    EXPECT_TRUE(ReadDff(TargetOf(config, 1)).ok);
}
