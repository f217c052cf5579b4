#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

#include "P2DTestSupport.h"
#include "SrcConfigurationP2D.h"
#include "SrcConversionP2D.h"

using namespace dsdtest;

// PCM-to-DSD quality, measured on the bits of the written file: a stereo input (997 Hz
// at -6 dBFS left, 1499 Hz at -10 dBFS right) at 44.1 and 48 kHz goes through the whole
// conversion, and a windowed DFT of each decoded channel gives the tone's level and the
// noise and distortion from 20 Hz to 20 kHz.
namespace
{
struct Row
{
    int dsdRate;
    int type;
    double gain;
};
void PrintTo(const Row& row, std::ostream* os)
{
    *os << "type " << row.type << " at " << row.dsdRate << " Hz, gain " << row.gain;
}

// 0.37 s of DSD from 0.1 s on, in a 0.5 s input: converter and loop have settled.
const double kInputSeconds = 0.5, kSkipSeconds = 0.1;
size_t AnalysisLength(int dsdRate)
{
    return dsdRate == 2822400 ? (size_t(1) << 20) : (size_t(1) << 21);
}

class P2DQuality : public testing::TestWithParam<Row>
{
};
} // namespace

TEST_P(P2DQuality, LevelFollowsTheGainChainAndInBandNoiseMeetsTheModulator)
{
    const Row row = GetParam();
    TempFolder dir;
    const double left = std::pow(10.0, -6.0 / 20.0), right = std::pow(10.0, -10.0 / 20.0);
    std::vector<std::string> inputs;
    for (int rate : {44100, 48000})
    {
        const size_t frames = static_cast<size_t>(kInputSeconds * rate);
        inputs.push_back(dir / ("sine" + std::to_string(rate) + ".wav"));
        ASSERT_TRUE(WriteWav(inputs.back(), rate, 2,
                             Interleave({Sine(frames, left, 997.0, rate), Sine(frames, right, 1499.0, rate)})));
    }
    SrcConfigurationP2D config;
    ASSERT_TRUE(AddInputs(config, inputs, dir / "out", SRC_BATCH_NORMAL));
    config.SetTargetRate(row.dsdRate);
    config.SetModulatorType(row.type);
    config.SetGain(row.gain);
    config.SetStabilizer(true);
    ASSERT_EQ(config.Check(false), 0);

    const RunResult run = RunConversion<SrcConversionP2D>(config, 4096);
    ASSERT_EQ(run.jobsDone, 2) << run.out;
    EXPECT_EQ(Count(run.out, "Modulator resets"), 0u) << run.out;

    // The loop's signal gain is half the configured gain, as a float.
    const double signalGain = static_cast<float>(0.5 * row.gain);
    // Noise relative to a full-scale input at gain 1, the modulator's own reference.
    const double fullScalePower = 0.5 * 0.5 * 0.5;
    for (int job = 0; job < 2; ++job)
    {
        const DffContents dff = ReadDff(TargetOf(config, job));
        ASSERT_TRUE(dff.ok);
        ASSERT_EQ(dff.channels, 2);
        EXPECT_EQ(dff.rate, static_cast<uint32_t>(row.dsdRate));
        const size_t first = static_cast<size_t>(kSkipSeconds * row.dsdRate), count = AnalysisLength(row.dsdRate);
        ASSERT_GE(dff.ByteFrames() * 8, first + count);
        const Analysis l = Analyse(DecodeBits(dff.frames, 2, 0, first, count), 997.0, row.dsdRate);
        const Analysis r = Analyse(DecodeBits(dff.frames, 2, 1, first, count), 1499.0, row.dsdRate);
        const double levelError = Db(l.amplitude / (left * signalGain));
        const double rightError = Db(r.amplitude / (right * signalGain));
        const double noise = PowerDb(l.bandPower / fullScalePower);
        std::printf("%s Hz -> %d Hz, type %d, gain %.2f: level %+.5f dB (right %+.5f dB), N+D 20 Hz-20 kHz %.1f dB "
                    "re full scale\n",
                    job == 0 ? "44100" : "48000", row.dsdRate, row.type, row.gain, levelError, rightError, noise);
        EXPECT_NEAR(levelError, 0.0, 0.01);
        EXPECT_NEAR(rightError, 0.0, 0.01);
        EXPECT_LE(noise, -120.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, P2DQuality,
                         testing::Values(Row{2822400, 1, 1.0}, Row{5644800, 1, 1.0}, Row{2822400, 2, 1.0},
                                         Row{5644800, 0, 0.7}),
                         [](const testing::TestParamInfo<Row>& tested)
                         {
                             return std::string(tested.param.dsdRate == 2822400 ? "DSD64" : "DSD128") + "Type" +
                                    std::to_string(tested.param.type) + (tested.param.gain == 1.0 ? "" : "Gain");
                         });
