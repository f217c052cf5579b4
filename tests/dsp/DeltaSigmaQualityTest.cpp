#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <vector>

#include "QDspInterpolDs.h"
#include "ToneAnalysis.h"

// Quality of the 1-bit stream, measured on generated signals: the bits are
// decoded to +1 / -1, windowed (Kaiser, beta 20: sidelobes far below the
// noise floors measured here) and analysed by DFT.
namespace
{
#if defined(__SANITIZE_ADDRESS__)
const bool kShort = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool kShort = true;
#else
const bool kShort = false;
#endif
#else
const bool kShort = false;
#endif

using tones::Sine;

class Probe : public QDspInterpolDs
{
public:
    using QDspInterpolDs::m_order;
    using QDspInterpolDs::m_state;
};

struct Row
{
    int type;
    int rate;
};
void PrintTo(const Row& row, std::ostream* os)
{
    *os << "type " << row.type << " at " << row.rate << " Hz";
}

// About 0.74 s of DSD per row (0.19 s in sanitizer builds).
size_t AnalysisLength(int rate)
{
    size_t n = rate == 2822400 ? (size_t(1) << 21) : (size_t(1) << 22);
    return kShort ? n / 4 : n;
}

struct Analysis
{
    double amplitude; // of the tone, in units of the 1-bit full scale
    double bandPower; // 20 Hz to 20 kHz without the tone, mean square
};

// Decodes count bits starting at bit first and measures a tone of the given frequency.
Analysis Analyse(const std::vector<char>& bytes, size_t first, size_t count, double frequency, int rate)
{
    const unsigned char* frames = reinterpret_cast<const unsigned char*>(bytes.data());
    const tones::KaiserTone t = tones::MeasureKaiserTone(
        count, [&](size_t i) { return tones::DsdBit(frames, 1, 0, first + i); }, frequency, rate);
    return Analysis{t.amplitude, t.bandPower};
}

const char* RateName(int rate)
{
    return rate == 2822400 ? "DSD64" : "DSD128";
}

class DeltaSigmaQuality : public testing::TestWithParam<Row>
{
};
} // namespace

// A 997 Hz sine at -6 dBFS comes out at the loop's signal gain (the half
// gain), with in-band noise and distortion at or below -120 dB relative to a
// full-scale input (0 dBFS at gain 1, that is 50% modulation).
TEST_P(DeltaSigmaQuality, SineLevelAndInBandNoise)
{
    const Row row = GetParam();
    const double amplitude = std::pow(10.0, -6.0 / 20.0), gain = 1.0;
    const size_t settle = 65536, count = AnalysisLength(row.rate);
    const std::vector<double> in = Sine(settle + count, amplitude, 997.0, row.rate);
    const double fullScalePower = 0.5 * (0.5 * gain) * (0.5 * gain);
    for (bool dither : {false, true})
    {
        QDspInterpolDs ds;
        ASSERT_EQ(ds.Init(row.type, row.rate, true, true, dither, false, gain, 24), 0);
        std::vector<char> bytes(in.size() / 8);
        ds.Process(bytes.data(), in.data(), static_cast<uint32_t>(in.size()), 1);
        Analysis a = Analyse(bytes, settle, count, 997.0, row.rate);
        const double expected = static_cast<float>(gain * 0.5) * amplitude;
        const double levelError = 20.0 * std::log10(a.amplitude / expected);
        const double noise = 10.0 * std::log10(a.bandPower / fullScalePower);
        std::printf("type %d %s dither %-3s: level %+.5f dB from the signal gain, N+D 20 Hz-20 kHz %.1f dB re 0 dBFS "
                    "input (%.1f dB re 1-bit full scale), resets %d\n",
                    row.type, RateName(row.rate), dither ? "on" : "off", levelError, noise,
                    10.0 * std::log10(a.bandPower / 0.5), ds.m_resets);
        EXPECT_NEAR(levelError, 0.0, 0.01);
        EXPECT_LE(noise, -120.0);
        EXPECT_EQ(ds.m_resets, 0);
    }
}

// Full scale at gain 1 stays within the loop's range; at gain 2 a full-scale
// square wave drives the stream to 100% modulation, the stabiliser fires,
// the state stays bounded, and the loop recovers once the input drops.
TEST_P(DeltaSigmaQuality, OverloadStaysBoundedAndRecovers)
{
    const Row row = GetParam();
    const int rate = row.rate;
    const uint32_t block = 4096;
    auto square = [&](size_t count)
    {
        std::vector<double> x = Sine(count, 1.0, 997.0, rate);
        for (double& v : x)
            v = v >= 0.0 ? 1.0 : -1.0;
        return x;
    };
    // Runs the input block by block, tracking the largest state magnitude; false once it is not finite.
    auto run = [&](Probe& ds, const std::vector<double>& in, std::vector<char>& bytes, double& largest)
    {
        bytes.assign(in.size() / 8, 0);
        bool finite = true;
        for (size_t at = 0; at + block <= in.size(); at += block)
        {
            ds.Process(bytes.data() + at / 8, in.data() + at, block, 1);
            for (int k = 0; k < ds.m_order; ++k)
            {
                finite = finite && std::isfinite(ds.m_state[k]);
                largest = std::max(largest, std::fabs(ds.m_state[k]));
            }
        }
        return finite;
    };
    const size_t burst = rate / 20 / block * block;
    std::vector<char> bytes;

    {
        Probe ds;
        ASSERT_EQ(ds.Init(row.type, rate, true, true, false, false, 1.0, 24), 0);
        double largest = 0.0;
        std::vector<double> in = Sine(burst, 1.0, 997.0, rate), sq = square(burst);
        in.insert(in.end(), sq.begin(), sq.end());
        EXPECT_TRUE(run(ds, in, bytes, largest));
        std::printf("type %d %s gain 1: 0 dBFS sine and square, resets %d, largest state %.3g\n", row.type,
                    RateName(rate), ds.m_resets, largest);
        EXPECT_EQ(ds.m_resets, 0);
    }

    Probe ds;
    ASSERT_EQ(ds.Init(row.type, rate, true, true, true, false, 2.0, 24), 0);
    double largest = 0.0;
    EXPECT_TRUE(run(ds, square(burst), bytes, largest));
    const int overloadResets = ds.m_resets;
    ds.ClearBlockReport();
    EXPECT_GT(overloadResets, 0);

    // Back to a -12 dBFS sine (25% modulation at gain 2).
    const size_t settle = 16 * block, count = AnalysisLength(rate) / 4;
    const std::vector<double> sine = Sine(settle + count, 0.25, 997.0, rate);
    std::vector<char> head(settle / 8);
    EXPECT_TRUE(run(ds, std::vector<double>(sine.begin(), sine.begin() + settle), head, largest));
    const int settleResets = ds.m_resets;
    ds.ClearBlockReport();
    std::vector<char> tail;
    EXPECT_TRUE(run(ds, std::vector<double>(sine.begin() + settle, sine.end()), tail, largest));
    Analysis a = Analyse(tail, 0, count, 997.0, rate);
    // Gain 2: the half gain is 1, and a full-scale input is the 1-bit full scale.
    const double levelError = 20.0 * std::log10(a.amplitude / 0.25);
    std::printf("type %d %s gain 2: 0 dBFS square resets %d, then -12 dBFS sine: %d resets while settling, %d after, "
                "level %+.5f dB, N+D %.1f dB re 0 dBFS input, largest state %.3g\n",
                row.type, RateName(rate), overloadResets, settleResets, ds.m_resets, levelError,
                10.0 * std::log10(a.bandPower / 0.5), largest);
    EXPECT_EQ(ds.m_resets, 0);
    EXPECT_NEAR(levelError, 0.0, 0.01);
    // Without the stabiliser this overload drives the state to infinity.
    EXPECT_LT(largest, 10.0);
}

INSTANTIATE_TEST_SUITE_P(Rows, DeltaSigmaQuality,
                         testing::Values(Row{0, 2822400}, Row{0, 5644800}, Row{1, 2822400}, Row{1, 5644800},
                                         Row{2, 2822400}, Row{2, 5644800}),
                         [](const testing::TestParamInfo<Row>& tested) {
                             return std::string("Type") + std::to_string(tested.param.type) +
                                    RateName(tested.param.rate);
                         });
