#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>

#include "FileSizeLimit.h"
#include "FolderEntries.h"
#include "P2DTestSupport.h"
#include "QDspSrcChecksum.h"
#include "SrcConfigurationD2P.h"
#include "SrcConversionD2P.h"

using namespace dsdtest;

// DSD-to-PCM jobs on DSDIFF files made here. Channels are told apart by their DC level:
// a byte with k set bits averages (2k - 8) / 8, and DSD silence (0xAA) averages 0.
namespace
{
const int kDsdRate = 2822400, kPcmRate = 44100;

std::vector<unsigned char> Pattern(const std::vector<unsigned char>& bytesPerChannel, size_t byteFrames)
{
    std::vector<unsigned char> frames;
    for (size_t i = 0; i < byteFrames; ++i)
        frames.insert(frames.end(), bytesPerChannel.begin(), bytesPerChannel.end());
    return frames;
}

void ConfigureFloat(SrcConfigurationD2P& config, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT, int rate = kPcmRate)
{
    config.EditTargetFormat().format = format;
    config.EditTargetFormat().samplerate = rate;
    config.SetGain(1.0);
}

uint64_t PcmLength(uint64_t dsdSamples, const ConverterFigures& f)
{
    return static_cast<uint64_t>(std::floor(static_cast<double>(dsdSamples) * f.ratio + 2.0 * f.latency));
}

struct Bext
{
    bool present = false;
    uint64_t timeReference = 0;
    std::string originatorReference;
    std::string history;
};

Bext ReadBext(const std::string& path)
{
    Bext b;
    SF_INFO info = SF_INFO();
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return b;
    SF_BROADCAST_INFO bext = {};
    if (sf_command(f, SFC_GET_BROADCAST_INFO, &bext, sizeof bext) == SF_TRUE)
    {
        b.present = true;
        b.timeReference = (static_cast<uint64_t>(bext.time_reference_high) << 32) | bext.time_reference_low;
        b.originatorReference.assign(bext.originator_reference, strnlen(bext.originator_reference, 32));
        b.history.assign(bext.coding_history, strnlen(bext.coding_history, bext.coding_history_size));
    }
    sf_close(f);
    return b;
}
} // namespace

TEST(D2PBatch, UnpacksTheMostSignificantBitFirst)
{
    const unsigned char bytes[] = {0x96, 0x00, 0x01, 0xFF};
    double out[16];
    SrcConversionD2P::UnpackBits(out, bytes, 2, 1);
    const double expected[16] = {1, -1, -1, 1, -1, 1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    // Every second byte: one channel of two-channel byte frames.
    SrcConversionD2P::UnpackBits(out, bytes + 1, 2, 2);
    const double odd[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], odd[i]) << i;
}

// Interleave All over a mono and a longer stereo input: three channels in list order, the
// shorter input continued with silence, the target as long as the longest input needs.
TEST(D2PBatch, MonoAndStereoInOneTargetOfTheLongestLength)
{
    TempFolder dir;
    const size_t monoFrames = 3000, stereoFrames = 5000;
    ASSERT_TRUE(WriteDff(dir / "a.dff", kDsdRate, 1, Pattern({0xEE}, monoFrames)));         // +0.5
    ASSERT_TRUE(WriteDff(dir / "b.dff", kDsdRate, 2, Pattern({0x88, 0xEA}, stereoFrames))); // -0.5, +0.25
    SrcConfigurationD2P config;
    ASSERT_TRUE(AddInputs(config, {dir / "a.dff", dir / "b.dff"}, dir / "out", SRC_BATCH_INTERLEAVE_ALL));
    ConfigureFloat(config);
    ASSERT_EQ(config.Check(false), 0);
    const RunResult run = RunConversion<SrcConversionD2P>(config, 1024);
    ASSERT_EQ(run.jobsDone, 1) << run.out;

    SF_INFO info;
    std::vector<double> pcm;
    ASSERT_TRUE(ReadPcm(TargetOf(config, 0), info, pcm));
    ASSERT_EQ(info.channels, 3);
    const ConverterFigures f = Figures(kDsdRate, kPcmRate, 1024);
    EXPECT_EQ(static_cast<uint64_t>(info.frames), PcmLength(stereoFrames * 8, f));
    // Away from the steps, after the converter's delay.
    const size_t delay = static_cast<size_t>(f.latency);
    const size_t duringBoth = delay + monoFrames * 8 / 64 / 2,
                 afterMono = delay + (monoFrames + stereoFrames) * 8 / 64 / 2;
    const double expected[2][3] = {{0.5, -0.5, 0.25}, {0.0, -0.5, 0.25}};
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(pcm[duringBoth * 3 + c], expected[0][c], 1e-3) << c;
        EXPECT_NEAR(pcm[afterMono * 3 + c], expected[1][c], 1e-3) << c;
    }
}

// The input block is whole bytes: a block size of 1001 is taken as 1008, and the samples
// do not depend on where the blocks fall.
TEST(D2PBatch, OutputDoesNotDependOnTheBlockSize)
{
    TempFolder dir;
    std::vector<unsigned char> frames(6000 * 2);
    uint32_t seed = 1;
    for (unsigned char& b : frames)
        b = static_cast<unsigned char>((seed = seed * 1664525u + 1013904223u) >> 24);
    ASSERT_TRUE(WriteDff(dir / "noise.dff", kDsdRate, 2, frames));
    std::vector<std::vector<double>> outputs;
    for (int block : {1000, 1001, 32896})
    {
        SrcConfigurationD2P config;
        ASSERT_TRUE(AddInputs(config, {dir / "noise.dff"}, dir / ("out" + std::to_string(block)), SRC_BATCH_NORMAL));
        ConfigureFloat(config, SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 88200);
        const RunResult run = RunConversion<SrcConversionD2P>(config, block);
        ASSERT_EQ(run.jobsDone, 1) << run.out;
        SF_INFO info;
        outputs.emplace_back();
        ASSERT_TRUE(ReadPcm(TargetOf(config, 0), info, outputs.back()));
    }
    ASSERT_EQ(outputs[0].size(), outputs[1].size());
    ASSERT_EQ(outputs[0].size(), outputs[2].size());
    double largest = 0.0;
    for (size_t i = 0; i < outputs[0].size(); ++i)
    {
        largest = std::max(largest, std::fabs(outputs[0][i]));
        EXPECT_NEAR(outputs[1][i], outputs[0][i], 1e-12) << i;
        EXPECT_NEAR(outputs[2][i], outputs[0][i], 1e-12) << i;
    }
    EXPECT_GT(largest, 0.01);
}

// A user's coefficient folder may hold a chain whose input block is not whole bytes; such
// a job is refused instead of shifting the bits of every later block.
TEST(D2PBatch, ConverterBlockOfPartialBytesIsRefused)
{
    TempFolder dir;
    // One stage up 5, down 294 (2822400 Hz to 48000 Hz): a block of 1008 becomes 882 x 59 = 52038 samples.
    {
        std::ofstream arch(dir / "korvane.arch");
        arch << "<in:2822400>\n<out:48000>\n1\nodd.coef\n";
        std::ofstream coef(dir / "odd.coef", std::ios::binary);
        unsigned char file[16 + 11 * 8];
        const uint32_t header[4] = {5, 294, 0, 11};
        std::memcpy(file, header, sizeof header);
        for (int k = 0; k < 11; ++k)
        {
            const double tap = 1.0 / 11.0;
            std::memcpy(file + 16 + 8 * k, &tap, sizeof tap);
        }
        QDspSrcSealCoefficients(file, 11 * 8);
        coef.write(reinterpret_cast<const char*>(file), sizeof file);
    }
    ASSERT_TRUE(WriteDff(dir / "in.dff", kDsdRate, 1, Pattern({0xAA}, 4000)));
    SrcConfigurationD2P config;
    ASSERT_TRUE(AddInputs(config, {dir / "in.dff"}, dir / "out", SRC_BATCH_NORMAL));
    ConfigureFloat(config, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000);
    const std::string coefficients = dir.Path();
    const RunResult run = RunConversion<SrcConversionD2P>(
        config, 1001, [&](SrcConversionD2P& c) { c.SetCoefficientDirectory(Wx(coefficients)); });
    EXPECT_EQ(run.jobsDone, 0);
    EXPECT_EQ(
        Count(run.out, "The sample rate converter takes 52038 DSD samples per block, not a positive multiple of 8."),
        1u)
        << run.out;
    EXPECT_FALSE(wxFileName::FileExists(config.GetTargetPath(0)));
}

// A file cut short after the check (here in the middle of a byte frame) is no longer the file
// the check saw: its job refuses it, naming the file, and writes no target; a new check refuses
// it too, since it no longer holds what its header claims.
TEST(D2PBatch, TruncatedInputIsRefused)
{
    TempFolder dir;
    const std::string path = dir / "cut.dff";
    ASSERT_TRUE(WriteDff(path, kDsdRate, 2, Pattern({0xEE, 0x88}, 8000)));
    SrcConfigurationD2P config;
    ASSERT_TRUE(AddInputs(config, {path}, dir / "out", SRC_BATCH_NORMAL));
    ConfigureFloat(config);
    const uint64_t size = std::filesystem::file_size(path);
    // Cuts the comment-less file inside its sound data, leaving 2999.5 byte frames.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size - 16000 + 5999)), 0);

    const RunResult run = RunConversion<SrcConversionD2P>(config, 1024);
    EXPECT_EQ(run.jobsDone, 0) << run.out;
    EXPECT_EQ(Count(run.out, "The input file \"" + path + "\" changed since it was checked."), 1u) << run.out;
    EXPECT_FALSE(wxFileName::FileExists(config.GetTargetPath(0)));

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(config.Check(false), SRC_CONFIG_INPUT_NOT_LOADABLE);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
}

// The start time of the first input becomes the bext time reference of WAV and RF64
// targets, moved earlier by the converter's latency; Split gives every target its own
// originator reference and a mono coding history.
TEST(D2PBatch, BextFromTheStartTime)
{
    const ConverterFigures f = Figures(kDsdRate, kPcmRate, 32896);
    const uint64_t start = uint64_t(10) * kDsdRate + 64 * 1000;
    const uint64_t expected = start / 64 - static_cast<uint64_t>(f.latency);
    struct Case
    {
        const char* what;
        int format;
        int batchMode;
        uint64_t start;
        bool bext;
        uint64_t timeReference;
        const char* mode;
    };
    const Case cases[] = {
        {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, SRC_BATCH_NORMAL, start, true, expected, "M=stereo"},
        {"rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, SRC_BATCH_NORMAL, start, true, expected, "M=stereo"},
        {"split wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, SRC_BATCH_SPLIT, start, true, expected, "M=mono"},
        {"aiff takes none", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, SRC_BATCH_NORMAL, start, false, 0, ""},
        {"no start time", SF_FORMAT_WAV | SF_FORMAT_PCM_24, SRC_BATCH_NORMAL, 0, false, 0, ""},
        {"start within the latency", SF_FORMAT_WAV | SF_FORMAT_PCM_24, SRC_BATCH_NORMAL, 64, true, 0, "M=stereo"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        DffExtras extras;
        extras.startSample = c.start;
        ASSERT_TRUE(WriteDff(dir / "in.dff", kDsdRate, 2, Pattern({0xAA, 0xAA}, 2000), extras));
        SrcConfigurationD2P config;
        ASSERT_TRUE(AddInputs(config, {dir / "in.dff"}, dir / "out", c.batchMode));
        ConfigureFloat(config, c.format);
        ASSERT_EQ(config.Check(false), 0);
        const RunResult run = RunConversion<SrcConversionD2P>(config);
        ASSERT_EQ(run.jobsDone, 1) << run.out;
        EXPECT_EQ(Count(run.out, "} Target "), c.bext ? 1u : 0u) << run.out;
        EXPECT_EQ(Count(run.out, "BWF time reference clipped to zero"), c.bext && c.timeReference == 0 ? 1u : 0u);
        std::set<std::string> references;
        const int targets = c.batchMode == SRC_BATCH_SPLIT ? 2 : 1;
        for (int t = 0; t < targets; ++t)
        {
            const Bext b = ReadBext(TargetOf(config, t));
            EXPECT_EQ(b.present, c.bext) << t;
            if (!c.bext)
                continue;
            EXPECT_EQ(b.timeReference, c.timeReference);
            // libsndfile appends a line of its own.
            EXPECT_EQ(
                b.history.rfind(std::string("A=PCM,F=44100,W=24,") + c.mode + ",T=Korvane SRC (Quelmar Labs)\r\n", 0),
                0u)
                << b.history;
            EXPECT_EQ(b.originatorReference.size(), 32u);
            references.insert(b.originatorReference);
            EXPECT_EQ(
                Count(run.out, c.batchMode == SRC_BATCH_SPLIT
                                   ? "BWF meta data transfered for job 0, split output file " + std::to_string(t) + "."
                                   : std::string("BWF meta data transfered for job 0.")),
                1u);
        }
        if (c.bext)
        {
            EXPECT_EQ(references.size(), static_cast<size_t>(targets));
        }
    }
}

// An abort keeps no target and leaves an earlier file of the name as it was; a target that
// cannot take more fails its job, leaving nothing, while the next job still converts.
TEST(D2PBatch, AbortAndFailedWrite)
{
    TempFolder dir;
    ASSERT_TRUE(WriteDff(dir / "long.dff", kDsdRate, 2, Pattern({0xEE, 0x88}, 5 * kDsdRate / 8)));
    ASSERT_TRUE(WriteDff(dir / "short.dff", kDsdRate, 2, Pattern({0xEE, 0x88}, 1000)));
    SrcConfigurationD2P config;
    ASSERT_TRUE(AddInputs(config, {dir / "long.dff", dir / "short.dff"}, dir / "out", SRC_BATCH_NORMAL));
    ConfigureFloat(config);
    ASSERT_EQ(config.Check(false), 0);
    ASSERT_TRUE(PutFileBytes(TargetOf(config, 0), "the earlier take"));

    RunResult run =
        RunConversion<SrcConversionD2P>(config, 4096, nullptr, [](SrcConversionD2P& c) { c.RequestStop(); });
    EXPECT_EQ(run.allDone, 1);
    EXPECT_EQ(run.jobsDone, 0);
    EXPECT_TRUE(FileBytes(TargetOf(config, 0)) == "the earlier take");
    EXPECT_EQ(FolderEntries(dir / "out").size(), 1u);
    const ConverterFigures f = Figures(kDsdRate, kPcmRate, 4096);

    // Files of this process may not grow past 64 kB: the long target fails, the short one not.
    {
        FileSizeLimit full(64 * 1024);
        ASSERT_TRUE(full.Ok());
        run = RunConversion<SrcConversionD2P>(config, 4096);
    }
    EXPECT_EQ(run.jobsDone, 1) << run.out;
    EXPECT_EQ(Count(run.out, "Writing the targets of job 1 failed."), 1u) << run.out;
    // Counted as the processed line counts: the failed job is the first, the one processed the second.
    EXPECT_EQ(Count(run.out, "Job 1 of 2 processed."), 0u) << run.out;
    EXPECT_EQ(Count(run.out, "Job 2 of 2 processed."), 1u) << run.out;
    EXPECT_TRUE(FileBytes(TargetOf(config, 0)) == "the earlier take");
    EXPECT_EQ(FolderEntries(dir / "out").size(), 2u);
    SF_INFO info;
    std::vector<double> pcm;
    ASSERT_TRUE(ReadPcm(TargetOf(config, 1), info, pcm));
    EXPECT_EQ(static_cast<uint64_t>(info.frames), PcmLength(8000, f));
}
