/*
 * Turns each input sample into L outputs, either one at a time over a ring or in chunks that may
 * run in parallel. Init splits the taps into one set per phase and must succeed before either path
 * runs. The ring and its position are the only history carried between calls, so the two paths can
 * alternate. Fast moves them only once its outputs are complete, so after a false return Reference
 * can run the same call from the start.
 */
#include "QDspSrcInterpolator.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "QDspParallel.h"
#include "QDspSrcCoefficientFile.h"
#include "QDspSrcRing.h"

namespace
{
// Inputs per chunk of the fast path.
const uint32_t kChunk = 512;
} // namespace

uint64_t QDspSrcInterpolator::TableSize(uint32_t L, uint32_t, uint32_t N)
{
    // Rounds up so that a partly filled last row of taps counts: N = 10 and L = 4 give K = 3.
    const uint64_t K = (uint64_t)std::ceil((double)N / L);
    return 2 * (uint64_t)L * (K + 2) + 2 * (K + kChunk + QDSP_SRC_MAX_LANES);
}

int QDspSrcInterpolator::Init(const double* h, uint32_t L, uint32_t K)
{
    m_up = L;
    m_tapsPerPhase = K;
    m_ringPos = 0;
    m_phasePairs = std::make_shared<std::vector<QDspNChAudioBuffer<double>>>(L);
    QDspScalarAudioBuffer<double> set;
    if (!set.Resize(K))
        return QDSP_STAGE_NO_MEMORY;
    for (uint32_t p = 0; p < L; ++p)
    {
        // With L = 2 and K = 3, phase 1 collects h[1], h[3] and h[5], so h must hold all K * L
        // entries.
        for (uint32_t j = 0; j < K; ++j)
            set[j] = h[p + j * L];
        if (!QDspLoadPhaseCoefficients((*m_phasePairs)[p], set.Data(), K, (double)L))
            return QDSP_STAGE_NO_MEMORY;
    }
    if (!m_ring.Resize(K + 1) || !m_scratch.Resize(K + kChunk + QDSP_SRC_MAX_LANES))
        return QDSP_STAGE_NO_MEMORY;
    m_ring.Clear();
    m_coefs.assign(L, nullptr);
    return QDSP_STAGE_OK;
}

void QDspSrcInterpolator::Reference(double* out, const double* in, uint32_t inFrames)
{
    const uint32_t K = m_tapsPerPhase;
    const uint32_t L = m_up;
    double* ring = m_ring.Data();
    for (uint32_t i = 0; i < inFrames; ++i)
    {
        ring[m_ringPos] = in[i];
        for (uint32_t p = 0; p < L; ++p)
            *out++ = QDspPairDot(ring, K, m_ringPos, (*m_phasePairs)[p].Channel(0), (*m_phasePairs)[p].Channel(1));
        // Wraps within K, so this path never writes the spare slot K.
        m_ringPos = m_ringPos == 0 ? K - 1 : m_ringPos - 1;
    }
}

// Leaves the ring and its position exactly as the reference would, so either may run the next call.
bool QDspSrcInterpolator::Fast(double* out, const double* in, uint32_t inFrames, const QDspSrcKernels& kernels)
{
    const uint32_t K = m_tapsPerPhase;
    const uint32_t L = m_up;
    if (K & 1)
        return false;
    double* x = m_scratch.Data(); // x[K - 1 + i] is input i of the call, i < 0
    double* ring = m_ring.Data();
    // m_ringPos is the next slot to write, so the newest older input sits one past it. With K = 4
    // and m_ringPos = 1, slots 2, 3 and 0 go to x[2], x[1] and x[0].
    for (uint32_t a = 0; a + 1 < K; ++a)
        x[K - 2 - a] = ring[QDspWrap((uint64_t)m_ringPos + 1 + a, K)];
    for (uint32_t p = 0; p < L; ++p)
        m_coefs[p] = (*m_phasePairs)[p].Channel(0);

    // Chunks are independent; those that reach back before the call read the older inputs from a copy.
    const uint32_t chunks = (inFrames + kChunk - 1) / kChunk;
    std::atomic<bool> ok{true};
    QDspParallelFor(chunks, (uint64_t)kChunk * L * K * kernels.costScale,
                    [&](uint32_t begin, uint32_t end)
                    {
                        for (uint32_t c = begin; c < end; ++c)
                        {
                            const uint32_t start = c * kChunk;
                            const uint32_t count = inFrames - start < kChunk ? inFrames - start : kChunk;
                            const double* xc = in + start;
                            // A chunk needs the K - 1 inputs before its start. With K = 600 the
                            // chunks at 0 and 512 are copied, while the one at 1024 reads in
                            // directly.
                            if (start < K - 1)
                            {
                                double* z = QDspChunkScratch((uint64_t)K - 1 + count);
                                if (!z)
                                {
                                    ok = false;
                                    return;
                                }
                                for (uint32_t u = 0; u < K - 1 + count; ++u)
                                    z[u] = start + u < K - 1 ? x[start + u] : in[start + u - (K - 1)];
                                xc = z + K - 1;
                            }
                            kernels.interpolate(out + (uint64_t)start * L, xc, count, m_coefs.data(), K, L);
                        }
                    });
    if (!ok)
        return false;
    // Reads in after out has been written, so the two buffers must not overlap.
    m_ringPos = QDspStoreNewestBackwards(ring, m_ringPos, in, inFrames, K);
    return true;
}
