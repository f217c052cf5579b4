// Jobs of a DSD-to-PCM batch side by side: the same targets as one job after another (mono
// and stereo inputs, two DSD rates, dithered on fixed seeds), each job's lines together and
// its end in job order, a failed job that fails alone, a stop that keeps only whole targets
// of finished jobs, and one job after another where jobs would share a target.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "FolderEntries.h"
#include "P2DTestSupport.h"
#include "QDspQuantizer.h"
#include "SideBySideTestSupport.h"
#include "SrcConfigurationD2P.h"
#include "SrcConversionD2P.h"

using namespace dsdtest;
using namespace sidetest;

namespace
{

// A first-order delta-sigma loop over a tone per channel: byte frames, the earliest bit in bit 7.
std::vector<unsigned char> DsdTones(const std::vector<double>& frequencies, double rate, size_t byteFrames)
{
    const size_t channels = frequencies.size();
    std::vector<unsigned char> frames(byteFrames * channels, 0);
    for (size_t c = 0; c < channels; ++c)
    {
        double sum = 0.0, out = -1.0;
        for (size_t k = 0; k < byteFrames * 8; ++k)
        {
            sum += 0.5 * std::sin(2.0 * M_PI * frequencies[c] * static_cast<double>(k) / rate) - out;
            out = sum >= 0.0 ? 1.0 : -1.0;
            if (out > 0.0)
                frames[(k / 8) * channels + c] |= static_cast<unsigned char>(0x80 >> (k % 8));
        }
    }
    return frames;
}

// A subclass that shows how many jobs its run put side by side.
class WidthShown : public SrcConversionD2P
{
public:
    using SrcConversionD2P::SrcConversionD2P;
    static int shown;

protected:
    int SideBySideWidth() override
    {
        shown = SrcConversionD2P::SideBySideWidth();
        return shown;
    }
};
int WidthShown::shown = 0;

// A checked configuration of one job per input.
bool Configure(SrcConfigurationD2P& config, const std::vector<std::string>& inputs, const std::string& destination,
               int format, int rate, int quantizer)
{
    if (!AddInputs(config, inputs, destination, SRC_BATCH_NORMAL))
        return false;
    config.EditTargetFormat().format = format;
    config.EditTargetFormat().samplerate = rate;
    config.SetGain(1.0);
    config.SetQuantizer(quantizer);
    return config.Check(false) == 0;
}

const int kPcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16, kPcm24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;

// Inputs inNN.dff of `seconds` each, mono and stereo in turn, DSD64 and DSD128 in turn
// every second pair; with startTimes a start time on every third, for a bext record.
std::vector<std::string> MakeInputs(const TempFolder& dir, int count, double seconds = 0.05, bool startTimes = false)
{
    std::vector<std::string> inputs;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t rate = i % 4 < 2 ? 2822400 : 5644800;
        const int channels = i % 2 ? 2 : 1;
        std::vector<double> tones = {500.0 + 300.0 * i};
        if (channels == 2)
            tones.push_back(7000.0 - 200.0 * i);
        DffExtras extras;
        if (startTimes && i % 3 == 0)
            extras.startSample = 2822400ull * (i + 1);
        inputs.push_back(dir / ("in" + std::to_string(i + 10) + ".dff"));
        if (!WriteDff(inputs.back(), rate, channels, DsdTones(tones, rate, static_cast<size_t>(rate * seconds / 8)),
                      extras))
            return {};
    }
    return inputs;
}

// The bytes of a WAV file with the clock of its bext record blanked: the time of day in the
// originator reference, and the origination date and time.
std::string WithoutClock(const std::string& path)
{
    std::string bytes = FileBytes(path);
    const size_t bext = bytes.find("bext");
    if (bext != std::string::npos && bext < 64 && bytes.size() > bext + 8 + 338)
    {
        bytes.replace(bext + 8 + 305, 6, 6, '-');
        bytes.replace(bext + 8 + 320, 18, 18, '-');
    }
    return bytes;
}

} // namespace

// On fixed seeds, jobs side by side draw them in the order jobs one after another do.
TEST(D2PSideBySide, JobsSideBySideWriteWhatJobsOneAfterAnotherWrite)
{
    TempFolder dir;
    const int jobs = 10;
    const std::vector<std::string> inputs = MakeInputs(dir, jobs, 0.05, true);
    ASSERT_EQ(inputs.size(), static_cast<size_t>(jobs));
    SrcConfigurationD2P one, side;
    ASSERT_TRUE(Configure(one, inputs, dir / "one", kPcm16, 88200, QDSP_QUANTIZER_TPDF));
    ASSERT_TRUE(Configure(side, inputs, dir / "side", kPcm16, 88200, QDSP_QUANTIZER_TPDF));

    SideRun sequential, parallel;
    {
        // Both runs start at the same place of the fixed cycle of seeds.
        SeedCycle seeds;
        WidthShown::shown = 0;
        sequential = RunSide<WidthShown>(one, 1, 0, 4096);
        EXPECT_EQ(WidthShown::shown, 1);
        seeds.BackToStart();
        parallel = RunSide<WidthShown>(side, 4, 0, 4096);
        EXPECT_EQ(WidthShown::shown, 4);
    }
    EXPECT_EQ(sequential.jobs, JobsUpTo(jobs)) << sequential.err << sequential.out;
    EXPECT_EQ(parallel.jobs, JobsUpTo(jobs)) << parallel.err << parallel.out;
    for (int job = 0; job < jobs; ++job)
    {
        const std::string target = WithoutClock(TargetOf(side, job));
        EXPECT_GT(target.size(), 1000u) << job;
        EXPECT_TRUE(target == WithoutClock(TargetOf(one, job))) << job;
    }
    ExpectLinesInJobOrder(parallel.out, jobs);
    EXPECT_EQ(Count(parallel.out, "BWF meta data transfered for job "), 4u);
    EXPECT_EQ(Count(parallel.out, "SRC filter has a latency of "), static_cast<size_t>(jobs));
}

// A job whose input changed by the time it runs fails alone, with its error among its own
// lines; the jobs around it keep their targets.
TEST(D2PSideBySide, AFailedJobFailsAlone)
{
    TempFolder dir;
    const int jobs = 6, failing = 3;
    const std::vector<std::string> inputs = MakeInputs(dir, jobs);
    ASSERT_EQ(inputs.size(), static_cast<size_t>(jobs));
    SrcConfigurationD2P config;
    ASSERT_TRUE(Configure(config, inputs, dir / "out", kPcm24, 44100, QDSP_QUANTIZER_TRUNCATE));
    // Not a DSDIFF file any more.
    std::ofstream(inputs[failing], std::ios::binary | std::ios::trunc) << "not a DSDIFF file";

    const SideRun run = RunSide<SrcConversionD2P>(config, 4, 0, 4096);
    std::vector<int> done = JobsUpTo(jobs);
    done.erase(done.begin() + failing);
    EXPECT_EQ(run.jobs, done) << run.out;
    EXPECT_EQ(Count(run.err, "The input file \"" + inputs[failing] + "\" changed since it was checked"), 1u) << run.err;
    std::vector<std::string> kept;
    for (int job : done)
    {
        const std::string target = TargetOf(config, job);
        kept.push_back(target.substr(target.rfind('/') + 1));
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(FolderEntries(dir / "out"), kept);
}

// A stop ends the running jobs, keeps no part of a target and starts no further job; what
// finished keeps its targets, each the same as an unstopped run's, and its job-done event.
TEST(D2PSideBySide, AStopKeepsOnlyTheTargetsOfFinishedJobsWhole)
{
    TempFolder dir;
    const int jobs = 12;
    const std::vector<std::string> inputs = MakeInputs(dir, jobs, 0.4);
    ASSERT_EQ(inputs.size(), static_cast<size_t>(jobs));
    // 24 bits, truncated: no dither, so any two runs write the same bytes.
    SrcConfigurationD2P whole, stopped;
    ASSERT_TRUE(Configure(whole, inputs, dir / "whole", kPcm24, 88200, QDSP_QUANTIZER_TRUNCATE));
    ASSERT_TRUE(Configure(stopped, inputs, dir / "stopped", kPcm24, 88200, QDSP_QUANTIZER_TRUNCATE));
    const SideRun reference = RunSide<SrcConversionD2P>(whole, 4, 0, 4096);
    ASSERT_EQ(reference.jobs, JobsUpTo(jobs)) << reference.out;
    const SideRun run = RunSide<SrcConversionD2P>(stopped, 4, 1, 4096);

    ExpectOnlyWholeTargetsOfFinishedJobs(run, stopped, dir / "stopped", whole, jobs);
}

// Two inputs of one name from two folders make one target: their jobs run one after another,
// as do the jobs of a run that asks for one at a time (the window's).
TEST(D2PSideBySide, JobsThatShareATargetRunOneAfterAnother)
{
    TempFolder dir;
    const std::vector<std::string> takes = {dir.MakeDir("a") + "/take.dff", dir.MakeDir("b") + "/take.dff"};
    for (const std::string& take : takes)
        ASSERT_TRUE(WriteDff(take, 2822400, 2, DsdTones({1000.0, 2000.0}, 2822400, 4000)));
    SrcConfigurationD2P shared;
    // The later job writes over the earlier one's target, so it must begin after that one ended.
    ASSERT_TRUE(Configure(shared, takes, dir / "out", kPcm24, 44100, QDSP_QUANTIZER_TRUNCATE));
    WidthShown::shown = 0;
    const SideRun run = RunSide<WidthShown>(shared, 4, 0, 4096);
    EXPECT_EQ(WidthShown::shown, 1) << run.out;
    EXPECT_EQ(run.jobs, JobsUpTo(2)) << run.out;
    EXPECT_EQ(FolderEntries(dir / "out"), std::vector<std::string>{"take-d2p.wav"});

    const std::vector<std::string> inputs = MakeInputs(dir, 3);
    ASSERT_EQ(inputs.size(), 3u);
    SrcConfigurationD2P apart;
    ASSERT_TRUE(Configure(apart, inputs, dir / "apart", kPcm24, 44100, QDSP_QUANTIZER_TRUNCATE));
    WidthShown::shown = 0;
    RunSide<WidthShown>(apart, 1, 0, 4096);
    EXPECT_EQ(WidthShown::shown, 1);
    // No more slots than jobs.
    RunSide<WidthShown>(apart, 8, 0, 4096);
    EXPECT_EQ(WidthShown::shown, 3);
}

// Jobs of many channels run fewer at once: a converter per channel takes its memory.
TEST(D2PSideBySide, JobsOfManyChannelsRunFewerAtOnce)
{
    TempFolder dir;
    std::vector<std::string> inputs;
    for (int i = 0; i < 2; ++i)
    {
        inputs.push_back(dir / ("wide" + std::to_string(i) + ".dff"));
        ASSERT_TRUE(WriteDff(inputs.back(), 2822400, 17, 2000));
    }
    SrcConfigurationD2P wide;
    ASSERT_TRUE(Configure(wide, inputs, dir / "out", kPcm24, 44100, QDSP_QUANTIZER_TRUNCATE));
    WidthShown::shown = 0;
    const SideRun run = RunSide<WidthShown>(wide, 0, 0, 4096);
    EXPECT_EQ(WidthShown::shown, 1);
    EXPECT_EQ(run.jobs, JobsUpTo(2)) << run.out << run.err;
}
