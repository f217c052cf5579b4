/*
 * Checks a one-bit modulator bit for bit against a plain scalar loop, then its Init codes, bit
 * packing, stabiliser resets, level points and copies. A comparison starts with Init, which fills
 * the coefficients and dither seeds; Probe exposes these, and Reference copies them before a
 * sample is processed, so both loops set out from the same state. Modulate then feeds the library
 * in uneven blocks and joins the bytes, while Reference takes the whole input in one run. The
 * forced CPU level is not tied to one modulator, so the comparison puts it back at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "QDspCpuLevel.h"
#include "QDspDsStatus.h"
#include "QDspInterpolDs.h"

namespace
{
// Opens the loop's fields to the tests.
class Probe : public QDspInterpolDs
{
public:
    using QDspInterpolDs::m_a;
    using QDspInterpolDs::m_b;
    using QDspInterpolDs::m_ditherAmplitude;
    using QDspInterpolDs::m_ditherSeed1;
    using QDspInterpolDs::m_ditherSeed2;
    using QDspInterpolDs::m_g;
    using QDspInterpolDs::m_halfGain;
    using QDspInterpolDs::m_order;
    using QDspInterpolDs::m_state;
};

// Init accepts both of these; a rate just one off, 2822401, is refused with code 1.
const int kRates[2] = {2822400, 5644800};

// A one-lane modulator written straight from the loop's description, one
// sample at a time; the library's kernels must give the same bits.
struct Reference
{
    // The loop order. It must be even and from 2 to 10: the states are updated in pairs, and the
    // arrays below hold no more than ten.
    int n = 0;
    // b has one entry more than a, for the input that goes straight to the quantiser; g has one
    // entry per pair of states.
    double a[10] = {}, b[11] = {}, g[5] = {}, s[10] = {};
    double amplitude = 0.0;
    uint32_t seed1 = 0, seed2 = 0;
    bool dither = false, track = false, stabilize = false;
    int threshold = 0;
    // The last 28 bits as a ring, filled with alternating 0 and 1 by the constructor.
    uint8_t history[28];
    // ones must stay equal to the number of set entries in history; 14 matches the alternating
    // fill.
    int position = 0, ones = 14, resets = 0;
    // The open byte and the bit the next sample goes to. 128 is the top bit, so the earliest
    // sample ends up highest.
    unsigned byte = 0, mask = 128;

    // Takes the coefficients and seeds as they stand, so build it after Init and before the first
    // Process. b already contains half the gain, which is why Run applies no gain of its own.
    Reference(const Probe& p, bool withDither, bool withTrack, bool withStabilizer, int resetThreshold)
        : n(p.m_order), amplitude(p.m_ditherAmplitude), seed1(p.m_ditherSeed1), seed2(p.m_ditherSeed2),
          dither(withDither), track(withTrack), stabilize(withStabilizer), threshold(resetThreshold)
    {
        for (int i = 0; i < n; ++i)
            a[i] = p.m_a[i];
        for (int i = 0; i <= n; ++i)
            b[i] = p.m_b[i];
        for (int i = 0; i < n / 2; ++i)
            g[i] = p.m_g[i];
        for (int i = 0; i < 28; ++i)
            history[i] = static_cast<uint8_t>(i % 2);
    }

    // Puts the low 23 bits of the seed under the exponent of 1.0f, which gives a float from 1 up
    // to but not including 2; a seed of 0x400000 gives 1.5. memcpy reads the bits without breaking
    // the aliasing rules.
    static float Unit(uint32_t seed)
    {
        uint32_t bits = 0x3F800000u | (seed & 0x7FFFFFu);
        float r;
        std::memcpy(&r, &bits, 4);
        return r;
    }

    // Appends whole bytes only. Bits after the last whole byte stay in byte and mask, and a
    // further call would continue from there.
    void Run(const std::vector<double>& in, std::vector<uint8_t>& out)
    {
        for (double x : in)
        {
            // The quantiser sees the last state as the previous sample left it; the states are
            // updated further down, once the bit is known.
            double y = x * b[n] + s[n - 1];
            if (dither)
            {
                // Both generators step once per sample, before use, and wrap modulo 2^32 through
                // the unsigned type. Stepping after use would shift the noise by one sample and
                // change the bits.
                seed1 = seed1 * 1664525u + 1013904223u;
                seed2 = seed2 * 1664525u + 1013904223u;
                // Two values from 1 to 2 add up to 2 to 4, so subtracting 3 centres the noise on
                // zero, between -1 and 1, with small values the likeliest. The sum is formed in
                // float before it meets the double amplitude; forming it in double could round
                // differently.
                y += amplitude * ((Unit(seed1) + Unit(seed2)) - 3);
            }
            // Zero counts as negative, so a silent loop at rest starts with a cleared bit.
            double v = y > 0 ? 1.0 : -1.0;
            if (v > 0)
                byte |= mask;
            int imbalance = 0;
            if (track)
            {
                int bit = v > 0 ? 1 : 0;
                // Keeps the count without summing the ring: add the new bit, take off the one it
                // replaces. The old entry must be read before the next line overwrites it.
                ones += bit - history[position];
                history[position] = static_cast<uint8_t>(bit);
                // The ring is walked downwards: 0, 27, 26 and so on.
                position = position == 0 ? 27 : position - 1;
                // The larger of the ones and the zeros, so 14 is balanced and 28 is a run of equal
                // bits. 3 ones mean 25 zeros and give 25.
                imbalance = ones > 28 - ones ? ones : 28 - ones;
            }
            mask >>= 1;
            // Strictly greater: with a threshold of 24, 24 passes and 25 resets. Without tracking
            // the imbalance stays 0 and nothing resets, so the stabiliser needs tracking. The bit
            // is already packed here, so a reset changes later bits, not this one.
            if (stabilize && imbalance > threshold)
            {
                ++resets;
                // Only the states are cleared. The history stays as it is, so the next bit can
                // reset again.
                for (int k = 0; k < n; ++k)
                    s[k] = 0.0;
            }
            // s[0] uses the old s[1], and the next line uses the new s[0]. Both this order and the
            // left-to-right order of the additions affect the rounding, and the outputs are
            // compared for equality.
            s[0] = s[0] - g[0] * s[1] + b[0] * x - a[0] * v;
            s[1] = s[0] + s[1] + b[1] * x - a[1] * v;
            for (int k = 1; k < n / 2; ++k)
            {
                // s[2k - 1] was updated for this sample already, while s[2k + 1] is still the old
                // value; the line below then uses the new s[2k].
                s[2 * k] = s[2 * k] + s[2 * k - 1] - g[k] * s[2 * k + 1] + b[2 * k] * x - a[2 * k] * v;
                s[2 * k + 1] = s[2 * k] + s[2 * k + 1] + b[2 * k + 1] * x - a[2 * k + 1] * v;
            }
            // The eighth shift pushes the mask out to zero, which marks a full byte.
            if (mask == 0)
            {
                out.push_back(static_cast<uint8_t>(byte));
                byte = 0;
                mask = 128;
            }
        }
    }
};

// Runs a modulator over the input in blocks of the given sizes (cycled), collecting the bytes.
std::vector<uint8_t> Modulate(QDspInterpolDs& ds, const std::vector<double>& in, const std::vector<uint32_t>& blocks)
{
    // Expects a modulator with no open byte, since the bit count starts at 0, and at least one
    // block size above zero, or the loop makes no progress. The two spare bytes leave room at the
    // end of the buffers.
    std::vector<uint8_t> out(in.size() / 8 + 2, 0);
    std::vector<char> scratch(in.size() / 8 + 2);
    size_t done = 0, bits = 0, b = 0;
    while (done < in.size())
    {
        uint32_t count = static_cast<uint32_t>(std::min<size_t>(blocks[b++ % blocks.size()], in.size() - done));
        ds.Process(scratch.data(), in.data() + done, count, 1);
        // Bytes completed in this call start at the byte that was open before it.
        size_t completed = (bits + count) / 8 - bits / 8;
        // Process writes from the start of its buffer on each call, so the bytes are moved to
        // their place in the stream here. With 12 bits done and a block of 1000, 1012 / 8 - 12 / 8
        // = 125 bytes go to offset 1.
        std::memcpy(out.data() + bits / 8, scratch.data(), completed);
        done += count;
        bits += count;
    }
    // Drops the spare bytes, leaving whole bytes only, as Reference produces.
    out.resize(in.size() / 8);
    return out;
}

std::vector<double> Sine(size_t count, double amplitude, double frequency, int rate)
{
    std::vector<double> x(count);
    for (size_t i = 0; i < count; ++i)
        x[i] = amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate);
    return x;
}

// The level a point records for a peak imbalance, as the modulator computes it.
float ModulationLevel(int peakImbalance)
{
    // An imbalance of 24 gives 3.1 dB, as 20 log10(24) is 27.6042; 28 gives about 4.44 dB. The sum
    // is done in double and narrowed once, because the tests compare the floats exactly.
    return static_cast<float>(20.0 * std::log10(static_cast<double>(peakImbalance)) + 3.1 - 27.60422483423212);
}
} // namespace

TEST(DeltaSigmaInit, ResultCodesRunInOrder)
{
    struct
    {
        // Code 1 refuses the rate and 2 the type. The rate is judged first: type -1 at 44100 gives
        // 1, although the type is wrong as well.
        int type, rate, result;
    } cases[] = {
        {9, 44100, 1}, {0, 0, 1}, {0, 2822401, 1}, {-1, 44100, 1}, {3, 2822400, 2}, {-1, 5644800, 2}, {100, 5644800, 2},
    };
    for (auto& c : cases)
    {
        Probe ds;
        // The four flags are tracking, stabiliser, dither and level history, followed by the gain
        // and the reset threshold.
        EXPECT_EQ(ds.Init(c.type, c.rate, true, true, true, true, 1.0, 24), c.result) << c.type << " " << c.rate;
        EXPECT_EQ(ds.m_order, 0) << "a failed Init changes nothing";
    }
}

TEST(DeltaSigmaInit, PicksTheRowOfTypeAndRateAndScalesTheFeedIn)
{
    // The last feedback coefficient identifies the row.
    struct
    {
        int type, rate, order;
        double lastA;
    } rows[] = {
        {0, 2822400, 6, 0.5250182066159698}, {0, 5644800, 6, 0.5247372277675907},  {1, 2822400, 8, 0.5252548414405751},
        {1, 5644800, 8, 0.5080568297155987}, {2, 2822400, 10, 0.5223680899880916}, {2, 5644800, 10, 0.4933792380886318},
    };
    for (auto& r : rows)
    {
        Probe ds;
        const double gain = 1.3;
        ASSERT_EQ(ds.Init(r.type, r.rate, false, false, false, false, gain, 24), 0);
        EXPECT_EQ(ds.m_order, r.order);
        EXPECT_EQ(ds.m_a.Count(), static_cast<uint32_t>(r.order));
        EXPECT_EQ(ds.m_g.Count(), static_cast<uint32_t>(r.order / 2));
        EXPECT_EQ(ds.m_a[r.order - 1], r.lastA);
        EXPECT_EQ(ds.m_halfGain, static_cast<float>(gain * 0.5));
        // The factor is the half gain after rounding to float. Multiplying by 1.3 * 0.5 in double
        // would give slightly different values and fail the exact comparison.
        for (int i = 0; i < r.order; ++i)
            EXPECT_EQ(ds.m_b[i], ds.m_a[i] * static_cast<double>(ds.m_halfGain));
        // The extra last entry feeds the input to the quantiser with the half gain alone.
        EXPECT_EQ(ds.m_b[r.order], static_cast<double>(ds.m_halfGain));
        EXPECT_EQ(ds.m_ditherAmplitude, 0.2);
    }
}

TEST(DeltaSigmaInit, FailedInitLeavesARunningModulatorAlone)
{
    std::vector<double> in = Sine(4000, 0.5, 997.0, 2822400);
    QDspInterpolDs ds;
    ASSERT_EQ(ds.Init(1, 2822400, true, true, true, false, 1.0, 24), 0);
    std::vector<char> first(250);
    ds.Process(first.data(), in.data(), 2000, 1);
    // The twin is copied in mid-stream and sees no failed Init, so it shows how the stream should
    // go on.
    QDspInterpolDs twin(ds);
    // Gain and flags differ from the running ones, so a setting taken over before the refusal
    // could show in the bytes below.
    EXPECT_EQ(ds.Init(3, 2822400, false, false, false, false, 2.0, 10), 2);
    EXPECT_EQ(ds.Init(0, 48000, false, false, false, false, 2.0, 10), 1);
    std::vector<char> a(250), b(250);
    ds.Process(a.data(), in.data() + 2000, 2000, 1);
    twin.Process(b.data(), in.data() + 2000, 2000, 1);
    EXPECT_EQ(a, b);
}

// At every level this processor supports.
TEST(DeltaSigma, EveryKernelMatchesTheOneLaneLoop)
{
    // A sine that overloads the loop in its middle third, so the stabiliser
    // kernels reset; odd block sizes leave bytes open across calls.
    const std::vector<uint32_t> blocks = {1, 7, 4, 1000, 3, 8, 513, 4096};
    // The stabiliser also appears without tracking, and the level history without either, because
    // both must switch on the tracking they need by themselves.
    struct
    {
        bool track, stabilize, dither, levels;
    } options[] = {
        {false, false, false, false}, {false, false, true, false}, {true, false, false, false},
        {true, false, true, false},   {true, true, false, false},  {false, true, true, false},
        {false, false, false, true},  {true, true, true, true},
    };
    // Steps through the levels as consecutive integers, from the baseline up to the one detected.
    for (int level = QDSP_CPU_BASELINE; level <= QDspDetectCpuLevel(); ++level)
        for (int type = 0; type < 3; ++type)
            for (int rate : kRates)
            {
                // Forced before Init and Process, so the modulator's whole life is spent at this
                // level.
                QDspForceCpuLevel(static_cast<QDspCpuLevel>(level));
                std::vector<double> in = Sine(24000, 0.45, 3000.0, rate);
                // With gain 1 half the input enters the loop: 0.45 enters as 0.225, and the raised
                // part, 1.8, as 0.9 against a feedback of plus or minus 1.
                for (size_t i = 8000; i < 16000; ++i)
                    in[i] *= 4.0;
                for (auto& o : options)
                {
                    Probe ds;
                    ASSERT_EQ(ds.Init(type, rate, o.track, o.stabilize, o.dither, o.levels, 1.0, 24), 0);
                    // The level history runs with tracking and stabiliser; the stabiliser with tracking.
                    bool stabilize = o.stabilize || o.levels;
                    // Has to come before Modulate, while the seeds are still those set by Init.
                    Reference ref(ds, o.dither, o.track || stabilize, stabilize, 24);
                    std::vector<uint8_t> expected;
                    ref.Run(in, expected);
                    std::vector<uint8_t> got = Modulate(ds, in, blocks);
                    SCOPED_TRACE(testing::Message()
                                 << "level " << level << " type " << type << " rate " << rate << " track " << o.track
                                 << " stabilize " << o.stabilize << " dither " << o.dither << " levels " << o.levels);
                    EXPECT_EQ(got, expected);
                    // Nothing clears the counter between blocks, so it holds the total over the
                    // whole input.
                    EXPECT_EQ(ds.m_resets, ref.resets);
                    // Without a reset the equality above would hold at 0 and the reset path would
                    // go untested.
                    if (stabilize)
                    {
                        EXPECT_GT(ref.resets, 0);
                    }
                }
            }
    // Later tests would otherwise run at whatever level the loop forced last.
    QDspForceCpuLevel(QDspDetectCpuLevel());
}

TEST(DeltaSigma, PacksEarliestBitFirstAndSetBitForPlusOne)
{
    const int rate = 2822400;
    // With the loop at rest the first bit follows the sign of the first sample; y = 0 gives -1.
    for (double first : {1.0, -1.0, 0.0})
    {
        QDspInterpolDs ds;
        // Dither stays off, as noise would otherwise decide the sign for an input of 0.0.
        ASSERT_EQ(ds.Init(2, rate, false, false, false, false, 1.0, 24), 0);
        std::vector<double> in(8, 0.0);
        in[0] = first;
        char out = 0;
        ds.Process(&out, in.data(), 8, 1);
        EXPECT_EQ((static_cast<unsigned char>(out) & 0x80) != 0, first > 0) << first;
    }
    // A positive input gives more set bits: a set bit stands for +1.
    {
        QDspInterpolDs ds;
        ASSERT_EQ(ds.Init(0, rate, false, false, false, false, 1.0, 24), 0);
        std::vector<double> in(65536, 0.4);
        std::vector<char> out(8192);
        ds.Process(out.data(), in.data(), 65536, 1);
        double sum = 0.0;
        // Undoes the packing: sample 10 is in byte 1 at shift 7 - 2 = 5. The & binds tighter than
        // the ?:, so the masked bit selects 1 or -1.
        for (size_t i = 0; i < in.size(); ++i)
            sum += (static_cast<unsigned char>(out[i / 8]) >> (7 - i % 8)) & 1 ? 1.0 : -1.0;
        // The average of the bits follows the input times the half gain: 0.4 * 0.5 = 0.2.
        EXPECT_NEAR(sum / in.size(), 0.2, 0.001);
    }
    // Four samples and four more give the byte that eight at once give; the first call stores nothing.
    {
        std::vector<double> in = Sine(8, 0.5, 100000.0, rate);
        QDspInterpolDs one, two;
        ASSERT_EQ(one.Init(1, rate, true, true, false, false, 1.0, 24), 0);
        // Copied after Init and before the first sample, so both start from the same state.
        two = one;
        char whole = 0, split[2] = {0x55, 0x55};
        one.Process(&whole, in.data(), 8, 1);
        two.Process(&split[0], in.data(), 4, 1);
        EXPECT_EQ(split[0], 0x55);
        two.Process(&split[1], in.data() + 4, 4, 1);
        EXPECT_EQ(split[1], whole);
    }
}

TEST(DeltaSigma, StrideStepsThroughInterleavedChannels)
{
    const int rate = 5644800;
    std::vector<double> left = Sine(4096, 0.5, 1000.0, rate), right = Sine(4096, 0.3, 3000.0, rate);
    std::vector<double> both(8192);
    for (size_t i = 0; i < 4096; ++i)
    {
        // Left samples take the even slots, right samples the odd ones.
        both[2 * i] = left[i];
        both[2 * i + 1] = right[i];
    }
    QDspInterpolDs a, b;
    ASSERT_EQ(a.Init(2, rate, true, true, false, false, 1.0, 24), 0);
    b = a;
    std::vector<char> plain(512), strided(1024, 0x11);
    a.Process(plain.data(), left.data(), 4096, 1);
    // The stride applies to both sides: samples are read from every second double, and bytes are
    // written to every second char. 4096 samples give 512 bytes, and the slots between keep their
    // 0x11.
    b.Process(strided.data(), both.data(), 4096, 2);
    for (size_t i = 0; i < 512; ++i)
    {
        EXPECT_EQ(strided[2 * i], plain[i]) << i;
        EXPECT_EQ(strided[2 * i + 1], 0x11) << i;
    }
}

TEST(DeltaSigmaStabiliser, TwentyFirstBitOfAllOnesExceedsTwentyFour)
{
    // Far above full scale every bit is 1; the alternating history then passes 24 ones at bit 21.
    std::vector<double> loud(1000, 100.0);
    std::vector<char> out(125);
    struct
    {
        bool track, stabilize, levels;
    } ways[] = {{false, true, false}, {true, true, false}, {false, false, true}};
    for (auto& w : ways)
    {
        QDspInterpolDs ds;
        ASSERT_EQ(ds.Init(0, 2822400, w.track, w.stabilize, false, w.levels, 1.0, 24), 0);
        // The stabiliser switches tracking on; the level history tracks without touching the flag.
        EXPECT_EQ(ds.m_track, w.track || w.stabilize);
        // The ring starts with 14 ones, and each odd-numbered bit replaces a 0 while each
        // even-numbered one replaces a 1. After 20 ones the count is 14 + 10 = 24, which does not
        // exceed the threshold yet.
        ds.Process(out.data(), loud.data(), 20, 1);
        EXPECT_EQ(ds.m_resets, 0);
        EXPECT_EQ(ds.m_imbalance, 24);
        // Bit 21 replaces another 0 and makes 25. It is sent as a block of its own to catch the
        // very first reset.
        ds.Process(out.data(), loud.data(), 1, 1);
        EXPECT_EQ(ds.m_resets, 1);
        EXPECT_EQ(ds.m_imbalance, 25);
        EXPECT_EQ(ds.m_peakImbalance, 25);
        // Bit 22 replaces a 1 and leaves 25, bit 23 makes 26; both exceed 24.
        ds.Process(out.data(), loud.data(), 2, 1);
        EXPECT_EQ(ds.m_resets, 3) << "the history stays unbalanced, so each further bit resets";
    }
    // Threshold 28 can never be exceeded; without stabiliser or history nothing resets.
    for (int threshold : {28, 24})
    {
        QDspInterpolDs ds;
        // Threshold 28 runs with the stabiliser on, 24 with it off. Tracking is on in both, so
        // that the imbalance can be read.
        ASSERT_EQ(ds.Init(2, 5644800, true, threshold == 28, false, false, 1.0, threshold), 0);
        ds.Process(out.data(), loud.data(), 1000, 1);
        EXPECT_EQ(ds.m_resets, 0) << threshold;
        // After 28 equal bits the ring holds nothing else, and 28 is the largest value possible.
        EXPECT_EQ(ds.m_imbalance, 28);
    }
}

TEST(DeltaSigmaLevels, PointsEvery65536SamplesAcrossBlocks)
{
    const int rate = 2822400;
    const double gain = 1.5, amplitude = 0.4;
    std::vector<double> in = Sine(131072, amplitude, 997.0, rate);
    std::vector<char> out(131072 / 8);
    QDspInterpolDs ds;
    ASSERT_EQ(ds.Init(1, rate, false, false, false, true, gain, 24), 0);
    // One sample short of a point, so no point may appear yet; the single sample after it
    // completes the window.
    ds.Process(out.data(), in.data(), 65535, 1);
    EXPECT_EQ(ds.m_status.m_pointCount, 0u);
    ds.Process(out.data(), in.data() + 65535, 1, 1);
    ASSERT_EQ(ds.m_status.m_pointCount, 1u);
    ds.Process(out.data(), in.data() + 65536, 65536, 1);
    ASSERT_EQ(ds.m_status.m_pointCount, 2u);
    for (uint32_t p = 0; p < 2; ++p)
    {
        // The level is the peak after the gain: 1.5 * 0.4 = 0.6, about -4.44 dB. A period of 997
        // Hz spans some 2831 samples, so a sample falls close enough to the crest for this
        // tolerance.
        EXPECT_NEAR(ds.m_status.m_inputLevels[p], 20.0 * std::log10(gain * amplitude), 1e-4);
        float modulation = ds.m_status.m_modulationLevels[p];
        bool known = false;
        // The exact imbalance is not predicted, only that it is one of the values 28 bits can
        // give.
        for (int imbalance = 14; imbalance <= 28; ++imbalance)
            known = known || modulation == ModulationLevel(imbalance);
        EXPECT_TRUE(known) << modulation;
        EXPECT_EQ(ds.m_status.m_resets[p], 0);
    }

    // One block of 131072 samples gives both points too.
    QDspInterpolDs once;
    ASSERT_EQ(once.Init(1, rate, false, false, false, true, gain, 24), 0);
    once.Process(out.data(), in.data(), 131072, 1);
    ASSERT_EQ(once.m_status.m_pointCount, 2u);
    // The second window starts in the middle of the block here, but at the start of a block in the
    // run above.
    EXPECT_EQ(once.m_status.m_inputLevels[1], ds.m_status.m_inputLevels[1]);
    EXPECT_EQ(once.m_status.m_modulationLevels[1], ds.m_status.m_modulationLevels[1]);
}

TEST(DeltaSigmaLevels, ClearingTheBlockReportKeepsThePointWindow)
{
    // A loud start and an overload early in the first 65536 samples, then
    // silence; the caller collects and clears after every 4096-sample block.
    const int rate = 2822400, block = 4096;
    // Three windows of 16 blocks each. A point falls due in the last block of a window, long after
    // the loud blocks were cleared.
    std::vector<double> in(3 * 65536, 0.0);
    for (int i = 0; i < block; ++i)
        in[i] = 0.8 * std::sin(2.0 * M_PI * 997.0 * i / rate);
    for (int i = block; i < block + 200; ++i)
        in[i] = 100.0;
    std::vector<char> out(block / 8);
    QDspInterpolDs ds;
    ASSERT_EQ(ds.Init(0, rate, false, false, false, true, 1.0, 24), 0);
    std::vector<float> inputLevels, modulationLevels;
    std::vector<int> resets;
    int blockResets = 0;
    for (size_t at = 0; at < in.size(); at += block)
    {
        ds.Process(out.data(), in.data() + at, block, 1);
        // Read before ClearBlockReport, which drops the points and sets the reset count to 0.
        for (uint32_t p = 0; p < ds.m_status.m_pointCount; ++p)
        {
            inputLevels.push_back(ds.m_status.m_inputLevels[p]);
            modulationLevels.push_back(ds.m_status.m_modulationLevels[p]);
            resets.push_back(ds.m_status.m_resets[p]);
        }
        blockResets += ds.m_resets;
        ds.ClearBlockReport();
        EXPECT_EQ(ds.m_status.m_pointCount, 0u);
        EXPECT_EQ(ds.m_resets, 0);
    }
    ASSERT_EQ(inputLevels.size(), 3u);
    // The peak of 100 (gain 1) in the second block: 40 dB.
    EXPECT_NEAR(inputLevels[0], 40.0, 1e-3);
    EXPECT_EQ(modulationLevels[0], ModulationLevel(28));
    // The overload lasts 200 samples. Once the ring is unbalanced each further bit resets, so well
    // over 100 remain after the first 20 or so.
    EXPECT_GT(resets[0], 100);
    // The points and the blocks count the same resets, so none is lost or counted twice by the
    // clearing.
    EXPECT_EQ(resets[0] + resets[1] + resets[2], blockResets);
    // Silent stretches record the floor, 1.25 x 2^-28 as a square.
    const float floorLevel = static_cast<float>(10.0 * std::log10(QDspInterpolDs::PEAK_SQUARE_FLOOR) + 6.0206f);
    // 1.25 x 2^-28 is about 4.66e-9, or -83.32 dB as a square; adding 6.0206 dB, a doubling of the
    // amplitude, gives -77.30.
    EXPECT_NEAR(floorLevel, -77.30, 0.01);
    // Equality with the floor also shows that the peak starts afresh after each point; the earlier
    // 100 would give 40 dB here.
    EXPECT_EQ(inputLevels[1], floorLevel);
    EXPECT_EQ(inputLevels[2], floorLevel);
}

TEST(DeltaSigmaLevels, SilenceFromTheStartRecordsTheFloor)
{
    std::vector<double> silence(2 * 65536, 0.0);
    std::vector<char> out(silence.size() / 8);
    QDspInterpolDs ds;
    // Dither is on, yet the input level must stay at the floor: the noise does not count as input.
    ASSERT_EQ(ds.Init(2, 5644800, false, false, true, true, 1.0, 24), 0);
    ds.Process(out.data(), silence.data(), static_cast<uint32_t>(silence.size()), 1);
    ASSERT_EQ(ds.m_status.m_pointCount, 2u);
    const float floorLevel = static_cast<float>(10.0 * std::log10(QDspInterpolDs::PEAK_SQUARE_FLOOR) + 6.0206f);
    EXPECT_EQ(ds.m_status.m_inputLevels[0], floorLevel);
    EXPECT_EQ(ds.m_status.m_inputLevels[1], floorLevel);
}

TEST(DeltaSigmaStatus, GrowsBy128KeepingItsPoints)
{
    QDspDsStatus status;
    EXPECT_EQ(status.m_capacity, 128u);
    EXPECT_EQ(status.m_inputLevels.Count(), 128u);
    // The three arrays get different values, so mixing them up or losing points while growing
    // would show below.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(status.AddPoint(static_cast<float>(i), static_cast<float>(-i), i % 7));
    EXPECT_EQ(status.m_pointCount, 300u);
    // 300 points need three steps of 128: room runs out at point 129 and again at point 257.
    EXPECT_EQ(status.m_capacity, 384u);
    for (uint32_t a : {status.m_inputLevels.Count(), status.m_modulationLevels.Count(), status.m_resets.Count()})
        EXPECT_EQ(a, 384u);
    for (int i = 0; i < 300; ++i)
    {
        ASSERT_EQ(status.m_inputLevels[i], static_cast<float>(i));
        ASSERT_EQ(status.m_modulationLevels[i], static_cast<float>(-i));
        ASSERT_EQ(status.m_resets[i], i % 7);
    }
    // The slots beyond the last point read as zero after growing.
    EXPECT_EQ(status.m_inputLevels[383], 0.0f);
}

TEST(DeltaSigma, CopiesContinueTheSameStreamIndependently)
{
    const int rate = 2822400;
    std::vector<double> in = Sine(12000, 0.6, 997.0, rate);
    QDspInterpolDs original;
    ASSERT_EQ(original.Init(2, rate, true, true, true, true, 1.0, 24), 0);
    std::vector<char> out(1500);
    // 4001 = 500 * 8 + 1, so one bit is waiting in the open byte and has to be copied too. The
    // remaining 7999 samples complete 1000 bytes.
    original.Process(out.data(), in.data(), 4001, 1); // leaves a byte open

    QDspInterpolDs constructed(original);
    QDspInterpolDs assigned;
    // The target already holds a loop of order 6 with other settings, so the assignment has to
    // replace arrays of another size, not just fill empty ones.
    ASSERT_EQ(assigned.Init(0, 5644800, false, false, false, false, 3.0, 10), 0);
    assigned = original;
    // Each runs on its own after the copy; shared state would make the later ones differ.
    std::vector<char> a(1500), b(1500), c(1500);
    original.Process(a.data(), in.data() + 4001, 7999, 1);
    constructed.Process(b.data(), in.data() + 4001, 7999, 1);
    assigned.Process(c.data(), in.data() + 4001, 7999, 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
}

TEST(DeltaSigma, ProcessWithoutSuccessfulInitDoesNothing)
{
    std::vector<double> in(64, 0.5);
    // A marker value: a byte written by mistake would differ from 0x5A.
    std::vector<char> out(8, 0x5A);
    QDspInterpolDs fresh;
    fresh.Process(out.data(), in.data(), 64, 1);
    QDspInterpolDs failed;
    EXPECT_NE(failed.Init(5, 2822400, true, true, true, true, 1.0, 24), 0);
    failed.Process(out.data(), in.data(), 64, 1);
    EXPECT_EQ(out, std::vector<char>(8, 0x5A));
    EXPECT_EQ(fresh.m_status.m_pointCount, 0u);

    QDspInterpolDs ready;
    ASSERT_EQ(ready.Init(0, 2822400, false, false, false, false, 1.0, 24), 0);
    // This modulator is ready to run, so it is the null pointer alone that must stop the call; the
    // next line does the same for the input.
    ready.Process(nullptr, in.data(), 64, 1);
    ready.Process(out.data(), nullptr, 64, 1);
    EXPECT_EQ(out, std::vector<char>(8, 0x5A));
}
