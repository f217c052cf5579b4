// Jobs that cannot run or fail midway: each is reported as an error, posts no job-done
// event, leaves no target longer than what was written, and the run still ends once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>

#include "FileSizeLimit.h"
#include "FolderEntries.h"
#include "P2PTestSupport.h"
#include "SrcSignals.h"

using namespace p2ptest;

namespace
{

TEST(P2PFailure, JobsThatCannotBeginFailWithAnError)
{
    TempFolder dir;
    ASSERT_TRUE(WritePcmFile(dir / "a.wav", kFloatWav, 48000, {Tone(3000)}));
    ASSERT_TRUE(WritePcmFile(dir / "b.wav", kFloatWav, 48000, {Tone(3000)}));
    // A coefficient folder whose architecture names no stage for 48 kHz to 44.1 kHz.
    const std::string empty = dir / "coeff";
    ASSERT_EQ(mkdir(empty.c_str(), 0777), 0);
    std::ofstream(empty + "/korvane.arch") << "<in:48000>\n<out:44100>\n0\n";
    // One whose only stage has a damaged tap: it would still filter, with a click.
    const std::string damaged = dir / "damaged";
    ASSERT_EQ(mkdir(damaged.c_str(), 0777), 0);
    std::ofstream(damaged + "/korvane.arch") << "<in:48000>\n<out:44100>\n1\ndown.coef\n";
    srctest::WriteCoefficients(damaged + "/down.coef", 147, 160, std::vector<double>(295, 1.0 / 295));
    {
        std::fstream f(damaged + "/down.coef", std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(16 + 8 * 100 + 7);
        f.put('\x7f');
    }

    struct Case
    {
        const char* name;
        int blockSize;
        std::string coeffDir;
        bool badPostfix;
        std::string error;
        std::string file; // the line that names the data file at fault
    };
    const Case cases[] = {
        {"block size 0", 0, KORVANE_COEFF_DIR, false, "Block size 0 is outside 256 to 65536 frames.", ""},
        {"negative block size", -4096, KORVANE_COEFF_DIR, false, "Block size -4096 is outside 256 to 65536 frames.",
         ""},
        {"huge block size", 1 << 30, KORVANE_COEFF_DIR, false, "Block size 1073741824 is outside 256 to 65536 frames.",
         ""},
        {"no coefficient files", 4096, dir / "nowhere", false, "Allocation of sample rate converter failed with 1.",
         "Architecture file \"" + dir / "nowhere/korvane.arch\" is missing."},
        {"a damaged coefficient file", 4096, damaged, false, "Allocation of sample rate converter failed with 18.",
         "Coefficient file \"" + damaged + "/down.coef\" is damaged: checksum mismatch."},
        {"converter without stages", 4096, empty, false, "Allocation of sample rate converter failed with 11.", ""},
        {"path that cannot be converted", 4096, KORVANE_COEFF_DIR, true, "can not be converted", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SrcConfigurationP2P config;
        ASSERT_TRUE(Configure(config, {dir / "a.wav", dir / "b.wav"}, dir / "out", SRC_BATCH_NORMAL, kFloatWav, 44100));
        if (c.badPostfix)
            config.SetPostfix(wxString("-p2p") + wxUniChar(0xD800));
        const RunResult run = RunP2P(config, c.blockSize, c.coeffDir);
        EXPECT_EQ(run.jobsDone, 0);
        EXPECT_EQ(run.allDone, 1);
        // Both jobs tried, each failing on its own.
        EXPECT_EQ(Count(run.err, c.error), 2u) << run.err;
        // Each error line is followed by the one naming the file.
        for (size_t at = run.err.find(c.error); !c.file.empty() && at != std::string::npos;
             at = run.err.find(c.error, at + 1))
        {
            const size_t next = run.err.find('\n', at) + 1;
            EXPECT_EQ(run.err.find(c.file, next), run.err.find("} ", next) + 2) << run.err;
        }
        EXPECT_FALSE(wxFileExists(config.GetTargetPath(0)));
        EXPECT_EQ(Count(run.out, "---- Summary for job 2: ----"), 1u);
    }
}

// A run whose files may not grow beyond 256 kB.
RunResult RunOnFullDisk(SrcConfigurationP2P& config)
{
    FileSizeLimit full(256 * 1024);
    EXPECT_TRUE(full.Ok());
    return RunP2P(config, 4096);
}

// A disk that fills up: the write fails, the job fails with one error and no job-done event,
// and its target is not kept (an earlier file of the name stays as it was); the next job runs
// and is complete. With a converter the writes run one block behind the conversion: the next
// blocks are neither written nor waited for forever, and the next job's last block is written
// after the loop.
TEST(P2PFailure, AFailedWriteFailsItsJobOnly)
{
    struct Case
    {
        const char* what;
        int inRate;
        bool earlierFile;
        long minFrames, maxFrames; // of the next job's target
    } cases[] = {
        {"same rate", 44100, true, 2000, 2000},
        // Every input frame and the converter's tail, far less than one block of 4096.
        {"behind the converter", 48000, false, 2000 * 44100 / 48000 + 1, 4095},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        ASSERT_TRUE(WritePcmFile(dir / "big.wav", kFloatWav, c.inRate, {Tone(400000)}));
        ASSERT_TRUE(WritePcmFile(dir / "small.wav", kFloatWav, c.inRate, {Tone(2000)}));
        SrcConfigurationP2P config;
        ASSERT_TRUE(
            Configure(config, {dir / "big.wav", dir / "small.wav"}, dir / "out", SRC_BATCH_NORMAL, kFloatWav, 44100));
        if (c.earlierFile)
        {
            ASSERT_TRUE(PutFileBytes(TargetOf(config, 0), "the earlier take"));
        }

        const RunResult run = RunOnFullDisk(config);

        EXPECT_EQ(run.jobsDone, 1);
        EXPECT_EQ(run.allDone, 1);
        EXPECT_EQ(Count(run.err, "Writing the targets of job 1 failed."), 1u) << run.err;
        EXPECT_EQ(Count(run.err, "Writing the targets of job 2 failed."), 0u) << run.err;
        if (c.earlierFile)
        {
            EXPECT_TRUE(FileBytes(TargetOf(config, 0)) == "the earlier take");
        }
        else
        {
            EXPECT_FALSE(std::filesystem::exists(TargetOf(config, 0)));
        }
        EXPECT_EQ(FolderEntries(dir / "out").size(), c.earlierFile ? 2u : 1u);
        EXPECT_GE(FramesOf(TargetOf(config, 1)), c.minFrames);
        EXPECT_LE(FramesOf(TargetOf(config, 1)), c.maxFrames);
    }
}

// An input that is no longer the file the check saw would convert other audio than the summary
// describes: its job fails naming it and keeps nothing, and the jobs around it convert.
TEST(P2PFailure, AnInputChangedSinceTheCheckFailsItsJob)
{
    struct Case
    {
        const char* what;
        void (*change)(const std::string& path);
    } cases[] = {
        {"cut short", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 200), 0); }},
        {"written again, as long, a moment later",
         [](const std::string& path)
         {
             ASSERT_TRUE(WritePcmFile(path, kFloatWav, 44100, {std::vector<double>(3000, 0.5)}));
             struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
             clock_gettime(CLOCK_REALTIME, &times[1]);
             times[1].tv_sec += 5;
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         }},
        {"replaced by another file",
         [](const std::string& path)
         {
             ASSERT_TRUE(WritePcmFile(path + ".new", kFloatWav, 44100, {Tone(3000)}));
             ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::vector<std::string> inputs = {dir / "a.wav", dir / "b.wav", dir / "c.wav"};
        for (const std::string& in : inputs)
            ASSERT_TRUE(WritePcmFile(in, kFloatWav, 44100, {Tone(3000)}));
        SrcConfigurationP2P config;
        ASSERT_TRUE(
            Configure(config, {inputs[0], inputs[1], inputs[2]}, dir / "out", SRC_BATCH_NORMAL, kFloatWav, 48000));
        c.change(inputs[1]);

        const RunResult run = RunP2P(config, 4096);

        EXPECT_EQ(run.jobsDone, 2);
        EXPECT_EQ(Count(run.err, "The input file \"" + inputs[1] + "\" changed since it was checked"), 1u) << run.err;
        EXPECT_FALSE(std::filesystem::exists(TargetOf(config, 1)));
        EXPECT_GT(FramesOf(TargetOf(config, 0)), 3000);
        EXPECT_GT(FramesOf(TargetOf(config, 2)), 3000);
    }
}

} // namespace
