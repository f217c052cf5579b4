#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

#include "QDspQuantizer.h"
#include "ToneAnalysis.h"

namespace
{
const double kPi = 3.14159265358979323846;

// Runs one width over a block; results as stored (24 and 20 bits left-justified in the word).
std::vector<long long> Quantize(QDspQuantizer& q, int bits, const std::vector<double>& in)
{
    std::vector<long long> codes(in.size());
    unsigned n = static_cast<unsigned>(in.size());
    if (bits == 16)
    {
        std::vector<short> out(in.size());
        q.Quantize16(out.data(), in.data(), n);
        for (size_t i = 0; i < in.size(); ++i)
            codes[i] = out[i];
        return codes;
    }
    std::vector<int> out(in.size());
    if (bits == 32)
        q.Quantize32(out.data(), in.data(), n);
    else if (bits == 24)
        q.Quantize24(out.data(), in.data(), n);
    else
        q.Quantize20(out.data(), in.data(), n);
    for (size_t i = 0; i < in.size(); ++i)
        codes[i] = out[i];
    return codes;
}

// The integer code of a stored result.
double Code(long long stored, int bits)
{
    return std::ldexp(static_cast<double>(stored), bits == 16 ? 0 : bits - 32);
}

// The same, converted in place in the caller's double buffer, one sample per call.
std::vector<long long> RunInPlaceSampleBySample(QDspQuantizer& q, int bits, const std::vector<double>& in)
{
    std::vector<double> buf(in);
    for (size_t i = 0; i < in.size(); ++i)
    {
        double* p = &buf[i];
        if (bits == 16)
            q.Quantize16(reinterpret_cast<short*>(p), p, 1);
        else if (bits == 32)
            q.Quantize32(reinterpret_cast<int*>(p), p, 1);
        else if (bits == 24)
            q.Quantize24(reinterpret_cast<int*>(p), p, 1);
        else
            q.Quantize20(reinterpret_cast<int*>(p), p, 1);
    }
    std::vector<long long> codes(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (bits == 16)
        {
            short s;
            std::memcpy(&s, &buf[i], sizeof s);
            codes[i] = s;
        }
        else
        {
            int w;
            std::memcpy(&w, &buf[i], sizeof w);
            codes[i] = w;
        }
    }
    return codes;
}

using tones::Fft;

// Averaged Hann-windowed power spectrum of err (in LSB), scaled so that white noise of
// variance s shows s in every bin. Bins 0 .. segment/2 - 1.
std::vector<double> NoiseSpectrum(const std::vector<double>& err, size_t segment)
{
    std::vector<double> psd(segment / 2, 0.0), window(segment);
    double wsum = 0.0;
    for (size_t i = 0; i < segment; ++i)
    {
        window[i] = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(segment));
        wsum += window[i] * window[i];
    }
    size_t segments = err.size() / segment;
    std::vector<std::complex<double>> buf(segment);
    for (size_t s = 0; s < segments; ++s)
    {
        double mean = 0.0;
        for (size_t i = 0; i < segment; ++i)
            mean += err[s * segment + i];
        mean /= static_cast<double>(segment);
        for (size_t i = 0; i < segment; ++i)
            buf[i] = (err[s * segment + i] - mean) * window[i];
        Fft(buf);
        for (size_t k = 0; k < segment / 2; ++k)
            psd[k] += std::norm(buf[k]) / wsum;
    }
    for (double& p : psd)
        p /= static_cast<double>(segments);
    return psd;
}

// |1 - c0 z^-1 - c1 z^-2 - ...|^2 at bin k of a segment.
double ShapingPower(const std::vector<double>& c, size_t k, size_t segment)
{
    double w = 2.0 * kPi * static_cast<double>(k) / static_cast<double>(segment);
    std::complex<double> h(1.0, 0.0);
    for (size_t j = 0; j < c.size(); ++j)
        h -= c[j] * std::polar(1.0, -w * static_cast<double>(j + 1));
    return std::norm(h);
}

using tones::PowerDb;
} // namespace

TEST(Quantizer, Names)
{
    EXPECT_STREQ(QDspQuantizerName(0), "TPDF");
    EXPECT_STREQ(QDspQuantizerName(1), "POWr1");
    EXPECT_STREQ(QDspQuantizerName(2), "POWr2");
    EXPECT_STREQ(QDspQuantizerName(3), "POWr3");
    EXPECT_STREQ(QDspQuantizerName(4), "Truncate");
    EXPECT_STREQ(QDspQuantizerName(5), "Invalid Quantizer");
    EXPECT_STREQ(QDspQuantizerName(0xFFFFFFFFu), "Invalid Quantizer");
}

TEST(Quantizer, InitResultsAndFeedbackOrders)
{
    struct
    {
        int rate;
        unsigned type;
        int result;
        int order;
    } table[] = {
        {44100, 5, 2, 0},   {44100, 99, 2, 0}, {22050, 1, 1, 0},   {22050, 2, 1, 0},  {22050, 3, 1, 0},
        {2822400, 3, 1, 0}, {22050, 0, 0, 0},  {2822400, 0, 0, 0}, {22050, 4, 0, 0},  {2822400, 4, 0, 0},
        {44100, 2, 0, 5},   {48000, 2, 0, 5},  {96000, 2, 0, 3},   {384000, 2, 0, 3}, {48000, 3, 0, 9},
        {44100, 3, 0, 9},   {88200, 3, 0, 5},  {384000, 3, 0, 5},  {44100, 1, 0, 0},  {352800, 1, 0, 0},
    };
    for (auto& e : table)
    {
        QDspQuantizer q;
        EXPECT_EQ(q.Init(e.rate, e.type, 1.0f), e.result) << e.rate << " type " << e.type;
        EXPECT_EQ(q.GetOrder(), e.order) << e.rate << " type " << e.type;
    }
    const int rates[] = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};
    for (int rate : rates)
        for (unsigned type = 0; type < 5; ++type)
        {
            QDspQuantizer q;
            EXPECT_EQ(q.Init(rate, type, 1.0f), 0) << rate << " type " << type;
        }
}

TEST(Quantizer, FailedInitLeavesItUnusable)
{
    QDspQuantizer q;
    ASSERT_EQ(q.Init(44100, 0, 1.0f), 0);
    ASSERT_EQ(q.Init(44100, 7, 1.0f), 2);
    std::vector<int> out(4, 12345);
    std::vector<double> in(4, 0.5);
    q.Quantize32(out.data(), in.data(), 4);
    EXPECT_EQ(out, std::vector<int>(4, 12345));
}

TEST(Quantizer, TruncateValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct
    {
        double x;
        float gain;
        long long word32;
        short value16;
    } table[] = {
        {0.25, 1.0f, 0x20000000, 8192},
        {1.0, 1.0f, 0x7FFFFFFF, 32767},
        {0.99999, 1.0f, 2147462173, 32767}, // 32767.67 after scaling: toward zero
        {-0.5 / 32768.0, 1.0f, -32768, 0},
        {-0.3 / 32768.0, 1.0f, -19660, 0},
        {-1.0, 1.0f, INT32_MIN, -32768},
        {-1.5, 1.0f, INT32_MIN, -32768},
        {0.75, 2.0f, 0x7FFFFFFF, 32767},
        {0.125, 2.0f, 0x20000000, 8192},
        {-0.25, 0.5f, -0x10000000, -4096},
        {nan, 1.0f, 0, 0},
        {std::numeric_limits<double>::infinity(), 1.0f, 0x7FFFFFFF, 32767},
    };
    for (auto& e : table)
    {
        QDspQuantizer q;
        ASSERT_EQ(q.Init(44100, 4, e.gain), 0);
        std::vector<double> in(1, e.x);
        // The low bits stay in the word for 24 and 20 bits: libsndfile drops them.
        for (int bits : {32, 24, 20})
            EXPECT_EQ(Quantize(q, bits, in)[0], e.word32) << e.x << " at " << bits;
        EXPECT_EQ(Quantize(q, 16, in)[0], e.value16) << e.x;
    }
}

TEST(Quantizer, TpdfFullScaleAndSilence)
{
    QDspQuantizer q;
    ASSERT_EQ(q.Init(44100, 0, 1.0f), 0);
    const size_t n = 20000;
    auto pos = Quantize(q, 16, std::vector<double>(n, 1.0));
    auto neg = Quantize(q, 16, std::vector<double>(n, -1.0));
    auto zero = Quantize(q, 16, std::vector<double>(n, 0.0));
    size_t counts[3] = {0, 0, 0};
    for (size_t i = 0; i < n; ++i)
    {
        EXPECT_EQ(pos[i], 32767);
        ASSERT_TRUE(neg[i] == -32768 || neg[i] == -32767) << neg[i];
        ASSERT_TRUE(zero[i] >= -1 && zero[i] <= 1) << zero[i];
        ++counts[zero[i] + 1];
    }
    // Triangular dither of +-1 LSB rounded to nearest: -1, 0 and +1 in 1 : 6 : 1.
    EXPECT_NEAR(counts[0], n / 8.0, n / 50.0);
    EXPECT_NEAR(counts[1], n * 0.75, n / 50.0);
    EXPECT_NEAR(counts[2], n / 8.0, n / 50.0);

    // Wider words: full scale is the top code, the bits below the width stay clear.
    struct
    {
        int bits;
        long long top;
        long long lowMask;
    } widths[] = {{32, 0x7FFFFFFF, 0}, {24, 0x7FFFFF00, 0xFF}, {20, 0x7FFFF000, 0xFFF}};
    std::vector<double> ramp(4096);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = std::sin(0.01 * static_cast<double>(i));
    for (auto& w : widths)
    {
        EXPECT_EQ(Quantize(q, w.bits, std::vector<double>(100, 1.0)), std::vector<long long>(100, w.top));
        for (long long word : Quantize(q, w.bits, ramp))
            ASSERT_EQ(word & w.lowMask, 0) << w.bits;
    }
}

// TPDF leaves no offset: the mean code of a DC input over a few seconds is that DC in
// LSB, at every width. Truncation's mean sits half an LSB low, which this catches.
TEST(Quantizer, TpdfMeanIsTheInput)
{
    const size_t n = 3 * 44100;
    for (int bits : {16, 20, 24, 32})
        for (double lsb : {0.0, 0.25, -0.25, 7.25})
        {
            SCOPED_TRACE(::testing::Message() << bits << " bits, " << lsb << " LSB");
            QDspQuantizer q;
            ASSERT_EQ(q.Init(44100, QDSP_QUANTIZER_TPDF, 1.0f), 0);
            const std::vector<long long> out = Quantize(q, bits, std::vector<double>(n, std::ldexp(lsb, 1 - bits)));
            double sum = 0.0;
            for (long long stored : out)
                sum += Code(stored, bits);
            EXPECT_NEAR(sum / static_cast<double>(n), lsb, 0.02);
        }
}

// Two copies of one initialised requantiser run the same stream; one gets a NaN where
// the other gets silence, one block against sample-by-sample in place.
TEST(Quantizer, BlocksInPlaceAndNanMatchOneBlock)
{
    const size_t n = 777;
    std::vector<double> in(n), withNan(n);
    for (size_t i = 0; i < n; ++i)
        in[i] = 0.7 * std::sin(0.05 * static_cast<double>(i)) + 0.4 * std::sin(0.31 * static_cast<double>(i));
    for (size_t i = 0; i < n; ++i)
        withNan[i] = i % 50 == 7 ? std::numeric_limits<double>::quiet_NaN() : in[i];
    std::vector<double> withZero(withNan);
    for (double& x : withZero)
        if (std::isnan(x))
            x = 0.0;
    for (unsigned type = 0; type < 5; ++type)
        for (int bits : {32, 24, 20, 16})
        {
            QDspQuantizer a;
            ASSERT_EQ(a.Init(48000, type, 1.25f), 0);
            QDspQuantizer b(a), c(a), d(a);
            EXPECT_EQ(Quantize(a, bits, in), RunInPlaceSampleBySample(b, bits, in)) << type << "/" << bits;
            EXPECT_EQ(Quantize(c, bits, withNan), Quantize(d, bits, withZero)) << type << "/" << bits;
            // The state carries over: the next block continues both streams alike.
            EXPECT_EQ(Quantize(a, bits, in), Quantize(b, bits, in)) << type << "/" << bits;
        }
}

// A copy moved on by Skip continues the stream exactly where the original would stand, so a
// stream can be cut into runs quantised apart; the methods whose state follows the samples
// refuse and stay as they were.
TEST(Quantizer, SkippedCopyContinuesTheStream)
{
    const size_t n = 3000;
    std::vector<double> in(n);
    for (size_t i = 0; i < n; ++i)
        in[i] = 0.6 * std::sin(0.021 * static_cast<double>(i)) + 0.3 * std::sin(0.47 * static_cast<double>(i));
    for (unsigned type = 0; type < 5; ++type)
        for (int bits : {32, 24, 16})
        {
            SCOPED_TRACE(::testing::Message() << "type " << type << ", " << bits << " bits");
            QDspQuantizer whole;
            ASSERT_EQ(whole.Init(44100, type, 0.9f), 0);
            QDspQuantizer untouched(whole), skipped(whole);
            const std::vector<long long> all = Quantize(whole, bits, in);
            const size_t cut = 1234;
            const bool skips = type == QDSP_QUANTIZER_TPDF || type == QDSP_QUANTIZER_TRUNCATE;
            EXPECT_EQ(skipped.Skip(cut), skips);
            if (!skips)
            {
                EXPECT_EQ(Quantize(skipped, bits, in), Quantize(untouched, bits, in));
                continue;
            }
            const std::vector<double> tail(in.begin() + cut, in.end());
            EXPECT_EQ(Quantize(skipped, bits, tail), std::vector<long long>(all.begin() + cut, all.end()));
        }
    // Long skips compose as their sum does.
    QDspQuantizer a;
    ASSERT_EQ(a.Init(96000, QDSP_QUANTIZER_TPDF, 1.0f), 0);
    QDspQuantizer b(a);
    EXPECT_TRUE(a.Skip((1ull << 33) + 12345));
    EXPECT_TRUE(b.Skip(1ull << 32));
    EXPECT_TRUE(b.Skip((1ull << 32) + 12000));
    EXPECT_TRUE(b.Skip(345));
    EXPECT_EQ(Quantize(a, 24, in), Quantize(b, 24, in));
    // Before a successful Init there is no stream to move.
    QDspQuantizer fresh;
    EXPECT_FALSE(fresh.Skip(1));
}

// Gain 2 on a full-scale input clips v before the dither; the error fed back is
// measured against the clipped v, so the loop is back to normal noise at once.
TEST(Quantizer, NoiseShapingRecoversFromOverload)
{
    for (unsigned type : {2u, 3u})
        for (int bits : {16, 24})
        {
            QDspQuantizer q;
            ASSERT_EQ(q.Init(44100, type, 2.0f), 0);
            const size_t loud = 2000, quiet = 4000;
            std::vector<double> in(loud + quiet);
            for (size_t i = 0; i < loud; ++i)
                in[i] = (i / 100) % 2 ? -1.0 : 1.0;
            for (size_t i = loud; i < in.size(); ++i)
                in[i] = 0.1 * std::sin(0.03 * static_cast<double>(i));
            auto out = Quantize(q, bits, in);
            const double scale = std::ldexp(1.0, bits - 1);
            for (size_t i = 0; i < in.size(); ++i)
            {
                double code = Code(out[i], bits);
                ASSERT_GE(code, -scale);
                ASSERT_LE(code, scale - 1);
                if (i >= loud + 20)
                {
                    ASSERT_LT(std::fabs(code - 2.0 * in[i] * scale), 100.0) << type << " at " << i;
                }
            }
        }
}

// The requantisation error of a low-level sine, as a spectrum in LSB^2 per bin:
// TPDF is flat at 1/4 LSB^2 (1/6 dither plus 1/12 rounding); POWr2 and POWr3 give that
// white error shaped by their feedback filter, so they sit below TPDF at low
// frequencies and above it near Nyquist; POWr1's shaped dither does the same.
TEST(Quantizer, NoiseSpectraFollowTheirShapes)
{
    const size_t segment = 1024, segments = 128, bands = 16, perBand = segment / 2 / bands;
    struct Case
    {
        unsigned type;
        int rate;
        int bits;
        std::vector<double> shaping;
    } cases[] = {
        {0, 44100, 16, {}},
        {0, 96000, 24, {}},
        {2, 44100, 16, {1.45, -1.25, 0.67, -0.2, 0.06}},
        {2, 96000, 16, {2.065, -1.597, 0.445}},
        {3, 48000, 16, {2.202739, -3.209792, 3.970114, -4.403745, 3.667517, -2.65633, 1.644083, -0.767123, 0.117737}},
        {3, 192000, 24, {2.84847, -3.81317, 2.86369, -1.17808, 0.20538}},
        {1, 44100, 16, {}},
        {1, 88200, 16, {}},
    };
    std::vector<double> tpdfBands;
    for (auto& c : cases)
    {
        QDspQuantizer q;
        ASSERT_EQ(q.Init(c.rate, c.type, 1.0f), 0);
        std::vector<double> in(segment * segments);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = 0.25 * std::sin(2.0 * kPi * 997.0 * static_cast<double>(i) / c.rate);
        auto out = Quantize(q, c.bits, in);
        const double lsb = std::ldexp(1.0, c.bits - 1);
        std::vector<double> err(in.size());
        for (size_t i = 0; i < in.size(); ++i)
            err[i] = Code(out[i], c.bits) - in[i] * lsb;
        auto psd = NoiseSpectrum(err, segment);

        std::vector<double> measured(bands, 0.0), expected(bands, 0.0);
        for (size_t b = 0; b < bands; ++b)
        {
            for (size_t k = b * perBand; k < (b + 1) * perBand; ++k)
            {
                if (k < 2)
                    continue; // the mean removal and window leakage live here
                measured[b] += psd[k];
                expected[b] += 0.25 * (c.shaping.empty() ? 1.0 : ShapingPower(c.shaping, k, segment));
            }
        }
        SCOPED_TRACE(testing::Message() << QDspQuantizerName(c.type) << " at " << c.rate << " Hz, " << c.bits
                                        << " bits");
        if (c.type == 1)
        {
            // Shaped dither: quieter than TPDF in the lowest band, louder in the top one.
            EXPECT_LT(PowerDb(measured[0] / tpdfBands[0]), -3.0);
            EXPECT_GT(PowerDb(measured[bands - 1] / tpdfBands[bands - 1]), 6.0);
            continue;
        }
        for (size_t b = 0; b < bands; ++b)
            EXPECT_NEAR(PowerDb(measured[b] / expected[b]), 0.0, 0.75) << "band " << b;
        if (c.type == 0 && tpdfBands.empty())
            tpdfBands = measured;
        if (c.type != 0)
        {
            EXPECT_LT(measured[0], 0.7 * tpdfBands[0]) << "below TPDF at low frequencies";
            EXPECT_GT(measured[bands - 1], 4.0 * tpdfBands[bands - 1]) << "above TPDF near Nyquist";
        }
    }
}
