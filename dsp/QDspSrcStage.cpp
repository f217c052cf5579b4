#include "QDspSrcStage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "QDspBinaryIo.h"
#include "QDspSrcArchitecture.h"

// The vector helpers below are internal and inlined; no vector crosses an ABI boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// Vectors of eight lanes: eight outputs computed side by side, each lane with
// its own accumulators. The compiler splits them for narrower units.
typedef double V8 __attribute__((vector_size(64)));
typedef double V8u __attribute__((vector_size(64), aligned(8)));
typedef long long V8i __attribute__((vector_size(64)));
const uint32_t kLanes = 8;

// Interpolation inputs per chunk and decimation outputs per chunk of the fast paths.
const uint32_t kInterpChunk = 512;
const uint32_t kDecimChunk = 256;

// Kernels are cloned per instruction set and picked at load time. Not under
// ThreadSanitizer: the clones' resolvers run before its runtime is ready.
#if defined(__SANITIZE_THREAD__)
#define QDSP_KERNEL_CLONES
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QDSP_KERNEL_CLONES
#endif
#endif
#ifndef QDSP_KERNEL_CLONES
#define QDSP_KERNEL_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#endif

// An unaligned load of eight doubles. A macro, not a function: clang refuses a
// vector returned by value into the clones that lack AVX-512, inlined or not.
#define QDSP_LOAD8(p) (*reinterpret_cast<const V8u*>(p))

inline uint32_t Wrap(uint64_t v, uint32_t n)
{
    return (uint32_t)(v % n);
}

// Keeps the newest inputs of a block in a ring of K that runs backwards (newest at pos,
// older ones after it); returns the ring position for the next block.
inline uint32_t StoreNewestBackwards(double* ring, uint32_t pos, const double* in, uint32_t inFrames, uint32_t K)
{
    const uint32_t keep = inFrames < K ? inFrames : K;
    pos = Wrap((uint64_t)pos + K - (inFrames - keep) % K, K);
    for (uint32_t i = inFrames - keep; i < inFrames; ++i)
    {
        ring[pos] = in[i];
        pos = pos == 0 ? K - 1 : pos - 1;
    }
    return pos;
}

// Two-copy layout: copy 0 holds c[i] * g at i, copy 1 at i + 1, zeros around,
// so a pairwise dot product can start on any even ring position.
bool QDspLoadPhaseCoefficients(QDspNChAudioBuffer<double>& pair, const double* c, uint32_t n, double g)
{
    if (!pair.Resize(2, (uint64_t)n + 2))
        return false;
    double* c0 = pair.Channel(0);
    double* c1 = pair.Channel(1);
    for (uint32_t i = 0; i < n; ++i)
    {
        c0[i] = c[i] * g;
        c1[i + 1] = c[i] * g;
    }
    return true;
}

// Two-lane dot product over a ring of len entries plus a zero spare slot:
// coefficient k meets ring[(pos + k) mod len]. Lane 0 takes the even ring
// positions, lane 1 the odd ones, each in visiting order.
inline double PairDot(const double* ring, uint32_t len, uint32_t pos, const double* c0, const double* c1,
                      double* lanes)
{
    double l0 = 0.0;
    double l1 = 0.0;
    const double* c = (pos & 1) ? c1 : c0;
    uint32_t idx = 0;
    for (uint32_t r = pos & ~1u; r < len; r += 2, idx += 2)
    {
        l0 = l0 + c[idx] * ring[r];
        l1 = l1 + c[idx + 1] * ring[r + 1];
    }
    if (pos != 0)
    {
        c = ((len - pos) & 1) ? c1 : c0;
        idx = (len + 1 - pos) & ~1u;
        for (uint32_t r = 0; r < pos; r += 2, idx += 2)
        {
            l0 = l0 + c[idx] * ring[r];
            l1 = l1 + c[idx + 1] * ring[r + 1];
        }
    }
    lanes[0] = l0;
    lanes[1] = l1;
    return l0 + l1;
}

// Rational kernels, eight periods at once. z holds the inputs lane-interleaved:
// z[u * 8 + j] is input j * M - (K - 1) + u of the group. Output p of lane j is
// sum over t of set p [t] * input(j * M + newest[p] - t), t from 0 up.
QDSP_KERNEL_CLONES
void RationalGroup(double* out, const double* z, double* const* sets, const uint32_t* newest, uint32_t K,
                   uint32_t L, uint32_t lanes)
{
    uint32_t p = 0;
    for (; p + 4 <= L; p += 4)
    {
        const double* s0 = sets[p];
        const double* s1 = sets[p + 1];
        const double* s2 = sets[p + 2];
        const double* s3 = sets[p + 3];
        const double* z0 = z + (uint64_t)(newest[p] + K - 1) * kLanes;
        const double* z1 = z + (uint64_t)(newest[p + 1] + K - 1) * kLanes;
        const double* z2 = z + (uint64_t)(newest[p + 2] + K - 1) * kLanes;
        const double* z3 = z + (uint64_t)(newest[p + 3] + K - 1) * kLanes;
        V8 a0 = {}, a1 = {}, a2 = {}, a3 = {};
        for (uint32_t t = 0; t < K; ++t)
        {
            const uint64_t back = (uint64_t)t * kLanes;
            a0 = a0 + s0[t] * QDSP_LOAD8(z0 - back);
            a1 = a1 + s1[t] * QDSP_LOAD8(z1 - back);
            a2 = a2 + s2[t] * QDSP_LOAD8(z2 - back);
            a3 = a3 + s3[t] * QDSP_LOAD8(z3 - back);
        }
        for (uint32_t j = 0; j < lanes; ++j)
        {
            double* o = out + (uint64_t)j * L + p;
            o[0] = a0[j];
            o[1] = a1[j];
            o[2] = a2[j];
            o[3] = a3[j];
        }
    }
    for (; p < L; ++p)
    {
        const double* s0 = sets[p];
        const double* z0 = z + (uint64_t)(newest[p] + K - 1) * kLanes;
        V8 a0 = {};
        for (uint32_t t = 0; t < K; ++t)
            a0 = a0 + s0[t] * QDSP_LOAD8(z0 - (uint64_t)t * kLanes);
        for (uint32_t j = 0; j < lanes; ++j)
            out[(uint64_t)j * L + p] = a0[j];
    }
}

// Interpolation with an even K: lane 0 + lane 1 equals E + O, where E sums the
// products of even sample ages and O those of odd ages, both from the newest
// sample on. x[i - a] is the input a samples older than input i; x[-(K - 1)]
// must be readable. Eight consecutive inputs side by side, two phases a pass.
QDSP_KERNEL_CLONES
void InterpolateChunk(double* out, const double* x, uint32_t count, double* const* coefs, uint32_t K, uint32_t L)
{
    uint32_t i0 = 0;
    for (; i0 + kLanes <= count; i0 += kLanes)
    {
        uint32_t p = 0;
        for (; p + 2 <= L; p += 2)
        {
            const double* c0 = coefs[p];
            const double* c1 = coefs[p + 1];
            V8 e0 = {}, o0 = {}, e1 = {}, o1 = {};
            for (uint32_t a = 0; a < K; a += 2)
            {
                const V8 xa = QDSP_LOAD8(x + i0 - a);
                const V8 xb = QDSP_LOAD8(x + i0 - a - 1);
                e0 = e0 + c0[a] * xa;
                o0 = o0 + c0[a + 1] * xb;
                e1 = e1 + c1[a] * xa;
                o1 = o1 + c1[a + 1] * xb;
            }
            const V8 y0 = e0 + o0;
            const V8 y1 = e1 + o1;
            for (uint32_t j = 0; j < kLanes; ++j)
            {
                out[(uint64_t)(i0 + j) * L + p] = y0[j];
                out[(uint64_t)(i0 + j) * L + p + 1] = y1[j];
            }
        }
        for (; p < L; ++p)
        {
            const double* c0 = coefs[p];
            V8 e0 = {}, o0 = {};
            for (uint32_t a = 0; a < K; a += 2)
            {
                e0 = e0 + c0[a] * QDSP_LOAD8(x + i0 - a);
                o0 = o0 + c0[a + 1] * QDSP_LOAD8(x + i0 - a - 1);
            }
            const V8 y0 = e0 + o0;
            for (uint32_t j = 0; j < kLanes; ++j)
                out[(uint64_t)(i0 + j) * L + p] = y0[j];
        }
    }
    for (; i0 < count; ++i0)
        for (uint32_t p = 0; p < L; ++p)
        {
            const double* c = coefs[p];
            double e = 0.0;
            double o = 0.0;
            for (uint32_t a = 0; a < K; a += 2)
            {
                e = e + c[a] * x[(int64_t)i0 - a];
                o = o + c[a + 1] * x[(int64_t)i0 - a - 1];
            }
            out[(uint64_t)i0 * L + p] = e + o;
        }
}

// Decimation, eight consecutive outputs side by side. streams[m][i] is input
// i * M + m counted from the oldest sample of output 0; output j takes
// h[k] * input(j * M + k), k from 0 (oldest) up. Per lane, wrap[j] = N - ring
// position of its oldest sample: with N odd, the parity split of the two lanes
// turns over at k = wrap[j], so acc1 takes even k below it and odd k from it
// on, acc2 the rest; output acc1 + acc2.
QDSP_KERNEL_CLONES
void DecimateGroup(double* out, double* const* streams, uint32_t first, const double* h, uint32_t N, uint32_t M,
                   const long long* wrap, uint32_t lanes)
{
    V8i w;
    for (uint32_t j = 0; j < kLanes; ++j)
        w[j] = wrap[j];
    const bool odd = (N & 1) != 0;
    V8 acc1 = {}, acc2 = {};
    uint32_t m = 0;
    uint32_t i = first;
    for (uint32_t k = 0; k < N; ++k)
    {
        const V8 prod = h[k] * QDSP_LOAD8(streams[m] + i);
        V8i toFirst = (k & 1) ? V8i{} : ~V8i{};
        if (odd)
        {
            const V8i kk = V8i{} + (long long)k;
            toFirst ^= (kk >= w);
        }
        acc1 = acc1 + (V8)((V8i)prod & toFirst);
        acc2 = acc2 + (V8)((V8i)prod & ~toFirst);
        if (++m == M)
        {
            m = 0;
            ++i;
        }
    }
    const V8 y = acc1 + acc2;
    for (uint32_t j = 0; j < lanes; ++j)
        out[j] = y[j];
}

// Four groups of eight outputs (32 consecutive outputs) at once, each with its own
// two accumulators exactly as DecimateGroup forms them: four independent addition
// chains instead of one, so the adder's latency no longer bounds the loop.
QDSP_KERNEL_CLONES
void DecimateGroup4(double* out, double* const* streams, uint32_t first, const double* h, uint32_t N, uint32_t M,
                    const long long* wrap)
{
    V8i w0, w1, w2, w3;
    for (uint32_t j = 0; j < kLanes; ++j)
    {
        w0[j] = wrap[j];
        w1[j] = wrap[kLanes + j];
        w2[j] = wrap[2 * kLanes + j];
        w3[j] = wrap[3 * kLanes + j];
    }
    const bool odd = (N & 1) != 0;
    V8 a0 = {}, b0 = {}, a1 = {}, b1 = {}, a2 = {}, b2 = {}, a3 = {}, b3 = {};
    uint32_t m = 0;
    uint32_t i = first;
    for (uint32_t k = 0; k < N; ++k)
    {
        const double* x = streams[m] + i;
        const double c = h[k];
        const V8 p0 = c * QDSP_LOAD8(x);
        const V8 p1 = c * QDSP_LOAD8(x + kLanes);
        const V8 p2 = c * QDSP_LOAD8(x + 2 * kLanes);
        const V8 p3 = c * QDSP_LOAD8(x + 3 * kLanes);
        const V8i even = (k & 1) ? V8i{} : ~V8i{};
        V8i f0 = even, f1 = even, f2 = even, f3 = even;
        if (odd)
        {
            const V8i kk = V8i{} + (long long)k;
            f0 ^= (kk >= w0);
            f1 ^= (kk >= w1);
            f2 ^= (kk >= w2);
            f3 ^= (kk >= w3);
        }
        a0 = a0 + (V8)((V8i)p0 & f0);
        b0 = b0 + (V8)((V8i)p0 & ~f0);
        a1 = a1 + (V8)((V8i)p1 & f1);
        b1 = b1 + (V8)((V8i)p1 & ~f1);
        a2 = a2 + (V8)((V8i)p2 & f2);
        b2 = b2 + (V8)((V8i)p2 & ~f2);
        a3 = a3 + (V8)((V8i)p3 & f3);
        b3 = b3 + (V8)((V8i)p3 & ~f3);
        if (++m == M)
        {
            m = 0;
            ++i;
        }
    }
    const V8 y0 = a0 + b0, y1 = a1 + b1, y2 = a2 + b2, y3 = a3 + b3;
    for (uint32_t j = 0; j < kLanes; ++j)
    {
        out[j] = y0[j];
        out[kLanes + j] = y1[j];
        out[2 * kLanes + j] = y2[j];
        out[3 * kLanes + j] = y3[j];
    }
}

}  // namespace

int QDspSrcStage::Init(const std::string& path)
{
    m_taps = 0;
    m_kernel = nullptr;
    m_phasePairs.clear();
    m_ringPos = m_phase = m_ratRingPos = m_inCounter = 0;

    if (!QDspIsReadableFile(path))
        return 1;
    std::ifstream f(path.c_str(), std::ios::binary);
    if (!f.is_open())
        return 1;
    uint32_t header[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        QDspReadBinary(f, &header[i], 4);
    const bool headerComplete = (bool)f;
    const uint32_t L = header[0];
    const uint32_t M = header[1];
    const uint32_t N = header[3];
    if (M == 0)
        return 2;
    if (L == 0)
        return 3;
    if (!headerComplete)
        return 4;
    if (N == 0)
        return 6;
    if (L > QDSP_SRC_MAX_FACTOR || M > QDSP_SRC_MAX_FACTOR)
        return 7;
    if (L == M && L > 1)
        return 8;

    // The header is untrusted: check the taps are really there before allocating.
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    if (size < 0 || (uint64_t)size < 16 + 8 * (uint64_t)N)
        return 4;
    f.seekg(16, std::ios::beg);

    const uint32_t K = (uint32_t)std::ceil((double)N / L);
    const bool interpolate = M == 1;
    const bool decimate = !interpolate && L == 1;
    uint64_t table;
    if (interpolate)
        table = 2 * (uint64_t)L * (K + 2) + 2 * ((uint64_t)K + kInterpChunk + kLanes);
    else if (decimate)
        table = 4 * (uint64_t)N + (uint64_t)M * (kDecimChunk + N / M + kLanes + 2) + (uint64_t)kDecimChunk * M;
    else
        table = 2 * (uint64_t)K * L + (uint64_t)(M + K) * kLanes + K + L + 2 * (uint64_t)M;
    if ((uint64_t)K * L > QDSP_SRC_MAX_TABLE || table > QDSP_SRC_MAX_TABLE)
        return 9;

    QDspScalarAudioBuffer<double> h;
    if (!h.Resize(decimate ? N : K * L))
        return 10;
    QDspReadBinary(f, h.Data(), 8 * (size_t)N);
    if ((uint64_t)f.gcount() != 8 * (uint64_t)N)
        return 4;

    m_up = L;
    m_down = M;
    m_tapsPerPhase = K;
    if (!m_laneSums.Resize(2))
        return 10;
    m_laneSums.Clear();
    Kernel kernel;
    if (interpolate)
    {
        m_workLength = K;
        m_phasePairs.resize(L);
        QDspScalarAudioBuffer<double> set;
        if (!set.Resize(K))
            return 10;
        for (uint32_t p = 0; p < L; ++p)
        {
            for (uint32_t j = 0; j < K; ++j)
                set[j] = h[p + j * L];
            if (!QDspLoadPhaseCoefficients(m_phasePairs[p], set.Data(), K, (double)L))
                return 10;
        }
        if (!m_ring.Resize(K + 1) || !m_scratch.Resize(K + kInterpChunk + kLanes))
            return 10;
        kernel = &QDspSrcStage::KernelInterpolate;
    }
    else if (decimate)
    {
        m_workLength = N;
        const uint32_t streamLength = kDecimChunk + N / M + kLanes + 2;
        if (!QDspLoadPhaseCoefficients(m_coefPair, h.Data(), N, 1.0) || !m_ring.Resize(N + 1) ||
            !m_scratch.Resize(M * streamLength) || !m_history.Resize(N + kDecimChunk * M))
            return 10;
        kernel = &QDspSrcStage::KernelDecimate;
    }
    else
    {
        m_workLength = K * L;
        for (uint32_t i = 0; i < N; ++i)
            h[i] = h[i] * (double)L;
        if (!m_phaseSets.Resize(L, K) || !m_ratRing.Resize(K) || !m_outPerIn.Resize(M) || !m_extraIn.Resize(M) ||
            !m_scratch.Resize((M + K) * kLanes) || !m_history.Resize(K) || !m_newestOf.Resize(L))
            return 10;
        for (uint32_t p = 0; p < L; ++p)
        {
            const uint32_t offset = (uint32_t)(((uint64_t)p * M) % L);
            double* s = m_phaseSets.Channel(p);
            for (uint32_t j = 0; j < K; ++j)
                s[j] = h[offset + j * L];
            m_newestOf[p] = (uint32_t)(((uint64_t)p * M) / L);
        }
        if (M < L)
        {
            m_outPerIn.Clear();
            uint32_t entry = 0;
            m_outPerIn[0] = 1;
            for (uint32_t i = 1; i < L; ++i)
            {
                if ((uint64_t)i * M / L == (uint64_t)(i - 1) * M / L)
                    ++m_outPerIn[entry];
                else if (entry + 1 < M)
                    m_outPerIn[++entry] = 1;
            }
            kernel = &QDspSrcStage::KernelRationalUp;
        }
        else
        {
            for (uint32_t b = 0; b < M; ++b)
                m_extraIn[b] = (int)((uint64_t)(b + 1) * M / L - (uint64_t)b * M / L) - 1;
            kernel = &QDspSrcStage::KernelRationalDown;
        }
    }
    m_pointers.assign(L > M ? L : M, nullptr);
    m_taps = N;
    m_kernel = kernel;
    return 0;
}

void QDspSrcStage::Process(double* out, const double* in, uint32_t inFrames)
{
    if (!m_kernel)
        return;
    if (!m_reference)
    {
        if (m_kernel == &QDspSrcStage::KernelInterpolate && FastInterpolate(out, in, inFrames))
            return;
        if (m_kernel == &QDspSrcStage::KernelDecimate && FastDecimate(out, in, inFrames))
            return;
        if ((m_kernel == &QDspSrcStage::KernelRationalUp || m_kernel == &QDspSrcStage::KernelRationalDown) &&
            FastRational(out, in, inFrames))
            return;
    }
    (this->*m_kernel)(out, in, inFrames);
}

double QDspSrcStage::GetLatency() const
{
    return (m_taps - 1.0) / (2.0 * m_down);
}

void QDspSrcStage::KernelInterpolate(double* out, const double* in, uint32_t inFrames)
{
    const uint32_t K = m_workLength;
    const uint32_t L = m_up;
    double* ring = m_ring.Data();
    for (uint32_t i = 0; i < inFrames; ++i)
    {
        ring[m_ringPos] = in[i];
        for (uint32_t p = 0; p < L; ++p)
            *out++ = PairDot(ring, K, m_ringPos, m_phasePairs[p].Channel(0), m_phasePairs[p].Channel(1),
                             m_laneSums.Data());
        m_ringPos = m_ringPos == 0 ? K - 1 : m_ringPos - 1;
    }
}

void QDspSrcStage::KernelDecimate(double* out, const double* in, uint32_t inFrames)
{
    const uint32_t N = m_workLength;
    const uint32_t M = m_down;
    double* ring = m_ring.Data();
    for (uint32_t i = 0; i + M <= inFrames; i += M)
    {
        for (uint32_t m = 0; m < M; ++m)
        {
            ring[m_ringPos] = in[i + m];
            m_ringPos = m_ringPos + 1 == N ? 0 : m_ringPos + 1;
        }
        *out++ = PairDot(ring, N, m_ringPos, m_coefPair.Channel(0), m_coefPair.Channel(1), m_laneSums.Data());
    }
}

void QDspSrcStage::KernelRationalUp(double* out, const double* in, uint32_t inFrames)
{
    const uint32_t K = m_tapsPerPhase;
    const uint32_t L = m_up;
    const uint32_t M = m_down;
    double* ring = m_ratRing.Data();
    for (uint32_t i = 0; i < inFrames; ++i)
    {
        ring[m_ratRingPos] = in[i];
        for (int c = 0; c < m_outPerIn[m_inCounter]; ++c)
        {
            const double* s = m_phaseSets.Channel(m_phase);
            double acc = 0.0;
            uint32_t r = m_ratRingPos;
            for (uint32_t t = 0; t < K; ++t)
            {
                acc = acc + s[t] * ring[r];
                r = r + 1 == K ? 0 : r + 1;
            }
            *out++ = acc;
            m_phase = m_phase + 1 == L ? 0 : m_phase + 1;
        }
        m_inCounter = m_inCounter + 1 == M ? 0 : m_inCounter + 1;
        m_ratRingPos = m_ratRingPos == 0 ? K - 1 : m_ratRingPos - 1;
    }
}

void QDspSrcStage::KernelRationalDown(double* out, const double* in, uint32_t inFrames)
{
    const uint32_t K = m_tapsPerPhase;
    const uint32_t L = m_up;
    double* ring = m_ratRing.Data();
    const uint32_t outFrames = (uint32_t)((uint64_t)inFrames * L / m_down);
    uint32_t i = 0;
    for (uint32_t o = 0; o < outFrames && i < inFrames; ++o)
    {
        ring[m_ratRingPos] = in[i++];
        const double* s = m_phaseSets.Channel(m_phase);
        double acc = 0.0;
        uint32_t r = m_ratRingPos;
        for (uint32_t t = 0; t < K; ++t)
        {
            acc = acc + s[t] * ring[r];
            r = r + 1 == K ? 0 : r + 1;
        }
        *out++ = acc;
        m_ratRingPos = m_ratRingPos == 0 ? K - 1 : m_ratRingPos - 1;
        for (int e = 0; e < m_extraIn[m_phase] && i < inFrames; ++e)
        {
            ring[m_ratRingPos] = in[i++];
            m_ratRingPos = m_ratRingPos == 0 ? K - 1 : m_ratRingPos - 1;
        }
        m_phase = m_phase + 1 == L ? 0 : m_phase + 1;
    }
}

// The fast paths keep the ring, its position and the counters exactly as the
// reference kernels leave them, so either may run the next call.

bool QDspSrcStage::FastRational(double* out, const double* in, uint32_t inFrames)
{
    const uint32_t K = m_tapsPerPhase;
    const uint32_t L = m_up;
    const uint32_t M = m_down;
    if (m_phase != 0 || m_inCounter != 0 || inFrames % M != 0)
        return false;
    const double* ring = m_ratRing.Data();
    double* hist = m_history.Data();  // hist[K - 1 + i] is input i for i from -(K - 1) to -1
    for (uint32_t a = 0; a + 1 < K; ++a)
        hist[K - 2 - a] = ring[Wrap((uint64_t)m_ratRingPos + 1 + a, K)];

    double* z = m_scratch.Data();
    const uint32_t periods = inFrames / M;
    const uint32_t rows = M + K - 1;
    for (uint32_t g = 0; g < periods; g += kLanes)
    {
        const uint32_t lanes = periods - g < kLanes ? periods - g : kLanes;
        for (uint32_t j = 0; j < kLanes; ++j)
        {
            const int64_t base = (int64_t)(g + j) * M - (int64_t)(K - 1);
            double* zj = z + j;
            if (j >= lanes)
            {
                for (uint32_t u = 0; u < rows; ++u)
                    zj[(uint64_t)u * kLanes] = 0.0;
                continue;
            }
            for (uint32_t u = 0; u < rows; ++u)
            {
                const int64_t idx = base + u;
                zj[(uint64_t)u * kLanes] = idx < 0 ? hist[idx + K - 1] : in[idx];
            }
        }
        RationalGroup(out + (uint64_t)g * L, z, m_phaseSets.Channels(), m_newestOf.Data(), K, L, lanes);
    }

    double* w = m_ratRing.Data();
    m_ratRingPos = StoreNewestBackwards(w, m_ratRingPos, in, inFrames, K);
    return true;
}

bool QDspSrcStage::FastInterpolate(double* out, const double* in, uint32_t inFrames)
{
    const uint32_t K = m_workLength;
    const uint32_t L = m_up;
    if (K & 1)
        return false;
    double* x = m_scratch.Data();  // x[K - 1 + i] is input i of the chunk
    const double* ring = m_ring.Data();
    for (uint32_t a = 0; a + 1 < K; ++a)
        x[K - 2 - a] = ring[Wrap((uint64_t)m_ringPos + 1 + a, K)];
    double** coefs = m_pointers.data();
    for (uint32_t p = 0; p < L; ++p)
        coefs[p] = m_phasePairs[p].Channel(0);

    for (uint32_t start = 0; start < inFrames; start += kInterpChunk)
    {
        const uint32_t count = inFrames - start < kInterpChunk ? inFrames - start : kInterpChunk;
        std::memcpy(x + K - 1, in + start, sizeof(double) * count);
        InterpolateChunk(out + (uint64_t)start * L, x + K - 1, count, coefs, K, L);
        std::memmove(x, x + count, sizeof(double) * (K - 1));
    }

    double* w = m_ring.Data();
    m_ringPos = StoreNewestBackwards(w, m_ringPos, in, inFrames, K);
    return true;
}

bool QDspSrcStage::FastDecimate(double* out, const double* in, uint32_t inFrames)
{
    const uint32_t N = m_workLength;
    const uint32_t M = m_down;
    if (N <= M)
        return false;
    const uint32_t hist = N - M;
    const uint32_t outFrames = inFrames / M;
    const uint32_t consumed = outFrames * M;
    double* x = m_history.Data();  // x[hist + i] is input i of the chunk
    const double* ring = m_ring.Data();
    for (uint32_t a = 0; a < hist; ++a)
        x[hist - 1 - a] = ring[Wrap((uint64_t)m_ringPos + N - 1 - a, N)];

    const uint32_t streamLength = kDecimChunk + N / M + kLanes + 2;
    double* scratch = m_scratch.Data();
    const double* h = m_coefPair.Channel(0);
    long long wrap[4 * kLanes];

    for (uint32_t start = 0; start < outFrames; start += kDecimChunk)
    {
        const uint32_t count = outFrames - start < kDecimChunk ? outFrames - start : kDecimChunk;
        const uint32_t fresh = count * M;
        const uint32_t valid = hist + fresh;
        const double* chunk = in + (uint64_t)start * M;  // index hist + i of the chunk's sequence
        // Split into M streams straight from the history and the caller's input, so each
        // input is copied once.
        for (uint32_t m = 0; m < M; ++m)
        {
            double* s = scratch + (uint64_t)m * streamLength;
            const uint32_t fromHistory = std::min(streamLength, hist > m ? (hist - m + M - 1) / M : 0u);
            const uint32_t fromInput = std::min(streamLength, valid > m ? (valid - m + M - 1) / M : 0u);
            uint32_t i = 0;
            for (; i < fromHistory; ++i)
                s[i] = x[i * M + m];
            for (; i < fromInput; ++i)
                s[i] = chunk[i * M + m - hist];
            for (; i < streamLength; ++i)
                s[i] = 0.0;
        }
        double** sp = m_pointers.data();
        for (uint32_t m = 0; m < M; ++m)
            sp[m] = scratch + (uint64_t)m * streamLength;
        for (uint32_t o = 0; o < count;)
        {
            const bool four = count - o >= 4 * kLanes;
            const uint32_t outputs = four ? 4 * kLanes : kLanes;
            // Ring position after each output's inputs; M < N, so one subtraction wraps it.
            uint32_t r = Wrap((uint64_t)m_ringPos + ((uint64_t)start + o + 1) * M, N);
            for (uint32_t j = 0; j < outputs; ++j)
            {
                wrap[j] = N - r;
                r += M;
                if (r >= N)
                    r -= N;
            }
            if (four)
                DecimateGroup4(out + start + o, sp, o, h, N, M, wrap);
            else
                DecimateGroup(out + start + o, sp, o, h, N, M, wrap, count - o < kLanes ? count - o : kLanes);
            o += outputs;
        }
        if (fresh >= hist)
            std::memcpy(x, chunk + fresh - hist, sizeof(double) * hist);
        else
        {
            std::memmove(x, x + fresh, sizeof(double) * (hist - fresh));
            std::memcpy(x + hist - fresh, chunk, sizeof(double) * fresh);
        }
    }

    double* w = m_ring.Data();
    const uint32_t keep = consumed < N ? consumed : N;
    uint32_t pos = Wrap((uint64_t)m_ringPos + (consumed - keep), N);
    for (uint32_t i = consumed - keep; i < consumed; ++i)
    {
        w[pos] = in[i];
        pos = pos + 1 == N ? 0 : pos + 1;
    }
    m_ringPos = pos;
    return true;
}
