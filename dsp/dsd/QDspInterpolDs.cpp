#include "QDspInterpolDs.h"

#include <cmath>
#include <cstring>

#include "QDspCpuLevel.h"
#include "QDspLogMessage.h"
#include "QDspRandomSeed.h"
#include "QDspRateIndex.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const double QDspInterpolDs::PEAK_SQUARE_FLOOR = 4.6566128730773926e-09;

namespace
{
// One loop design per type and rate: a are the feedback coefficients of the
// output bit, g the resonators. The input feed-in b equals a, plus 1.0 for the
// quantiser input, before scaling by the half gain. Digits give back the exact doubles.
struct CoefficientRow
{
    uint32_t rate;
    int order;
    double ditherAmplitude;
    double a[10];
    double g[5];
};

const CoefficientRow kRows[3][2] = {
    {
        {2822400,
         6,
         0.2,
         {3.4308940472787644e-05, 0.0007034023338991983, 0.007282602846847261, 0.04505404918398619, 0.21507091247009566,
          0.5250182066159698},
         {0.00011287315460362102, 0.000866620741994506, 0.00172341296586076}},
        {5644800,
         6,
         0.2,
         {3.452188306127459e-05, 0.0007030511067391313, 0.007353564158808547, 0.045183330286782786, 0.21594697174026894,
          0.5247372277675907},
         {6.349141074468712e-05, 0.0004874895709150451, 0.0009694807166535924}},
    },
    {
        {2822400,
         8,
         0.2,
         {1.3099747499158133e-07, 4.77476037344389e-06, 8.289472193465905e-05, 0.0009533927954817601,
          0.008062724627397422, 0.045799969482648965, 0.2151012227415352, 0.5252548414405751},
         {6.670222080651378e-05, 0.0005474711712136759, 0.001258028415821233, 0.0018277690875838637}},
        {5644800,
         8,
         0.2,
         {9.16878302204448e-08, 3.4682455302137177e-06, 6.427371006799289e-05, 0.000768017046755672,
          0.006852154191335469, 0.04053740933213447, 0.19845861179878926, 0.5080568297155987},
         {3.7520090447440424e-05, 0.0003079586808909518, 0.0007076734449709132, 0.0010281886373846305}},
    },
    {
        {2822400,
         10,
         0.2,
         {2.7476382101582096e-10, 1.5935138428030555e-08, 4.16170413059025e-07, 7.770933089966819e-06,
          0.0001003221741501394, 0.0010047475254595067, 0.008009366593585688, 0.04475324925895167, 0.21122087788735214,
          0.5223680899880916},
         {4.1794036848674665e-05, 0.0003525145481135805, 0.0009582798926701663, 0.0015513811181413484,
          0.0018549304206492145}},
        {5644800,
         10,
         0.2,
         {1.2615767404136544e-10, 7.824142065222614e-09, 2.275930064723571e-07, 4.5502502500863356e-06,
          6.48645774866404e-05, 0.00069620124749004, 0.006030442138222481, 0.0362606749370819, 0.18349438565548767,
          0.4933792380886318},
         {2.350918154947479e-05, 0.000198291981851062, 0.0005390512740266473, 0.0008727012455926886,
          0.0010434689392186947}},
    },
};

inline uint32_t NextSeed(uint32_t seed)
{
    return seed * 1664525u + 1013904223u;
}

// A float in [1, 2) whose mantissa is the seed's low 23 bits.
inline float UnitFromSeed(uint32_t seed)
{
    uint32_t bits = 0x3F800000u | (seed & 0x007FFFFFu);
    float r;
    std::memcpy(&r, &bits, sizeof r);
    return r;
}
} // namespace

QDspInterpolDs::QDspInterpolDs() {}

std::string QDspInterpolDs::GetErrorText(int code)
{
    switch (code)
    {
    case QDSP_DS_OK: return "No error.";
    case QDSP_DS_BAD_RATE: return "DSD rate not supported.";
    case QDSP_DS_BAD_TYPE: return "Unknown modulator type.";
    case QDSP_DS_ROW_RATE: return "The modulator coefficients do not match the DSD rate.";
    case QDSP_DS_NO_MEMORY: return "Allocation of the modulator failed.";
    default: return QDspFormatString("Unknown error (%i).", code);
    }
}

int QDspInterpolDs::Init(int type, int rate, bool track, bool stabilize, bool dither, bool levels, double gain,
                         int resetThreshold)
{
    if (!QDspIsDsdRate(rate))
        return QDSP_DS_BAD_RATE;
    if (static_cast<unsigned>(type) > 2u)
        return QDSP_DS_BAD_TYPE;
    const CoefficientRow& row = kRows[type][QDspIndexFromRate(rate) - QDSP_FIRST_DSD_RATE_INDEX];
    if (row.rate != static_cast<uint32_t>(rate))
        return QDSP_DS_ROW_RATE;

    const int n = row.order;
    QDspScalarAudioBuffer<double> state(n), a(n), b(n + 1), g(n / 2);
    if (state.IsEmpty() || a.IsEmpty() || b.IsEmpty() || g.IsEmpty())
        return QDSP_DS_NO_MEMORY;

    m_track = track;
    m_stabilize = stabilize;
    m_dither = dither;
    m_levels = levels;
    m_outputByte = 0;
    m_bitMask = 128;
    m_historyPosition = 0;
    m_sampleCounter = 0;
    m_halfGain = static_cast<float>(gain * 0.5);
    m_ditherSeed1 = QDspRandomSeed();
    m_ditherSeed2 = QDspRandomSeed();
    for (int i = 0; i < HISTORY_BITS; ++i)
        m_bitHistory[i] = static_cast<uint8_t>(i % 2);
    m_ones = HISTORY_BITS / 2;
    m_resetThreshold = resetThreshold;
    m_order = n;

    m_ditherAmplitude = row.ditherAmplitude;
    const double halfGain = m_halfGain;
    for (int i = 0; i < n; ++i)
    {
        a[i] = row.a[i];
        b[i] = row.a[i] * halfGain;
    }
    b[n] = 1.0 * halfGain;
    for (int k = 0; k < n / 2; ++k)
        g[k] = row.g[k];
    m_state = state;
    m_a = a;
    m_b = b;
    m_g = g;
    m_quantiserValue = 0.0;

    // The level window starts here; its peak starts at the floor so that a
    // silent first point records the floor and not minus infinity.
    m_peakImbalance = 0;
    m_peakInputSquare = PEAK_SQUARE_FLOOR;
    m_pointResets = 0;

    // Assignment reallocates only on a size change; a failure there leaves an array short.
    if (m_state.Count() != (uint32_t)n || m_a.Count() != (uint32_t)n || m_b.Count() != (uint32_t)n + 1 ||
        m_g.Count() != (uint32_t)n / 2)
    {
        m_kernel = nullptr;
        return QDSP_DS_NO_MEMORY;
    }

    if (m_stabilize)
        m_track = true;
    // Every level runs the same 128-bit lane pairs in the same order, so the bits never depend
    // on it; from AVX2 on the VEX encoding's three-operand forms shorten the loop.
    const bool avx2 = QDspGetCpuLevel() >= QDSP_CPU_AVX2;
    switch (n)
    {
    case 6: m_kernel = avx2 ? ChooseKernel<6, true>() : ChooseKernel<6, false>(); break;
    case 8: m_kernel = avx2 ? ChooseKernel<8, true>() : ChooseKernel<8, false>(); break;
    default: m_kernel = avx2 ? ChooseKernel<10, true>() : ChooseKernel<10, false>(); break;
    }
    return QDSP_DS_OK;
}

template <bool AVX2, int N, bool DITHER, bool TRACK, bool STABILIZE, bool LEVELS>
QDspInterpolDs::Kernel QDspInterpolDs::KernelOf()
{
    if constexpr (AVX2)
        return &QDspInterpolDs::RunAvx2<N, DITHER, TRACK, STABILIZE, LEVELS>;
    else
        return &QDspInterpolDs::Run<N, DITHER, TRACK, STABILIZE, LEVELS>;
}

template <int N, bool AVX2> QDspInterpolDs::Kernel QDspInterpolDs::ChooseKernel() const
{
    if (m_levels)
        return m_dither ? KernelOf<AVX2, N, true, true, true, true>() : KernelOf<AVX2, N, false, true, true, true>();
    if (!m_track)
        return m_dither ? KernelOf<AVX2, N, true, false, false, false>()
                        : KernelOf<AVX2, N, false, false, false, false>();
    if (!m_stabilize)
        return m_dither ? KernelOf<AVX2, N, true, true, false, false>()
                        : KernelOf<AVX2, N, false, true, false, false>();
    return m_dither ? KernelOf<AVX2, N, true, true, true, false>() : KernelOf<AVX2, N, false, true, true, false>();
}

void QDspInterpolDs::Process(char* out, const double* in, uint32_t count, int stride)
{
    if (!m_kernel || count == 0 || !out || !in)
        return;
    (this->*m_kernel)(out, in, count, stride);
}

void QDspInterpolDs::TakeLevelPoint()
{
    // A window that saw nothing above the floor records the floor.
    double peak = m_peakInputSquare > PEAK_SQUARE_FLOOR ? m_peakInputSquare : PEAK_SQUARE_FLOOR;
    double inputLevel = 10.0 * std::log10(peak) + 6.0206f;
    double modulationLevel = 20.0 * std::log10(static_cast<double>(m_peakImbalance)) + 3.1 - 27.60422483423212;
    m_status.AddPoint(static_cast<float>(inputLevel), static_cast<float>(modulationLevel), m_pointResets);
    m_peakInputSquare = PEAK_SQUARE_FLOOR;
    m_sampleCounter = 0;
    m_pointResets = 0;
    m_peakImbalance = 0;
}

namespace
{
// Lane pairs for the loop filter. Lane 0 holds the state as it becomes when the
// current bit is +1, lane 1 when it is -1; the decided state is kept in both lanes.
// Every lane value is computed with exactly the operations, in exactly the order,
// of the one-lane update, so the bits do not depend on this arrangement.
#if defined(__SSE2__)
typedef __m128d Pair;
inline Pair Splat(double v)
{
    return _mm_set1_pd(v);
}
inline Pair MakePair(double lane0, double lane1)
{
    return _mm_set_pd(lane1, lane0);
}
inline Pair Add(Pair p, Pair q)
{
    return _mm_add_pd(p, q);
}
inline Pair Sub(Pair p, Pair q)
{
    return _mm_sub_pd(p, q);
}
inline Pair Mul(Pair p, Pair q)
{
    return _mm_mul_pd(p, q);
}
inline double Lane0(Pair p)
{
    return _mm_cvtsd_f64(p);
}
// From y in both lanes: all ones in lane 0 when y > 0, else in lane 1; up = 1
// when y > 0 (0 for y = 0 or NaN).
inline Pair Decide(Pair y, unsigned& up)
{
    Pair above = _mm_cmpgt_pd(y, _mm_setzero_pd());
    up = static_cast<unsigned>(_mm_movemask_pd(above)) & 1u;
    return _mm_xor_pd(above, _mm_castsi128_pd(_mm_set_epi64x(-1, 0)));
}
// Both lanes take the lane that the decision selected.
inline Pair Pick(Pair candidates, Pair lanes)
{
    Pair kept = _mm_and_pd(candidates, lanes);
    return _mm_or_pd(kept, _mm_shuffle_pd(kept, kept, 1));
}
#else
struct Pair
{
    double lane0, lane1;
};
inline Pair Splat(double v)
{
    return Pair{v, v};
}
inline Pair MakePair(double lane0, double lane1)
{
    return Pair{lane0, lane1};
}
inline Pair Add(Pair p, Pair q)
{
    return Pair{p.lane0 + q.lane0, p.lane1 + q.lane1};
}
inline Pair Sub(Pair p, Pair q)
{
    return Pair{p.lane0 - q.lane0, p.lane1 - q.lane1};
}
inline Pair Mul(Pair p, Pair q)
{
    return Pair{p.lane0 * q.lane0, p.lane1 * q.lane1};
}
inline double Lane0(Pair p)
{
    return p.lane0;
}
inline Pair Decide(Pair y, unsigned& up)
{
    up = y.lane0 > 0.0 ? 1u : 0u;
    return Pair{static_cast<double>(up), 0.0};
}
inline Pair Pick(Pair candidates, Pair lanes)
{
    return Splat(lanes.lane0 != 0.0 ? candidates.lane0 : candidates.lane1);
}
#endif

// The loop filter for both values of the output bit v: c = the new state from
// the decided state s and the input x. av[k] holds a[k] v for v = +1 and -1;
// g0s1 is g[0] s[1], formed ahead of the decision that selects s[1].
template <int N>
inline __attribute__((always_inline)) void Candidates(Pair* __restrict c, const Pair* __restrict s, Pair g0s1, Pair x,
                                                      const Pair* __restrict av, const Pair* __restrict b,
                                                      const Pair* __restrict g)
{
    c[0] = Sub(Add(Sub(s[0], g0s1), Mul(b[0], x)), av[0]);
    c[1] = Sub(Add(Add(c[0], s[1]), Mul(b[1], x)), av[1]);
#pragma GCC unroll 8
    for (int k = 1; k < N / 2; ++k)
    {
        c[2 * k] = Sub(Add(Sub(Add(s[2 * k], c[2 * k - 1]), Mul(g[k], s[2 * k + 1])), Mul(b[2 * k], x)), av[2 * k]);
        c[2 * k + 1] = Sub(Add(Add(c[2 * k], s[2 * k + 1]), Mul(b[2 * k + 1], x)), av[2 * k + 1]);
    }
}
} // namespace

// The per-sample loop. in: count doubles, stride apart; out: one byte per
// eight samples completed, stride apart. The state lives in locals for the
// whole block. The filter update of a sample does not wait for its own bit:
// both outcomes are computed and the bit picks one, which shortens the chain
// from one bit to the next.
template <int N, bool DITHER, bool TRACK, bool STABILIZE, bool LEVELS>
inline __attribute__((always_inline)) void QDspInterpolDs::Loop(char* out, const double* in, uint32_t count, int stride)
{
    constexpr int H = N / 2;
    Pair s[N], av[N], b[N], g[H], zero[N];
#pragma GCC unroll 10
    for (int k = 0; k < N; ++k)
    {
        s[k] = Splat(m_state[k]);
        av[k] = MakePair(m_a[k] * 1.0, m_a[k] * -1.0);
        b[k] = Splat(m_b[k]);
        zero[k] = Splat(0.0);
    }
#pragma GCC unroll 5
    for (int k = 0; k < H; ++k)
        g[k] = Splat(m_g[k]);
    const Pair bn = Splat(m_b[N]);
    Pair g0s1 = Mul(g[0], s[1]);
    uint8_t history[HISTORY_BITS];
    std::memcpy(history, m_bitHistory, sizeof history);

    const double amplitude = m_ditherAmplitude;
    const double halfGain = m_halfGain;
    const int32_t threshold = m_resetThreshold;
    uint32_t seed1 = m_ditherSeed1, seed2 = m_ditherSeed2;
    uint32_t position = m_historyPosition;
    int32_t ones = m_ones, imbalance = m_imbalance, peakImbalance = m_peakImbalance;
    double peakSquare = m_peakInputSquare;
    uint32_t counter = m_sampleCounter;
    unsigned byte = m_outputByte, mask = m_bitMask;
    unsigned up = m_quantiserValue > 0.0 ? 1u : 0u;

    // With the level history on, the samples run in stretches that end at the
    // next level point, so the per-sample loop carries no point test.
    while (count > 0)
    {
        const uint32_t run = LEVELS && POINT_SAMPLES - counter < count ? POINT_SAMPLES - counter : count;
        for (uint32_t i = 0; i < run; ++i, in += stride)
        {
            const double x = *in;
            const Pair xx = Splat(x);
            Pair c[N];
            Candidates<N>(c, s, g0s1, xx, av, b, g);
            const Pair g0c1 = Mul(g[0], c[1]);

            Pair y = Add(Mul(xx, bn), s[N - 1]);
            if (DITHER)
            {
                seed1 = NextSeed(seed1);
                seed2 = NextSeed(seed2);
                y = Add(y, Splat(amplitude * static_cast<double>((UnitFromSeed(seed1) + UnitFromSeed(seed2)) - 3.0f)));
            }
            const Pair lanes = Decide(y, up);
            byte |= mask & (0u - up);
            if (TRACK)
            {
                ones += static_cast<int32_t>(up) - history[position];
                history[position] = static_cast<uint8_t>(up);
                position = position == 0 ? HISTORY_BITS - 1 : position - 1;
                imbalance = ones > HISTORY_BITS - ones ? ones : HISTORY_BITS - ones;
                if (imbalance > peakImbalance)
                    peakImbalance = imbalance;
            }
            mask >>= 1;
            if (LEVELS)
            {
                const double scaled = halfGain * x;
                const double q = scaled * scaled;
                peakSquare = q > peakSquare ? q : peakSquare;
            }
            // The next decision waits for s[N - 1] and the next update for g0s1 and s[0]:
            // those are picked first.
            s[N - 1] = Pick(c[N - 1], lanes);
            g0s1 = Pick(g0c1, lanes);
#pragma GCC unroll 10
            for (int k = 0; k < N - 1; ++k)
                s[k] = Pick(c[k], lanes);
            // The stabiliser clears the state before this sample's update: the
            // update then starts from zero instead.
            if (STABILIZE && __builtin_expect(imbalance > threshold, 0))
            {
                ++m_resets;
                ++m_pointResets;
                Candidates<N>(c, zero, Mul(g[0], zero[1]), xx, av, b, g);
#pragma GCC unroll 10
                for (int k = 0; k < N; ++k)
                    s[k] = Pick(c[k], lanes);
                g0s1 = Mul(g[0], s[1]);
            }
            if (mask == 0)
            {
                *out = static_cast<char>(byte);
                out += stride;
                byte = 0;
                mask = 128;
            }
        }

        count -= run;
        if (LEVELS)
        {
            counter += run;
            if (counter == POINT_SAMPLES)
            {
                m_peakImbalance = peakImbalance;
                m_peakInputSquare = peakSquare;
                TakeLevelPoint();
                peakImbalance = m_peakImbalance;
                peakSquare = m_peakInputSquare;
                counter = 0;
            }
        }
    }
    for (int k = 0; k < N; ++k)
        m_state[k] = Lane0(s[k]);
    m_quantiserValue = up ? 1.0 : -1.0;
    std::memcpy(m_bitHistory, history, sizeof history);
    m_ditherSeed1 = seed1;
    m_ditherSeed2 = seed2;
    m_historyPosition = position;
    m_ones = ones;
    m_imbalance = imbalance;
    m_peakImbalance = peakImbalance;
    m_peakInputSquare = peakSquare;
    m_sampleCounter = counter;
    m_outputByte = static_cast<uint8_t>(byte);
    m_bitMask = static_cast<uint8_t>(mask);
}

template <int N, bool DITHER, bool TRACK, bool STABILIZE, bool LEVELS>
void QDspInterpolDs::Run(char* out, const double* in, uint32_t count, int stride)
{
    Loop<N, DITHER, TRACK, STABILIZE, LEVELS>(out, in, count, stride);
}

// No FMA at this level either: the products and sums stay separate roundings.
#if defined(__x86_64__) || defined(__i386__)
#define QDSP_DS_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define QDSP_DS_TARGET_AVX2
#endif
template <int N, bool DITHER, bool TRACK, bool STABILIZE, bool LEVELS>
QDSP_DS_TARGET_AVX2 void QDspInterpolDs::RunAvx2(char* out, const double* in, uint32_t count, int stride)
{
    Loop<N, DITHER, TRACK, STABILIZE, LEVELS>(out, in, count, stride);
}
