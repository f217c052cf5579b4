// How long targets are: exactly the input without a rate change, the latency-compensated
// length with one (the same for every block size that writes that far, and in every
// container), what was written after an abort, and the exact arithmetic behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "FolderEntries.h"
#include "P2PTestSupport.h"
#include "QDspRateIndex.h"
#include "QDspSrc.h"
#include "SrcJobTiming.h"
#include "SrcSignals.h"

using namespace p2ptest;
using srctest::Noise;

namespace
{

const int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

// What the conversion should produce for a job of `frames` input frames: the converter's
// blocks, the padded input and the length formula.
struct Expected
{
    uint64_t padded = 0;
    uint64_t formula = 0;
    uint64_t written = 0; // whole output blocks
    uint32_t outBlock = 0;
};

Expected ExpectedLength(uint64_t frames, int in, int out, int blockSize)
{
    Expected e;
    QDspSrc src;
    EXPECT_EQ(
        src.Init(QDspIndexFromRate(in), QDspIndexFromRate(out), KORVANE_COEFF_DIR, static_cast<uint32_t>(blockSize)),
        0);
    const double latency = src.GetLatency();
    e.padded = frames + 2 * static_cast<uint64_t>(std::ceil(latency / src.GetRatio()));
    e.formula = static_cast<uint64_t>(std::floor(static_cast<double>(e.padded) * out / in + 2.0 * latency));
    const uint64_t blocks = (e.padded + src.GetInputBlockSize() - 1) / src.GetInputBlockSize();
    e.written = std::max<uint64_t>(blocks, 1) * src.GetOutputBlockSize();
    e.outBlock = src.GetOutputBlockSize();
    return e;
}

// A Normal batch with one input at the target rate and one that is not: the first is copied
// bit for bit to exactly its length without channel threads or a latency line, the second
// is resampled on the channel threads; an empty input still gives an empty target.
TEST(P2PLength, EqualRatesCopyExactlyAndMixedBatchesResampleTheRest)
{
    TempFolder dir;
    const std::vector<double> l = Noise(10007, 1), r = Noise(10007, 2);
    ASSERT_TRUE(WritePcmFile(dir / "a.wav", kFloatWav, 44100, {l, r}));
    ASSERT_TRUE(WritePcmFile(dir / "b.wav", kFloatWav, 48000, {Noise(4800, 3)}));
    ASSERT_TRUE(WritePcmFile(dir / "c.wav", kFloatWav, 44100, {std::vector<double>()}));
    SrcConfigurationP2P config;
    ASSERT_TRUE(Configure(config, {dir / "a.wav", dir / "b.wav", dir / "c.wav"}, dir / "out", SRC_BATCH_NORMAL,
                          kFloatWav, 44100));
    config.SetGain(1.0);
    // The modes are those of jobs one after another.
    SrcConversionP2P::SetDefaultSideJobs(1);
    const RunResult run = RunP2P(config, 4096);
    EXPECT_EQ(run.jobsDone, 3) << run.err;
    EXPECT_EQ(run.lastMode, SrcMultiProcessing::NO_CHANNEL_STEP);

    EXPECT_EQ(ReadAudio(TargetOf(config, 0)).channels, std::vector<std::vector<double>>({l, r}));
    EXPECT_EQ(FramesOf(TargetOf(config, 1)), (sf_count_t)ExpectedLength(4800, 48000, 44100, 4096).formula);
    EXPECT_EQ(FramesOf(TargetOf(config, 2)), 0);
    EXPECT_EQ(Count(run.out, "SRC filter has a latency of "), 1u);
    EXPECT_EQ(Count(run.out, "additional silent input samples."), 1u);
    // No metadata in these inputs, so none of its lines.
    EXPECT_EQ(Count(run.out, "BWF"), 0u);
    EXPECT_EQ(Count(run.out, "tags"), 0u);
    EXPECT_EQ(Count(run.out, "ID3"), 0u);

    // Last job resampled: its mode is chosen afresh.
    SrcConfigurationP2P second;
    ASSERT_TRUE(Configure(second, {dir / "a.wav", dir / "b.wav"}, dir / "out2", SRC_BATCH_NORMAL, kFloatWav, 44100));
    EXPECT_EQ(RunP2P(second, 4096).lastMode, SrcMultiProcessing::PER_CHANNEL_THREADS);
    SrcConversionP2P::SetDefaultSideJobs(0);
}

TEST(P2PLength, FinalLengthDoesNotDependOnTheBlockSize)
{
    TempFolder dir;
    const uint64_t frames = 7001;
    ASSERT_TRUE(WritePcmFile(dir / "a.wav", kFloatWav, 48000, {Noise(frames, 5)}));
    int beyond = 0;
    uint64_t formula = 0;
    for (int blockSize : {256, 1000, 4096, 7001, 32896, 65536})
    {
        SCOPED_TRACE(blockSize);
        SrcConfigurationP2P config;
        ASSERT_TRUE(Configure(config, {dir / "a.wav"}, dir / ("out" + std::to_string(blockSize)), SRC_BATCH_NORMAL,
                              kFloatWav, 44100));
        const RunResult run = RunP2P(config, blockSize);
        ASSERT_EQ(run.jobsDone, 1) << run.err;
        const Expected e = ExpectedLength(frames, 48000, 44100, blockSize);
        EXPECT_EQ(FramesOf(TargetOf(config, 0)), (sf_count_t)std::min(e.formula, e.written));
        if (e.written > e.formula)
        {
            ++beyond;
            if (formula == 0)
                formula = e.formula;
            EXPECT_EQ(e.formula, formula);
        }
    }
    EXPECT_GE(beyond, 4);
}

struct Container
{
    int format;
    const char* extension;
};

// FLAC and Ogg cannot be cut after writing; they end at the asked length all the same.
TEST(P2PLength, EveryContainerEndsAtTheAskedLength)
{
    TempFolder dir;
    const uint64_t frames = 10007;
    ASSERT_TRUE(WritePcmFile(dir / "a44.wav", kFloatWav, 44100, {Noise(frames, 6), Noise(frames, 7)}));
    ASSERT_TRUE(WritePcmFile(dir / "a48.wav", kFloatWav, 48000, {Noise(frames, 8), Noise(frames, 9)}));
    const Container containers[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, "wav"},   {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, "aiff"},
        {SF_FORMAT_W64 | SF_FORMAT_FLOAT, "w64"},    {SF_FORMAT_CAF | SF_FORMAT_PCM_32, "caf"},
        {SF_FORMAT_RF64 | SF_FORMAT_DOUBLE, "rf64"}, {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "flac"},
        {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "flac"}, {SF_FORMAT_OGG | SF_FORMAT_VORBIS, "ogg"},
    };
    const uint64_t resampled = ExpectedLength(frames, 48000, 44100, 4096).formula;
    int k = 0;
    for (const Container& c : containers)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.format);
        SrcConfigurationP2P config;
        ASSERT_TRUE(Configure(config, {dir / "a44.wav", dir / "a48.wav"}, dir / ("out" + std::to_string(k++)),
                              SRC_BATCH_NORMAL, c.format, 44100));
        const RunResult run = RunP2P(config, 4096);
        ASSERT_EQ(run.jobsDone, 2) << run.err;
        EXPECT_EQ(FramesOf(TargetOf(config, 0)), (sf_count_t)frames);
        EXPECT_EQ(FramesOf(TargetOf(config, 1)), (sf_count_t)resampled);
        EXPECT_EQ(ReadAudio(TargetOf(config, 1)).info.format, c.format);
    }
}

void StopAtOnce(SrcConversionP2P& conversion)
{
    conversion.RequestStop();
}

// A stopped job keeps no target: the blocks written would pass for the whole take, so an
// earlier file of the name stays as it was and nothing else is left beside it.
TEST(P2PLength, AnAbortLeavesTheEarlierFileAndNoTarget)
{
    TempFolder dir;
    const size_t frames = 1000000;
    const std::vector<double> x = Noise(frames, 10);
    ASSERT_TRUE(WritePcmFile(dir / "a44.wav", kFloatWav, 44100, {x}));
    ASSERT_TRUE(WritePcmFile(dir / "a48.wav", kFloatWav, 48000, {x}));
    for (int rate : {44100, 48000})
    {
        SCOPED_TRACE(rate);
        SrcConfigurationP2P config;
        ASSERT_TRUE(Configure(config, {dir / (rate == 44100 ? "a44.wav" : "a48.wav")},
                              dir / ("out" + std::to_string(rate)), SRC_BATCH_NORMAL, kFloatWav, 44100));
        const std::string target = TargetOf(config, 0);
        ASSERT_TRUE(PutFileBytes(target, "the earlier take"));
        const RunResult run = RunP2P(config, 256, KORVANE_COEFF_DIR, StopAtOnce);
        EXPECT_EQ(run.allDone, 1);
        EXPECT_EQ(run.jobsDone, 0);
        EXPECT_TRUE(FileBytes(target) == "the earlier take");
        EXPECT_EQ(FolderEntries(dir / ("out" + std::to_string(rate))).size(), 1u);
        EXPECT_NE((run.out + run.err).find("Job 1 was stopped; its targets were not kept."), std::string::npos);
    }
}

// Exact results where a double (or an 80-bit long double) would round a product.
TEST(P2PLength, TimeReferenceAndLengthUseExactArithmetic)
{
    struct Case
    {
        uint64_t samples;
        int in;
        int out;
    };
    const Case cases[] = {
        {0, 48000, 44100},
        {9007199254740993ull, 48000, 44100}, // 2^53 + 1
        {18446744073709551557ull, 96000, 44100},
        {18446744073709551615ull, 384000, 44100},
        {123456789012345678ull, 44100, 44100},
    };
    for (const Case& c : cases)
    {
        // samples = a in + b, so samples out / in = a out + b out / in, with no product above 64 bits.
        const uint64_t a = c.samples / c.in, b = c.samples % c.in;
        const uint64_t expected = a * c.out + b * c.out / c.in;
        EXPECT_EQ(SrcConvertTimeReference(c.samples, c.in, c.out), expected) << c.samples;
        EXPECT_EQ(SrcTargetLength(c.samples, c.in, c.out, 0.0), expected) << c.samples;
        // 2 x 10.75 on top of the remainder's fraction.
        const double fraction = static_cast<double>(b * c.out % c.in) / c.in;
        EXPECT_EQ(SrcTargetLength(c.samples, c.in, c.out, 10.75),
                  expected + static_cast<uint64_t>(std::floor(fraction + 21.5)))
            << c.samples;
    }
    EXPECT_EQ(SrcConvertTimeReference(UINT64_MAX, 44100, 96000), UINT64_MAX);
    EXPECT_EQ(SrcTargetLength(UINT64_MAX, 44100, 96000, 100.0), UINT64_MAX);
    EXPECT_EQ(SrcConvertTimeReference(1000, 0, 44100), 0u);
    EXPECT_EQ(SrcTargetLength(1000, 44100, -1, 5.0), 0u);
}

} // namespace
