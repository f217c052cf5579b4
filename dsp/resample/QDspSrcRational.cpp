/*
 * Changes the rate by L/M with one tap set per output of a period, a period being M inputs and L
 * outputs. Init stores the sets in output order and tabulates how inputs and outputs interleave,
 * so the scalar paths only step counters by one. Fast hands groups of whole periods to RunGroup,
 * which lays them side by side for the vector kernel. The ring, its position, m_phase and
 * m_inCounter carry the state between calls, and Fast leaves them untouched when it returns false.
 */
#include "QDspSrcRational.h"

#include <atomic>
#include <cmath>

#include "QDspParallel.h"
#include "QDspSrcCoefficientFile.h"
#include "QDspSrcRing.h"

uint64_t QDspSrcRational::TableSize(uint32_t L, uint32_t M, uint32_t N)
{
    const uint64_t K = (uint64_t)std::ceil((double)N / L);
    return 2 * K * L + (M + K) * (uint64_t)QDSP_SRC_MAX_LANES + K + L + 2 * (uint64_t)M;
}

int QDspSrcRational::Init(const double* h, uint32_t L, uint32_t M, uint32_t K)
{
    m_up = L;
    m_down = M;
    m_tapsPerPhase = K;
    m_phase = m_ringPos = m_inCounter = 0;
    m_phaseSets = std::make_shared<QDspNChAudioBuffer<double>>();
    if (!m_phaseSets->Resize(L, K) || !m_ring.Resize(K) || !m_newestOf.Resize(L) || !m_history.Resize(K))
        return QDSP_STAGE_NO_MEMORY;
    m_ring.Clear();
    // With L = 3 and M = 2, outputs 0, 1 and 2 start at taps 0, 2 and 1, and their newest inputs
    // are 0, 0 and 1. The products are formed in 64 bits because p * M can exceed 32.
    for (uint32_t p = 0; p < L; ++p)
    {
        const uint32_t offset = (uint32_t)(((uint64_t)p * M) % L);
        double* s = m_phaseSets->Channel(p);
        for (uint32_t j = 0; j < K; ++j)
            s[j] = h[offset + j * L];
        m_newestOf[p] = (uint32_t)(((uint64_t)p * M) / L);
    }
    if (M < L)
    {
        if (!m_outPerIn.Resize(M))
            return QDSP_STAGE_NO_MEMORY;
        m_outPerIn.Clear();
        uint32_t entry = 0;
        m_outPerIn[0] = 1;
        // Counts the outputs that share a newest input. L = 3 and M = 2 give {2, 1}, which adds up
        // to L. As M < L, the input index grows by at most one per output, so no input of a period
        // is left without an output.
        for (uint32_t i = 1; i < L; ++i)
        {
            if ((uint64_t)i * M / L == (uint64_t)(i - 1) * M / L)
                ++m_outPerIn[entry];
            else if (entry + 1 < M)
                m_outPerIn[++entry] = 1;
        }
    }
    else
    {
        if (!m_extraIn.Resize(L))
            return QDSP_STAGE_NO_MEMORY;
        // The distance to the next output's input, less the one input that each output consumes
        // itself. L = 2 and M = 5 give {1, 2}: two inputs consumed and three skipped make up the
        // period of five.
        for (uint32_t b = 0; b < L; ++b)
            m_extraIn[b] = (int)((uint64_t)(b + 1) * M / L - (uint64_t)b * M / L) - 1;
    }
    return QDSP_STAGE_OK;
}

void QDspSrcRational::Reference(double* out, const double* in, uint32_t inFrames)
{
    if (m_down < m_up)
        ReferenceUp(out, in, inFrames);
    else
        ReferenceDown(out, in, inFrames);
}

void QDspSrcRational::ReferenceUp(double* out, const double* in, uint32_t inFrames)
{
    const uint32_t K = m_tapsPerPhase;
    const uint32_t L = m_up;
    const uint32_t M = m_down;
    double* ring = m_ring.Data();
    for (uint32_t i = 0; i < inFrames; ++i)
    {
        ring[m_ringPos] = in[i];
        // The ring stays put while one input serves several outputs; only the phase set changes.
        for (int c = 0; c < m_outPerIn[m_inCounter]; ++c)
        {
            const double* s = m_phaseSets->Channel(m_phase);
            double acc = 0.0;
            uint32_t r = m_ringPos;
            for (uint32_t t = 0; t < K; ++t)
            {
                acc = acc + s[t] * ring[r];
                r = r + 1 == K ? 0 : r + 1;
            }
            *out++ = acc;
            m_phase = m_phase + 1 == L ? 0 : m_phase + 1;
        }
        m_inCounter = m_inCounter + 1 == M ? 0 : m_inCounter + 1;
        m_ringPos = m_ringPos == 0 ? K - 1 : m_ringPos - 1;
    }
}

void QDspSrcRational::ReferenceDown(double* out, const double* in, uint32_t inFrames)
{
    const uint32_t K = m_tapsPerPhase;
    const uint32_t L = m_up;
    double* ring = m_ring.Data();
    const uint32_t outFrames = (uint32_t)((uint64_t)inFrames * L / m_down);
    uint32_t i = 0;
    for (uint32_t o = 0; o < outFrames && i < inFrames; ++o)
    {
        ring[m_ringPos] = in[i++];
        const double* s = m_phaseSets->Channel(m_phase);
        double acc = 0.0;
        uint32_t r = m_ringPos;
        for (uint32_t t = 0; t < K; ++t)
        {
            acc = acc + s[t] * ring[r];
            r = r + 1 == K ? 0 : r + 1;
        }
        *out++ = acc;
        m_ringPos = m_ringPos == 0 ? K - 1 : m_ringPos - 1;
        // Skipped inputs yield no output but still enter the ring, because later outputs have them
        // in their window. With L = 2 and M = 5, output 0 uses input 0, output 1 uses input 2, and
        // output 2 uses input 5.
        for (int e = 0; e < m_extraIn[m_phase] && i < inFrames; ++e)
        {
            ring[m_ringPos] = in[i++];
            m_ringPos = m_ringPos == 0 ? K - 1 : m_ringPos - 1;
        }
        m_phase = m_phase + 1 == L ? 0 : m_phase + 1;
    }
}

// Periods g to g + G - 1 (as many as there are) into z and through the kernel.
void QDspSrcRational::RunGroup(double* out, const double* in, const double* hist, double* z, uint32_t g,
                               uint32_t periods, const QDspSrcKernels& kernels)
{
    const uint32_t K = m_tapsPerPhase;
    const uint32_t M = m_down;
    const uint32_t G = kernels.rationalLanes;
    const uint32_t rows = M + K - 1;
    const double* src[QDSP_SRC_MAX_LANES];
    const uint32_t lanes = periods - g < G ? periods - g : G;
    // Signed, since the first periods reach back before the call. Lane j covers the K - 1 inputs
    // before its period and the M inputs in it, which makes the M + K - 1 rows.
    const int64_t first = (int64_t)g * M - (int64_t)(K - 1); // lane 0's oldest input
    // Later lanes start at later inputs, so checking lane 0 is enough to know that no lane needs
    // hist. The group must also be full, as every lane pointer is read.
    if (lanes == G && first >= 0 && G == kernels.interleaveLanes)
    {
        for (uint32_t j = 0; j < G; ++j)
            src[j] = in + first + (int64_t)j * M;
        kernels.interleave(z, src, rows);
    }
    else
        for (uint32_t j = 0; j < G; ++j)
        {
            double* zj = z + j;
            // Past the last period there is no input to read, so the lane is filled with zeros.
            if (j >= lanes)
            {
                for (uint32_t u = 0; u < rows; ++u)
                    zj[(uint64_t)u * G] = 0.0;
                continue;
            }
            const int64_t base = first + (int64_t)j * M;
            uint32_t u = 0;
            // With K = 8 and M = 5 in group 0, lane 0 starts at input -7 and takes hist[0] to
            // hist[6], while lane 1 starts at -2 and takes hist[5] and hist[6]. Both then go on
            // from in[0].
            for (; u < rows && base + u < 0; ++u)
                zj[(uint64_t)u * G] = hist[base + u + K - 1];
            for (; u < rows; ++u)
                zj[(uint64_t)u * G] = in[base + u];
        }
    kernels.rational(out + (uint64_t)g * m_up, z, m_phaseSets->Channels(), m_newestOf.Data(), K, m_up, lanes);
}

// Leaves the ring, its position and the counters exactly as the reference would.
bool QDspSrcRational::Fast(double* out, const double* in, uint32_t inFrames, const QDspSrcKernels& kernels)
{
    const uint32_t K = m_tapsPerPhase;
    const uint32_t L = m_up;
    const uint32_t M = m_down;
    // Each lane begins at phase 0 and covers a full period, so a call that starts or ends inside
    // one is refused. After whole periods both counters are back at 0, which is why only the ring
    // needs updating below. Down-sampling leaves m_inCounter at 0 throughout.
    if (m_phase != 0 || m_inCounter != 0 || inFrames % M != 0)
        return false;
    double* ring = m_ring.Data();
    double* hist = m_history.Data(); // hist[K - 1 + i] is input i for i from -(K - 1) to -1
    for (uint32_t a = 0; a + 1 < K; ++a)
        hist[K - 2 - a] = ring[QDspWrap((uint64_t)m_ringPos + 1 + a, K)];

    const uint32_t G = kernels.rationalLanes;
    const uint32_t periods = inFrames / M;
    const uint32_t rows = M + K - 1;
    // Rounds up, so the last group may be partial: 10 periods with G = 8 make two groups, the
    // second with 2 lanes in use.
    const uint32_t groups = (periods + G - 1) / G;
    std::atomic<bool> ok{true};
    // Groups are independent: each has its own interleaved rows and outputs.
    QDspParallelFor(groups, (uint64_t)L * K * G * kernels.costScale,
                    [&](uint32_t begin, uint32_t end)
                    {
                        double* z = QDspChunkScratch((uint64_t)rows * G);
                        if (!z)
                        {
                            ok = false;
                            return;
                        }
                        // The groups of one range reuse z, as RunGroup fills all its rows before
                        // the kernel reads them.
                        for (uint32_t n = begin; n < end; ++n)
                            RunGroup(out, in, hist, z, n * G, periods, kernels);
                    });
    if (!ok)
        return false;
    m_ringPos = QDspStoreNewestBackwards(ring, m_ringPos, in, inFrames, K);
    return true;
}
