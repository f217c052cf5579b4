// The polyphase stage: coefficient-file checks, the four kernels against a
// naive zero-stuff-filter-decimate reference, and the fast paths against the
// scalar kernels bit for bit, whatever the block split.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "QDspCpuLevel.h"
#include "QDspParallel.h"
#include "QDspSrcKernels.h"
#include "QDspSrcStage.h"
#include "SrcSignals.h"

using namespace srctest;

extern const QDspSrcKernels kSrcKernelsEmulatedAvx512; // SrcEmulatedKernels.cpp

namespace
{

std::string TempPath(const std::string& name)
{
    return testing::TempDir() + "/srcstage_" + std::to_string(getpid()) + "_" + name;
}

std::vector<double> RandomTaps(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> h(n);
    for (double& v : h)
        v = d(gen) / (double)n;
    return h;
}

std::vector<double> RandomSignal(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x)
        v = d(gen);
    return x;
}

size_t OutputsFor(uint32_t L, uint32_t M, size_t inFrames)
{
    return M == 1 ? inFrames * L : inFrames * L / M;
}

// Up-sample by L (zeros between samples), filter with h at the high rate and
// keep every M-th sample, times L. Pure decimation lines its taps up the other
// way: h[0] meets the oldest of the last N samples, and output o ends on input
// (o + 1) M - 1.
std::vector<double> Naive(const std::vector<double>& h, uint32_t L, uint32_t M, const std::vector<double>& x)
{
    const size_t outs = OutputsFor(L, M, x.size());
    std::vector<double> y(outs, 0.0);
    const int64_t N = (int64_t)h.size();
    for (size_t o = 0; o < outs; ++o)
    {
        long double acc = 0;
        if (L == 1 && M > 1)
        {
            const int64_t newest = (int64_t)(o + 1) * M - 1;
            for (int64_t k = 0; k < N; ++k)
            {
                const int64_t i = newest - (N - 1) + k;
                if (i >= 0)
                    acc += (long double)h[k] * x[i];
            }
        }
        else
        {
            const int64_t hi = (int64_t)o * M; // index at the high rate
            for (int64_t k = 0; k < N; ++k)
            {
                const int64_t j = hi - k;
                if (j >= 0 && j % L == 0)
                    acc += (long double)h[k] * x[j / L];
            }
            acc *= L;
        }
        y[o] = (double)acc;
    }
    return y;
}

// Runs x through a fresh stage in blocks of the given sizes (cycled).
std::vector<double> RunStage(const std::string& path, const std::vector<double>& x, const std::vector<uint32_t>& blocks,
                             bool reference)
{
    QDspSrcStage s;
    EXPECT_EQ(0, s.Init(path));
    s.SetReferenceKernels(reference);
    std::vector<double> y(OutputsFor(s.GetUpFactor(), s.GetDownFactor(), x.size()) + 16, 0.0);
    size_t in = 0, out = 0, b = 0;
    while (in < x.size())
    {
        uint32_t n = blocks[b++ % blocks.size()];
        if (in + n > x.size())
            n = (uint32_t)(x.size() - in);
        s.Process(y.data() + out, x.data() + in, n);
        out += OutputsFor(s.GetUpFactor(), s.GetDownFactor(), n);
        in += n;
    }
    y.resize(out);
    return y;
}

TEST(SrcStage, InitRefusesBadFiles)
{
    struct Case
    {
        const char* name;
        uint32_t up, down, declared;
        size_t taps;
        int result;
    };
    const Case cases[] = {
        {"m0", 0, 0, 3, 3, 2},                               // M is tested before L
        {"l0", 0, 2, 3, 3, 3},     {"short", 2, 1, 5, 4, 4}, // ends before the last tap
        {"header", 2, 1, 5, 0, 4},                           // no taps at all
        {"n0", 2, 1, 0, 0, 6},     {"bigL", 70000, 1, 1, 1, 7},       {"bigM", 1, 70000, 1, 1, 7},
        {"lm", 3, 3, 9, 9, 8},     {"huge", 2, 1, 0xFFFFFFF0u, 1, 4}, // a size that no file backs
        {"ok", 1, 1, 3, 3, 0},                                        // L = M = 1 is a plain filter
    };
    for (const Case& c : cases)
    {
        const std::string path = TempPath(c.name);
        WriteCoefficients(path, c.up, c.down, std::vector<double>(c.taps, 0.25), c.declared);
        QDspSrcStage s;
        EXPECT_EQ(c.result, s.Init(path)) << c.name;
        unlink(path.c_str());
    }
    QDspSrcStage s;
    EXPECT_EQ(1, s.Init(TempPath("missing")));
    EXPECT_EQ(1, s.Init(testing::TempDir())); // a directory is no coefficient file

    // Tables beyond the limit are refused before anything is read or allocated;
    // the sparse file stands for a huge one.
    const std::string big = TempPath("table");
    WriteCoefficients(big, 65536, 1, {}, 1u << 28);
    ASSERT_EQ(0, truncate(big.c_str(), 16 + 8 * ((off_t)1 << 28)));
    EXPECT_EQ(9, s.Init(big));
    unlink(big.c_str());
}

TEST(SrcStage, ImpulseGivesTheTapsInOrder)
{
    // Interpolation: the taps times L across consecutive outputs; L = M = 1:
    // a plain filter with h[0] on the newest sample.
    for (uint32_t L : {1u, 3u})
    {
        const std::vector<double> h = {0.5, -0.25, 0.125, 1.0, 2.0, -3.0, 0.75};
        const std::string path = TempPath("impulse" + std::to_string(L));
        WriteCoefficients(path, L, 1, h);
        std::vector<double> x(6, 0.0);
        x[0] = 1.0;
        for (bool reference : {true, false})
        {
            const std::vector<double> y = RunStage(path, x, {6}, reference);
            for (size_t i = 0; i < y.size(); ++i)
                EXPECT_EQ(i < h.size() ? h[i] * L : 0.0, y[i]) << "L " << L << " output " << i;
        }
        unlink(path.c_str());
    }
}

TEST(SrcStage, LatencyIsHalfTheFilterInOutputSamples)
{
    const std::string path = TempPath("latency");
    WriteCoefficients(path, 1, 2, std::vector<double>(257, 0.01));
    QDspSrcStage s;
    ASSERT_EQ(0, s.Init(path));
    EXPECT_EQ(64.0, s.GetLatency());
    unlink(path.c_str());
}

struct Shape
{
    uint32_t up, down, taps;
};

// Interpolation with K even and odd, decimation with N odd and even and N < M,
// and rational up and down, with asymmetric taps so that a reversed filter shows.
const Shape kShapes[] = {{2, 1, 31}, {2, 1, 29}, {3, 1, 20},       {1, 2, 31},       {1, 3, 40}, {1, 5, 3},
                         {3, 2, 47}, {2, 3, 45}, {160, 147, 1601}, {147, 160, 1471}, {5, 7, 61}, {7, 5, 3}};

TEST(SrcStage, KernelsMatchTheNaiveReference)
{
    for (const Shape& sh : kShapes)
    {
        const std::vector<double> h = RandomTaps(sh.taps, sh.up * 100 + sh.down);
        const std::string path = TempPath("naive");
        WriteCoefficients(path, sh.up, sh.down, h);
        const std::vector<double> x = RandomSignal(sh.down * 40, 7);
        const std::vector<double> want = Naive(h, sh.up, sh.down, x);
        for (bool reference : {true, false})
        {
            const std::vector<double> got = RunStage(path, x, {sh.down * 40}, reference);
            ASSERT_EQ(want.size(), got.size());
            double err = 0;
            for (size_t i = 0; i < got.size(); ++i)
                err = std::max(err, std::fabs(got[i] - want[i]));
            EXPECT_LT(err, 1e-13) << sh.up << "/" << sh.down << " N " << sh.taps
                                  << (reference ? " reference" : " fast");
        }
        unlink(path.c_str());
    }
}

// The summation orders, modelled straight from their description: pairwise
// kernels sum in two lanes split by ring-position parity, each lane in the
// order the ring is visited; rational kernels in one sum from the newest
// sample. Inputs spanning 16 decades make any other order round differently.
std::vector<double> OrderModel(const std::vector<double>& h, uint32_t L, uint32_t M, const std::vector<double>& x)
{
    const uint32_t N = (uint32_t)h.size();
    const uint32_t K = (N + L - 1) / L;
    auto in = [&](int64_t i) { return i < 0 ? 0.0 : x[i]; };
    std::vector<double> y;
    if (L == 1 && M > 1)
    {
        for (size_t o = 0; (o + 1) * M <= x.size(); ++o)
        {
            const uint32_t pos = (uint32_t)(((o + 1) * M) % N);
            double lane[2] = {0.0, 0.0};
            for (uint32_t k = 0; k < N; ++k)
                lane[((pos + k) % N) & 1] += h[k] * in((int64_t)((o + 1) * M) - N + k);
            y.push_back(lane[0] + lane[1]);
        }
        return y;
    }
    auto coef = [&](uint32_t i) { return i < N ? h[i] * L : 0.0; };
    if (M == 1)
    {
        for (size_t n = 0; n < x.size(); ++n)
        {
            const uint32_t pos = (uint32_t)((K - n % K) % K);
            for (uint32_t p = 0; p < L; ++p)
            {
                double lane[2] = {0.0, 0.0};
                for (uint32_t a = 0; a < K; ++a)
                    lane[((pos + a) % K) & 1] += coef(p + a * L) * in((int64_t)n - a);
                y.push_back(lane[0] + lane[1]);
            }
        }
        return y;
    }
    for (size_t i = 0; i < x.size() * L / M; ++i)
    {
        const uint32_t phase = (uint32_t)((i * M) % L);
        double acc = 0.0;
        for (uint32_t t = 0; t < K; ++t)
            acc += (double)(h.size() > phase + t * L ? h[phase + t * L] * L : 0.0) * in((int64_t)(i * M / L) - t);
        y.push_back(acc);
    }
    return y;
}

TEST(SrcStage, SummationOrderIsExact)
{
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> decade(-8, 8);
    for (const Shape& sh : kShapes)
    {
        std::vector<double> x = RandomSignal(sh.down * 50, 3);
        for (double& v : x)
            v *= std::pow(10.0, decade(gen));
        const std::vector<double> h = RandomTaps(sh.taps, 9);
        const std::string path = TempPath("order");
        WriteCoefficients(path, sh.up, sh.down, h);
        const std::vector<double> want = OrderModel(h, sh.up, sh.down, x);
        for (bool reference : {true, false})
        {
            const std::vector<double> got = RunStage(path, x, {sh.down * 50}, reference);
            ASSERT_EQ(want.size(), got.size());
            EXPECT_EQ(0, std::memcmp(want.data(), got.data(), sizeof(double) * want.size()))
                << sh.up << "/" << sh.down << " N " << sh.taps << (reference ? " reference" : " fast");
        }
        unlink(path.c_str());
    }
}

TEST(SrcStage, FastPathsEqualTheReferenceBitForBitWhateverTheBlocks)
{
    for (const Shape& sh : kShapes)
    {
        const std::string path = TempPath("bits");
        WriteCoefficients(path, sh.up, sh.down, RandomTaps(sh.taps, sh.taps));
        const std::vector<double> x = RandomSignal(sh.down * 300, 11);
        const std::vector<double> ref = RunStage(path, x, {sh.down * 300}, true);
        const std::vector<uint32_t> splits[] = {
            {sh.down * 300}, {sh.down}, {sh.down * 7, sh.down, sh.down * 64}, {sh.down * 3, sh.down * 129}};
        for (const std::vector<uint32_t>& split : splits)
            for (bool reference : {true, false})
            {
                const std::vector<double> got = RunStage(path, x, split, reference);
                ASSERT_EQ(ref.size(), got.size());
                EXPECT_EQ(0, std::memcmp(ref.data(), got.data(), sizeof(double) * ref.size()))
                    << sh.up << "/" << sh.down << " N " << sh.taps << " first block " << split[0];
            }

        // Both paths leave the same history: switching between calls changes nothing,
        // and a copy made on the way continues exactly like its source.
        QDspSrcStage a;
        ASSERT_EQ(0, a.Init(path));
        std::vector<double> mixed(ref.size() + 16);
        size_t out = 0;
        const uint32_t n = sh.down * 30;
        QDspSrcStage copy;
        for (size_t in = 0, call = 0; in < x.size(); in += n, ++call)
        {
            a.SetReferenceKernels(call % 3 == 1);
            if (call == 4)
                copy = a;
            a.Process(mixed.data() + out, x.data() + in, n);
            out += OutputsFor(sh.up, sh.down, n);
        }
        EXPECT_EQ(0, std::memcmp(ref.data(), mixed.data(), sizeof(double) * ref.size())) << sh.up << "/" << sh.down;
        std::vector<double> rest(ref.size());
        const size_t copyIn = 4 * n;
        copy.Process(rest.data(), x.data() + copyIn, (uint32_t)(x.size() - copyIn));
        const size_t copyOut = OutputsFor(sh.up, sh.down, copyIn);
        EXPECT_EQ(0, std::memcmp(ref.data() + copyOut, rest.data(), sizeof(double) * (ref.size() - copyOut)));
        unlink(path.c_str());
    }
}

// Every kernel level the processor has against the scalar reference, bit for bit: each kind,
// with lengths that leave whole decimation tiles and a remainder, tiles of every parity split
// (N odd and even, N and M with a common factor), K odd and even, and block splits that start
// calls at awkward ring positions. A level the processor lacks is skipped; the AVX-512 code also
// runs emulated (compiled for this processor, QDSP_CPU_LEVEL_COUNT here), so its logic is
// checked everywhere. Calls with enough work run on several threads, however few the processor has.
class SrcStageLevel : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        QDspSetParallelThreads(4);
        QDspSetParallelChunkCost(1u << 18);
    }
    void TearDown() override
    {
        QDspSetParallelThreads(0);
        QDspSetParallelChunkCost(0);
        QDspOverrideSrcKernels(nullptr);
        QDspForceCpuLevel(QDspDetectCpuLevel());
    }
};

TEST_P(SrcStageLevel, EveryKernelEqualsTheReferenceBitForBit)
{
    const bool emulated = GetParam() == QDSP_CPU_LEVEL_COUNT;
    const QDspCpuLevel level = emulated ? QDSP_CPU_AVX512 : (QDspCpuLevel)GetParam();
    if (level > QDspDetectCpuLevel() && !emulated)
        GTEST_SKIP() << "this processor has no " << QDspCpuLevelName(level);
    struct Case
    {
        Shape shape;
        uint32_t periods; // input length in multiples of M
    };
    const Case cases[] = {
        {{1, 8, 115}, 9000},
        {{1, 4, 171}, 12000},
        {{1, 6, 99}, 9000},
        {{1, 2, 31}, 4000},
        {{1, 3, 40}, 5000},
        {{1, 5, 3}, 500},
        {{1, 32, 481}, 17000},
        {{2, 1, 31}, 3000},
        {{2, 1, 29}, 500},
        {{3, 1, 20}, 1000},
        {{1, 1, 64}, 2000},
        {{160, 147, 1601}, 90},
        {{147, 320, 1471}, 60},
        {{3, 2, 47}, 2000},
        {{2, 3, 45}, 2000},
        {{147, 10, 2179}, 300},
        {{5, 7, 61}, 700},
        {{7, 5, 3}, 700},
        // Long enough that the work of one call is split over threads.
        {{147, 320, 30001}, 120},
        {{2, 1, 2048}, 3000},
        {{1, 4, 4000}, 9000},
    };
    for (const Case& c : cases)
    {
        const Shape& sh = c.shape;
        const std::string path = TempPath("level");
        WriteCoefficients(path, sh.up, sh.down, RandomTaps(sh.taps, sh.taps + 1));
        const std::vector<double> x = RandomSignal((size_t)sh.down * c.periods, sh.taps);
        const std::vector<double> ref = RunStage(path, x, {sh.down * c.periods}, true);
        QDspForceCpuLevel(level);
        QDspOverrideSrcKernels(emulated ? &kSrcKernelsEmulatedAvx512 : nullptr);
        QDspSrcStage probe;
        ASSERT_EQ(0, probe.Init(path));
        EXPECT_EQ(level, probe.GetCpuLevel());
        const std::vector<uint32_t> splits[] = {
            {sh.down * c.periods}, {sh.down * 13, sh.down, sh.down * 977}, {sh.down * 4099, sh.down * 3}};
        for (const std::vector<uint32_t>& split : splits)
        {
            const std::vector<double> got = RunStage(path, x, split, false);
            ASSERT_EQ(ref.size(), got.size());
            size_t first = 0;
            while (first < ref.size() && std::memcmp(&ref[first], &got[first], sizeof(double)) == 0)
                ++first;
            EXPECT_EQ(ref.size(), first) << QDspCpuLevelName(level) << " " << sh.up << "/" << sh.down << " N "
                                         << sh.taps << " first block " << split[0] << ": output " << first
                                         << " differs";
        }
        QDspOverrideSrcKernels(nullptr);
        QDspForceCpuLevel(QDspDetectCpuLevel());
        unlink(path.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, SrcStageLevel,
                         testing::Values((int)QDSP_CPU_BASELINE, (int)QDSP_CPU_AVX2, (int)QDSP_CPU_AVX512,
                                         (int)QDSP_CPU_LEVEL_COUNT),
                         [](const testing::TestParamInfo<int>& tested)
                         {
                             return tested.param == QDSP_CPU_LEVEL_COUNT ? std::string("avx512_emulated")
                                                                         : std::string(QDspCpuLevelName(tested.param));
                         });

TEST(SrcStage, ForcedLevelIsCappedAtTheProcessorsAndNamed)
{
    const QDspCpuLevel detected = QDspDetectCpuLevel();
    EXPECT_EQ(detected, QDspForceCpuLevel(QDSP_CPU_AVX512));
    EXPECT_EQ(detected, QDspGetCpuLevel());
    EXPECT_EQ(QDSP_CPU_BASELINE, QDspForceCpuLevel(QDSP_CPU_BASELINE));
    EXPECT_EQ(QDSP_CPU_BASELINE, QDspGetCpuLevel());
    QDspForceCpuLevel(detected);
    EXPECT_STREQ("baseline", QDspCpuLevelName(QDSP_CPU_BASELINE));
    EXPECT_STREQ("avx2", QDspCpuLevelName(QDSP_CPU_AVX2));
    EXPECT_STREQ("avx512", QDspCpuLevelName(QDSP_CPU_AVX512));
    EXPECT_STREQ("unknown", QDspCpuLevelName(QDSP_CPU_LEVEL_COUNT));
}

} // namespace
