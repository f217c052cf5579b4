// Which inputs go into which targets in every batch mode, checked on the audio the targets
// hold: bit for bit where the rate stays, by tone fits where it changes.
#include <gtest/gtest.h>

#include <cmath>

#include "P2PTestSupport.h"
#include "SrcSignals.h"

using namespace p2ptest;
using namespace srctest;

namespace
{

const int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
// Fits leave out the first 4096 frames and use the next 8192, so a target needs at least 12288.
// The 24000 input frames at 48000 Hz become about 22050 at 44100 Hz, which is enough.
const size_t kSkip = 4096;
const size_t kWindow = 8192;

// Amplitudes of the given tones in channel c of a file, fitted past the start-up.
std::vector<double> ToneLevels(const Audio& y, size_t c, const std::vector<int64_t>& tones)
{
    std::vector<double> residual;
    // A missing channel or a short file gives -1 for each tone. That also lies below the 1e-8
    // limit for foreign tones, so callers must check the expected tone's level as well.
    if (c >= y.channels.size() || y.Frames() < kSkip + kWindow)
        return std::vector<double>(tones.size(), -1.0);
    // The fit covers all the tones at once, so one call shows both a channel's own tone and what
    // leaked in from the others.
    return FitTones(y.channels[c], kSkip, kWindow, tones, y.info.samplerate, residual);
}

TEST(P2PBatch, SplitWritesOneMonoTargetPerChannelInInputOrder)
{
    TempFolder dir;
    const int64_t fi = 48000;
    const size_t n = 24000;
    // Each channel has its own frequency and amplitude, so a swapped or mixed channel shows in the
    // levels.
    ASSERT_TRUE(WritePcmFile(dir / "a.wav", kFloatWav, fi, {Tones({500}, 0.3, fi, n), Tones({700}, 0.2, fi, n)}));
    ASSERT_TRUE(WritePcmFile(dir / "b.wav", kFloatWav, fi, {Tones({900}, 0.4, fi, n)}));
    SrcConfigurationP2P config;
    ASSERT_TRUE(Configure(config, {dir / "a.wav", dir / "b.wav"}, dir / "out", SRC_BATCH_SPLIT,
                          SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 44100));
    // At unit gain the amplitudes of the inputs can be expected unchanged in the targets.
    config.SetGain(1.0);
    const RunResult run = RunP2P(config);
    // Jobs count inputs, not targets: a.wav is one job that writes two files.
    EXPECT_EQ(run.jobsDone, 2) << run.err;
    EXPECT_EQ(run.allDone, 1);

    const std::vector<int64_t> tones = {500, 700, 900};
    const double expected[3] = {0.3, 0.2, 0.4};
    // Targets are numbered across the jobs: 0 and 1 are the channels of a.wav, 2 is the only one
    // of b.wav.
    for (int file = 0; file < 3; ++file)
    {
        SCOPED_TRACE(TargetOf(config, file));
        const Audio y = ReadAudio(TargetOf(config, file));
        ASSERT_EQ(y.info.channels, 1);
        EXPECT_EQ(y.info.samplerate, 44100);
        const std::vector<double> levels = ToneLevels(y, 0, tones);
        for (int t = 0; t < 3; ++t)
        {
            // 0.001 dB allows an error of about 0.012 percent, or 0.000035 on an amplitude of 0.3.
            if (t == file)
                EXPECT_NEAR(Db(levels[t] / expected[t]), 0.0, 0.001);
            else
                EXPECT_LT(levels[t], 1e-8);
        }
    }
    // Channel numbers in the names start at 1 and start again with each input, so target 2 ends in
    // .1 too.
    EXPECT_TRUE(TargetOf(config, 0).find("a-p2p.1.wav") != std::string::npos);
    EXPECT_TRUE(TargetOf(config, 2).find("b-p2p.1.wav") != std::string::npos);
}

TEST(P2PBatch, SmartInterleaveJoinsAMultiMonoSetLeftFirst)
{
    TempFolder dir;
    const int rate = 44100;
    const std::vector<double> p = Noise(3000, 1), q = Noise(3100, 2), left = Noise(5000, 3), right = Noise(4000, 4);
    ASSERT_TRUE(WritePcmFile(dir / "p.wav", kFloatWav, rate, {p}));
    ASSERT_TRUE(WritePcmFile(dir / "q.wav", kFloatWav, rate, {q}));
    ASSERT_TRUE(WritePcmFile(dir / "x.L.wav", kFloatWav, rate, {left}));
    ASSERT_TRUE(WritePcmFile(dir / "x.R.wav", kFloatWav, rate, {right}));
    SrcConfigurationP2P config;
    // x.L brings its partner x.R.
    ASSERT_TRUE(Configure(config, {dir / "p.wav", dir / "q.wav", dir / "x.L.wav"}, dir / "out",
                          SRC_BATCH_SMART_INTERLEAVE, kFloatWav, rate, 0, true));
    // One job each for p and q and one for the pair; x.R gets none of its own.
    ASSERT_EQ(config.GetJobCount(), 3u);
    config.SetGain(1.0);
    const RunResult run = RunP2P(config);
    EXPECT_EQ(run.jobsDone, 3) << run.err;

    const size_t g0 = run.out.find("Preparing \"group 0\" file #0.");
    const size_t g1 = run.out.find("Preparing \"group 0\" file #1.");
    const size_t smart = run.out.find("Preparing smart group #0.");
    // These must come before the order checks: npos is the largest size_t, so a missing last line
    // would pass as a late one.
    ASSERT_NE(g0, std::string::npos);
    ASSERT_NE(g1, std::string::npos);
    ASSERT_NE(smart, std::string::npos);
    EXPECT_LT(g0, g1);
    EXPECT_LT(g1, smart);

    // The rate stays and the gain is 1, so the samples must match exactly; comparing whole vectors
    // also checks the channel count and the length.
    EXPECT_EQ(ReadAudio(TargetOf(config, 0)).channels, std::vector<std::vector<double>>({p}));
    EXPECT_EQ(ReadAudio(TargetOf(config, 1)).channels, std::vector<std::vector<double>>({q}));
    const std::string joined = TargetOf(config, 2);
    EXPECT_TRUE(joined.find("/x-p2p.wav") != std::string::npos) << joined;
    // The shorter channel goes on as silence to the length of the longer one.
    std::vector<double> rightPadded = right;
    // The right channel grows from 4000 to 5000 frames, the last 1000 of them zero.
    rightPadded.resize(left.size(), 0.0);
    const Audio y = ReadAudio(joined);
    EXPECT_EQ(y.channels, std::vector<std::vector<double>>({left, rightPadded}));
}

TEST(P2PBatch, InterleaveAllJoinsEveryInputAndRefusesMixedRates)
{
    TempFolder dir;
    const int64_t fi = 48000;
    const size_t n = 24000;
    ASSERT_TRUE(WritePcmFile(dir / "a.wav", kFloatWav, fi, {Tones({500}, 0.3, fi, n), Tones({700}, 0.2, fi, n)}));
    ASSERT_TRUE(WritePcmFile(dir / "b.wav", kFloatWav, fi, {Tones({900}, 0.4, fi, n)}));
    // This rate equals the target's but not that of a.wav: the inputs have to agree with one
    // another.
    ASSERT_TRUE(WritePcmFile(dir / "c.wav", kFloatWav, 44100, {Tones({900}, 0.4, 44100, n)}));

    SrcConfigurationP2P mixed;
    EXPECT_FALSE(Configure(mixed, {dir / "a.wav", dir / "c.wav"}, dir / "out", SRC_BATCH_INTERLEAVE_ALL,
                           SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 44100));
    // Configure only tells that it failed; the code from Check pins the cause to the rates.
    EXPECT_EQ(mixed.Check(false), SRC_CONFIG_RATE_MISMATCH);

    SrcConfigurationP2P config;
    ASSERT_TRUE(Configure(config, {dir / "a.wav", dir / "b.wav"}, dir / "out", SRC_BATCH_INTERLEAVE_ALL,
                          SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 44100));
    config.SetGain(1.0);
    const RunResult run = RunP2P(config);
    EXPECT_EQ(run.jobsDone, 1) << run.err;
    const Audio y = ReadAudio(TargetOf(config, 0));
    ASSERT_EQ(y.info.channels, 3);
    const std::vector<int64_t> tones = {500, 700, 900};
    const double expected[3] = {0.3, 0.2, 0.4};
    // Target channels follow the input order, both of a.wav and then b.wav, so channel c must hold
    // tone c alone.
    for (size_t c = 0; c < 3; ++c)
    {
        const std::vector<double> levels = ToneLevels(y, c, tones);
        for (size_t t = 0; t < 3; ++t)
        {
            if (t == c)
                EXPECT_NEAR(Db(levels[t] / expected[t]), 0.0, 0.001) << "channel " << c;
            else
                EXPECT_LT(levels[t], 1e-8) << "channel " << c;
        }
    }
}

} // namespace
