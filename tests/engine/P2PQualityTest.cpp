// Whole PCM-to-PCM conversions measured on the files they write: passband level by tone
// fits, aliases and images by windowed spectra of what the fits leave, THD+N of 997 Hz at
// -1 dBFS, and the noise floor of every dither at 16 and 24 bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "P2PTestSupport.h"
#include "QDspQuantizer.h"
#include "SrcSignals.h"

using namespace p2ptest;
using namespace srctest;

namespace
{

const size_t kSkip = 4096;   // output samples past the filters' start-up
const size_t kWindow = 8192; // analysed output samples

struct RatePair
{
    int in;
    int out;
};

class P2PQuality : public testing::TestWithParam<RatePair>
{
};

// One three-channel file per rate pair: passband tones, stopband (falling rate) or
// transition-band (rising rate) tones, and 997 Hz at -1 dBFS; written as 64-bit float
// WAV with the default gain of -0.2 dB, so the level check also sees the gain.
TEST_P(P2PQuality, OutputFileMeetsTheConverterFigures)
{
    const int64_t fi = GetParam().in;
    const int64_t fo = GetParam().out;
    TempFolder dir;
    const size_t frames = static_cast<size_t>(0.45 * static_cast<double>(fi));

    const std::vector<int64_t> passTones = {20, 100, 1000, 5000, 10000, 15000, 19000, 20000};
    std::vector<int64_t> stopTones;
    std::vector<int64_t> fitted;
    if (fo > fi)
    {
        stopTones = {20615, 21435, 22049}; // between 20 kHz and the input's Nyquist frequency
        fitted = stopTones;
    }
    else
        stopTones = {23000, 30000, 38000, 46000}; // aliases at 21.1, 14.1, 6.1 and 1.9 kHz
    const double amp = 0.09;
    const double level = std::pow(10.0, -1.0 / 20.0);
    const std::string input = dir / "tones.wav";
    ASSERT_TRUE(WritePcmFile(
        input, SF_FORMAT_WAV | SF_FORMAT_DOUBLE, static_cast<int>(fi),
        {Tones(passTones, amp, fi, frames), Tones(stopTones, amp, fi, frames), Tones({997}, level, fi, frames)}));

    SrcConfigurationP2P config;
    ASSERT_TRUE(Configure(config, {input}, dir / "out", SRC_BATCH_NORMAL, SF_FORMAT_WAV | SF_FORMAT_DOUBLE,
                          static_cast<int>(fo)));
    const double gain = config.GetGain();
    const RunResult run = RunP2P(config);
    ASSERT_EQ(run.jobsDone, 1) << run.err;

    const Audio y = ReadAudio(TargetOf(config, 0));
    ASSERT_EQ(y.info.channels, 3);
    ASSERT_EQ(y.info.samplerate, fo);
    // More than two channels: WAVE_FORMAT_EXTENSIBLE.
    ASSERT_EQ(y.info.format, SF_FORMAT_WAVEX | SF_FORMAT_DOUBLE);
    ASSERT_GE(y.Frames(), kSkip + kWindow);

    std::vector<double> residual;
    double passDev = 0.0;
    for (double g : FitTones(y.channels[0], kSkip, kWindow, passTones, fo, residual))
        passDev = std::max(passDev, std::fabs(Db(g / (amp * gain))));
    const double passJunk = Db(PeakAmplitude(residual, fo, 0, fo / 2.0) / amp);

    if (fitted.empty())
        residual.assign(y.channels[1].begin() + kSkip, y.channels[1].begin() + kSkip + kWindow);
    else
        FitTones(y.channels[1], kSkip, kWindow, fitted, fo, residual);
    const double stopJunk = Db(PeakAmplitude(residual, fo, 0, fo / 2.0) / amp);

    const double tone = FitTones(y.channels[2], kSkip, kWindow, {997}, fo, residual)[0];
    const double thdn =
        10.0 * std::log10(std::max(BandPower(residual, fo, 20.0, 20000.0), 1e-60) / (tone * tone / 2.0));

    std::printf("[p2p] %lld -> %lld Hz: passband %.6f dB, junk %.1f dB, %s %.1f dB, THD+N %.1f dB\n", (long long)fi,
                (long long)fo, passDev, passJunk, fo > fi ? "images" : "aliases", stopJunk, thdn);
    EXPECT_LE(passDev, 0.001);
    EXPECT_NEAR(Db(tone / (level * gain)), 0.0, 0.001);
    EXPECT_LE(passJunk, -180.0);
    EXPECT_LE(stopJunk, -180.0);
    EXPECT_LE(thdn, -180.0);
}

INSTANTIATE_TEST_SUITE_P(RatePairs, P2PQuality,
                         testing::Values(RatePair{96000, 44100}, RatePair{44100, 48000}, RatePair{44100, 96000}),
                         [](const testing::TestParamInfo<RatePair>& tested)
                         { return std::to_string(tested.param.in) + "_to_" + std::to_string(tested.param.out); });

// The noise the requantiser leaves, in LSB^2, measured on decoded 16- and 24-bit files of
// a 48 kHz tone converted to 44.1 kHz: TPDF adds dither to the rounding (1/4 LSB^2 in all,
// white), truncation 1/12 LSB^2 (rounding down) up to 1/12 LSB^2 plus the odd harmonics of
// a half-LSB square wave that follows the sign (toward zero), the shaped kinds move noise out
// of the low band.
TEST(P2PDither, EveryDitherDecodesWithItsNoiseFloor)
{
    TempFolder dir;
    const int64_t fi = 48000, fo = 44100;
    const double amp = 0.25;
    const std::string input = dir / "tone.wav";
    ASSERT_TRUE(WritePcmFile(input, SF_FORMAT_WAV | SF_FORMAT_DOUBLE, static_cast<int>(fi),
                             {Tones({997}, amp, fi, static_cast<size_t>(0.6 * fi))}));
    const size_t window = 16384;

    double tpdfLow[2] = {0.0, 0.0};
    for (int bits : {16, 24})
    {
        for (int quantizer = 0; quantizer <= 4; ++quantizer)
        {
            SCOPED_TRACE(testing::Message() << bits << " bits, quantizer " << quantizer);
            const std::string out = dir / ("out" + std::to_string(bits) + "_" + std::to_string(quantizer));
            SrcConfigurationP2P config;
            const int subtype = bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24;
            ASSERT_TRUE(Configure(config, {input}, out, SRC_BATCH_NORMAL, SF_FORMAT_WAV | subtype, static_cast<int>(fo),
                                  quantizer));
            config.SetGain(1.0);
            const RunResult run = RunP2P(config);
            ASSERT_EQ(run.jobsDone, 1) << run.err;
            const Audio y = ReadAudio(TargetOf(config, 0));
            ASSERT_EQ(y.info.format, SF_FORMAT_WAV | subtype);
            ASSERT_GE(y.Frames(), kSkip + window);

            std::vector<double> residual;
            const double fit = FitTones(y.channels[0], kSkip, window, {997}, fo, residual)[0];
            EXPECT_NEAR(Db(fit / amp), 0.0, 0.001);
            const double lsb = std::ldexp(1.0, 1 - bits);
            double mean = 0.0;
            for (double r : residual)
                mean += r;
            mean /= static_cast<double>(residual.size());
            double variance = 0.0;
            for (double& r : residual)
            {
                r = (r - mean) / lsb;
                variance += r * r;
            }
            variance /= static_cast<double>(residual.size());
            // Density below 4 kHz relative to white noise of 1/4 LSB^2.
            const double low = BandPower(residual, fo, 20.0, 4000.0) / (0.25 * 3980.0 / (fo / 2.0));
            const int b = bits == 16 ? 0 : 1;
            std::printf("[p2p dither] %d bits, %s: noise %.2f dB re 1 LSB^2, below 4 kHz %.2f dB re white 1/4 LSB^2\n",
                        bits, QDspQuantizerName(static_cast<unsigned>(quantizer)), 10.0 * std::log10(variance),
                        10.0 * std::log10(low));
            switch (quantizer)
            {
            case QDSP_QUANTIZER_TPDF:
                EXPECT_NEAR(10.0 * std::log10(variance / 0.25), 0.0, 0.5);
                EXPECT_NEAR(10.0 * std::log10(low), 0.0, 1.0);
                tpdfLow[b] = low;
                break;
            case QDSP_QUANTIZER_TRUNCATE:
            {
                const double towardZero = 1.0 / 12.0 + 0.25 - 2.0 / (M_PI * M_PI);
                EXPECT_GT(10.0 * std::log10(variance * 12.0), -0.5);
                EXPECT_LT(10.0 * std::log10(variance / towardZero), 0.5);
            }
            break;
            default:
                // Shaped: quieter than TPDF where the ear is keen, more noise in all.
                EXPECT_LT(10.0 * std::log10(low / tpdfLow[b]), -3.0);
                EXPECT_GT(variance, 0.25);
                break;
            }
        }
    }
}

} // namespace
