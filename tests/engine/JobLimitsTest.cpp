#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "P2DTestSupport.h"
#include "P2PTestSupport.h"
#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcConversionD2P.h"
#include "SrcConversionP2D.h"
#include "SrcConversionP2P.h"
#include "SrcJobFiles.h"
#include "SrcJobLimits.h"
#include "TempFolder.h"

// A header can ask for more channels than a job can be given: a few bytes declaring a
// thousand channels would otherwise commit gigabytes of converters and a thread per
// channel before a frame is read. Such a job is refused first, with a line that names its
// file and the count; the rest of the run goes on.
TEST(JobLimits, JobsWithTooManyChannelsAreRefusedBeforeAnythingIsBuilt)
{
    TempFolder dir;
    auto pcm = [&](const std::string& name, int channels)
    {
        const std::string path = dir / name;
        EXPECT_TRUE(WritePcmFile(
            path, p2ptest::kFloatWav, 48000,
            std::vector<std::vector<double>>(static_cast<size_t>(channels), std::vector<double>(10, 0.25))));
        return path;
    };
    auto dsd = [&](const std::string& name, int channels)
    {
        const std::string path = dir / name;
        EXPECT_TRUE(dsdtest::WriteDff(path, 2822400, channels,
                                      std::vector<unsigned char>(static_cast<size_t>(channels) * 16, 0x69)));
        return path;
    };
    const std::string mono = pcm("mono.wav", 1);
    const std::string mono2 = pcm("mono2.wav", 1);
    const std::string wide = pcm("wide.wav", 1024);
    const std::string half = pcm("half.wav", 40);
    const std::string half2 = pcm("half2.wav", 40);
    const std::string dsdMono = dsd("mono.dff", 1);
    const std::string dsdWide = dsd("wide.dff", 100);

    auto p2p = [&](const std::vector<std::string>& inputs, int batch, const std::string& out)
    {
        SrcConfigurationP2P config;
        EXPECT_TRUE(p2ptest::Configure(config, inputs, out, batch, p2ptest::kFloatWav, 96000));
        const p2ptest::RunResult run = p2ptest::RunP2P(config, 4096);
        return std::make_pair(run.jobsDone, run.out + run.err);
    };
    auto p2d = [&](const std::vector<std::string>& inputs, int batch, const std::string& out)
    {
        SrcConfigurationP2D config;
        EXPECT_TRUE(dsdtest::AddInputs(config, inputs, out, batch));
        EXPECT_EQ(config.Check(false), 0);
        const dsdtest::RunResult run = dsdtest::RunConversion<SrcConversionP2D>(config, 4096);
        return std::make_pair(run.jobsDone, run.out);
    };
    auto d2p = [&](const std::vector<std::string>& inputs, int batch, const std::string& out)
    {
        SrcConfigurationD2P config;
        EXPECT_TRUE(dsdtest::AddInputs(config, inputs, out, batch));
        config.m_targetFormat.format = p2ptest::kFloatWav;
        config.m_targetFormat.samplerate = 88200;
        EXPECT_EQ(config.Check(false), 0);
        const dsdtest::RunResult run = dsdtest::RunConversion<SrcConversionD2P>(config, 4096);
        return std::make_pair(run.jobsDone, run.out);
    };

    using Run = std::function<std::pair<int, std::string>(const std::vector<std::string>&, int, const std::string&)>;
    struct Case
    {
        const char* name;
        Run run;
        std::vector<std::string> inputs;
        int batch;
        int jobsDone;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"P2P, a 1024-channel header between mono files",
         p2p,
         {mono, wide, mono2},
         SRC_BATCH_NORMAL,
         2,
         "The job of \"" + wide + "\" has 1024 channels, more than the 256 this conversion takes."},
        {"P2D, a 1024-channel header",
         p2d,
         {wide, mono},
         SRC_BATCH_NORMAL,
         1,
         "The job of \"" + wide + "\" has 1024 channels, more than the 64 this conversion takes - aborting job."},
        {"P2D, two files that fit alone but not together",
         p2d,
         {half, half2},
         SRC_BATCH_INTERLEAVE_ALL,
         0,
         "The job of \"" + half + "\" has 80 channels, more than the 64 this conversion takes - aborting job."},
        {"P2D, split: every target has one channel, the job still has all",
         p2d,
         {wide},
         SRC_BATCH_SPLIT,
         0,
         "has 1024 channels, more than the 64"},
        {"D2P, a 100-channel header",
         d2p,
         {dsdWide, dsdMono},
         SRC_BATCH_NORMAL,
         1,
         "The job of \"" + dsdWide + "\" has 100 channels, more than the 64 this conversion takes."},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string out = dir / ("out" + std::to_string(n++));
        const std::pair<int, std::string> run = c.run(c.inputs, c.batch, out);
        EXPECT_EQ(run.first, c.jobsDone) << run.second;
        EXPECT_EQ(p2ptest::Count(run.second, c.line), 1u) << run.second;
        // The refused job made no converter (each logs its latency) and no thread.
        EXPECT_EQ(p2ptest::Count(run.second, "SRC filter has a latency"), static_cast<size_t>(c.jobsDone))
            << run.second;
        EXPECT_EQ(p2ptest::Count(run.second, "Starting the thread"), 0u);
        size_t targets = 0;
        if (std::filesystem::exists(out))
            for (const auto& entry : std::filesystem::directory_iterator(out))
                targets += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(targets, static_cast<size_t>(c.jobsDone));
    }
}

// The most channels each conversion takes, at the bound and one past it.
TEST(JobLimits, TheBoundIsInclusive)
{
    const struct
    {
        int kind, most;
    } kinds[] = {{SRC_JOB_PCM_TO_PCM, 256}, {SRC_JOB_PCM_TO_DSD, 64}, {SRC_JOB_DSD_TO_PCM, 64}};
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(SrcMaxJobChannels(k.kind), k.most);
        SrcJobFiles files;
        files.inputs = {"in.wav"};
        files.channels = k.most;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_TRUE(SrcCheckJobLimits(k.kind, files, "."));
        files.channels = k.most + 1;
        EXPECT_FALSE(SrcCheckJobLimits(k.kind, files, "."));
        const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(p2ptest::Count(log, "The job of \"in.wav\" has " + std::to_string(k.most + 1) + " channels"), 1u)
            << log;
    }
}
