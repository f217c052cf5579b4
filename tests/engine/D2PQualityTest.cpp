#include <gtest/gtest.h>

#include <cstdio>

#include "P2DTestSupport.h"
#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConversionD2P.h"
#include "SrcConversionP2D.h"

using namespace dsdtest;

// DSD-to-PCM quality on the files of a PCM-to-DSD conversion (997 Hz at -6 dBFS, from
// 44.1 and 48 kHz): decoded to float PCM at 44.1 and 88.2 kHz, the tone keeps the level of
// the bits and the noise and distortion from 20 Hz to 20 kHz match an ideal brick-wall
// decoding of the same bits into the same float target: a windowed DFT of the bits
// themselves, summed over the band, plus what rounding to 32-bit floats adds there. The
// loops' in-band noise lies near -160 dB, where the floats' own rounding counts.
namespace
{
const double kInputSeconds = 0.5, kSkipSeconds = 0.1;

class D2PQuality : public testing::TestWithParam<int>
{
};
} // namespace

TEST_P(D2PQuality, MatchesAnIdealDecodingOfTheSameBits)
{
    const int dsdRate = GetParam();
    TempFolder dir;
    std::vector<std::string> inputs;
    for (int rate : {44100, 48000})
    {
        inputs.push_back(dir / ("sine" + std::to_string(rate) + ".wav"));
        ASSERT_TRUE(
            WriteWav(inputs.back(), rate, 1,
                     Sine(static_cast<size_t>(kInputSeconds * rate), std::pow(10.0, -6.0 / 20.0), 997.0, rate)));
    }
    SrcConfigurationP2D p2d;
    ASSERT_TRUE(AddInputs(p2d, inputs, dir / "dsd", SRC_BATCH_NORMAL));
    p2d.SetTargetRate(dsdRate);
    p2d.SetModulatorType(2);
    ASSERT_EQ(p2d.Check(false), 0);
    RunResult run = RunConversion<SrcConversionP2D>(p2d, 4096);
    ASSERT_EQ(run.jobsDone, 2) << run.out;
    const std::vector<std::string> dsdFiles = {TargetOf(p2d, 0), TargetOf(p2d, 1)};

    for (int pcmRate : {44100, 88200})
    {
        SrcConfigurationD2P d2p;
        ASSERT_TRUE(AddInputs(d2p, dsdFiles, dir / ("pcm" + std::to_string(pcmRate)), SRC_BATCH_NORMAL));
        d2p.EditTargetFormat().format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        d2p.EditTargetFormat().samplerate = pcmRate;
        d2p.SetGain(1.0);
        ASSERT_EQ(d2p.Check(false), 0);
        run = RunConversion<SrcConversionD2P>(d2p, 4096);
        ASSERT_EQ(run.jobsDone, 2) << run.out;

        const size_t decimation = static_cast<size_t>(dsdRate / pcmRate);
        const size_t pcmCount = pcmRate == 44100 ? (size_t(1) << 14) : (size_t(1) << 15);
        for (int job = 0; job < 2; ++job)
        {
            const DffContents dff = ReadDff(dsdFiles[job]);
            ASSERT_TRUE(dff.ok);
            const size_t first = static_cast<size_t>(kSkipSeconds * dsdRate);
            const Analysis ideal = Analyse(DecodeBits(dff.frames, 1, 0, first, pcmCount * decimation), 997.0, dsdRate);

            SF_INFO info;
            std::vector<double> pcm;
            ASSERT_TRUE(ReadPcm(TargetOf(d2p, job), info, pcm));
            ASSERT_EQ(info.samplerate, pcmRate);
            const size_t pcmFirst = static_cast<size_t>(kSkipSeconds * pcmRate);
            ASSERT_GE(pcm.size(), pcmFirst + pcmCount);
            const Analysis got = Analyse(Column(pcm, 1, 0, pcmFirst, pcmCount), 997.0, pcmRate);

            const double levelError = Db(got.amplitude / ideal.amplitude);
            const double noiseError = PowerDb(got.bandPower / (ideal.bandPower + got.roundingPower));
            std::printf("%s Hz via %d Hz to %d Hz: level %+.5f dB, N+D %.2f dB re the ideal decoding to float (%.1f "
                        "dB re 1-bit full scale; bits alone %.1f dB, float rounding %.1f dB)\n",
                        job == 0 ? "44100" : "48000", dsdRate, pcmRate, levelError, noiseError,
                        PowerDb(got.bandPower / 0.5), PowerDb(ideal.bandPower / 0.5), PowerDb(got.roundingPower / 0.5));
            EXPECT_NEAR(levelError, 0.0, 0.01);
            EXPECT_NEAR(noiseError, 0.0, 0.5);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, D2PQuality, testing::Values(2822400, 5644800),
                         [](const testing::TestParamInfo<int>& tested)
                         { return std::string(tested.param == 2822400 ? "DSD64" : "DSD128"); });
