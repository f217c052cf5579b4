#include "QDspSrcDecimator.h"

#include <algorithm>
#include <atomic>
#include <numeric>

#include "QDspParallel.h"
#include "QDspSrcCoefficientFile.h"
#include "QDspSrcRing.h"

namespace
{

// Outputs per chunk of the masked path.
const uint32_t kChunk = 256;
// Tile lanes hold at least this many outputs, so a tile's overlap with the next stays small.
const uint32_t kTileTarget = 128;
// Larger tiles are not worth their memory: the masked path runs instead.
const uint64_t kMaxTile = 1u << 19;

uint32_t TileOutputs(uint32_t M, uint32_t N)
{
    if (N <= M)
        return 0;
    const uint32_t period = (N & 1) ? N / std::gcd(N, M) : 1;
    const uint32_t S = period * std::max(1u, kTileTarget / period);
    const uint64_t rows = (uint64_t)(S - 1) * M + N;
    return rows * QDSP_SRC_MAX_LANES <= kMaxTile ? S : 0;
}

uint32_t StreamLength(uint32_t M, uint32_t N)
{
    return kChunk + N / M + QDSP_SRC_MAX_LANES + 2;
}

} // namespace

uint64_t QDspSrcDecimator::TableSize(uint32_t, uint32_t M, uint32_t N)
{
    const uint32_t S = TileOutputs(M, N);
    const uint64_t tile = S ? ((uint64_t)(S - 1) * M + N) * QDSP_SRC_MAX_LANES : 0;
    const uint64_t laneStep = (uint64_t)S * M;
    const uint64_t head =
        S ? std::min<uint64_t>(QDSP_SRC_MAX_LANES, (N - M + laneStep - 1) / laneStep) * ((uint64_t)(S - 1) * M + N) : 0;
    return 2 * ((uint64_t)N + 2) + N + 1 + N + tile + (uint64_t)M * StreamLength(M, N) + std::max<uint64_t>(1, head);
}

int QDspSrcDecimator::Init(const double* h, uint32_t M, uint32_t N, const QDspSrcKernels& kernels)
{
    m_down = M;
    m_taps = N;
    m_ringPos = 0;
    m_tileOutputs = TileOutputs(M, N);
    m_tileLanes = kernels.decimateLanes;
    m_tileDoubles = m_tileOutputs ? ((uint64_t)(m_tileOutputs - 1) * M + N) * m_tileLanes : 0;
    // Lanes of the first tile that start in the older samples, each a whole lane long.
    const uint64_t hist = N > M ? N - M : 0;
    const uint64_t laneStep = (uint64_t)m_tileOutputs * M;
    const uint64_t headLanes = m_tileOutputs ? std::min<uint64_t>(m_tileLanes, (hist + laneStep - 1) / laneStep) : 0;
    const uint64_t rows = m_tileOutputs ? (uint64_t)(m_tileOutputs - 1) * M + N : 0;
    m_coefPair = std::make_shared<QDspNChAudioBuffer<double>>();
    if (!QDspLoadPhaseCoefficients(*m_coefPair, h, N, 1.0) || !m_ring.Resize(N + 1) ||
        !m_history.Resize(N > M ? N - M : 1) || !m_streams.Resize(M * StreamLength(M, N)) ||
        !m_headLanes.Resize(std::max<uint64_t>(1, headLanes * rows)))
        return QDSP_STAGE_NO_MEMORY;
    m_ring.Clear();
    m_streamPointers.assign(M, nullptr);
    return QDSP_STAGE_OK;
}

void QDspSrcDecimator::Reference(double* out, const double* in, uint32_t inFrames)
{
    const uint32_t N = m_taps;
    const uint32_t M = m_down;
    double* ring = m_ring.Data();
    for (uint32_t i = 0; i + M <= inFrames; i += M)
    {
        for (uint32_t m = 0; m < M; ++m)
        {
            ring[m_ringPos] = in[i + m];
            m_ringPos = m_ringPos + 1 == N ? 0 : m_ringPos + 1;
        }
        *out++ = QDspPairDot(ring, N, m_ringPos, m_coefPair->Channel(0), m_coefPair->Channel(1));
    }
}

void QDspSrcDecimator::FillTile(double* z, uint64_t first, const double* in, const QDspSrcKernels& kernels)
{
    const uint32_t G = kernels.decimateLanes;
    const uint32_t S = m_tileOutputs;
    const uint32_t M = m_down;
    const uint64_t hist = m_taps - M;
    const uint32_t rows = (S - 1) * M + m_taps;
    const double* older = m_history.Data();
    const double* src[QDSP_SRC_MAX_LANES];
    if (first == 0 && G == kernels.interleaveLanes && G <= m_tileLanes)
    {
        // The first tile of a call reaches back into the older samples: the lanes that do read
        // copies joining them to the input, so the whole tile is still interleaved by vectors.
        for (uint32_t i = 0; i < G; ++i)
        {
            const uint64_t base = (uint64_t)i * S * M;
            if (base >= hist)
            {
                src[i] = in + (base - hist);
                continue;
            }
            double* copy = m_headLanes.Data() + (uint64_t)i * rows;
            for (uint32_t u = 0; u < rows; ++u)
                copy[u] = base + u < hist ? older[base + u] : in[base + u - hist];
            src[i] = copy;
        }
        kernels.interleave(z, src, rows);
        return;
    }
    if (first * M < hist || G != kernels.interleaveLanes)
    {
        for (uint32_t i = 0; i < G; ++i)
        {
            const uint64_t base = (first + (uint64_t)i * S) * M;
            double* zi = z + i;
            for (uint32_t u = 0; u < rows; ++u)
                zi[(uint64_t)u * G] = base + u < hist ? older[base + u] : in[base + u - hist];
        }
        return;
    }
    for (uint32_t i = 0; i < G; ++i)
        src[i] = in + ((first + (uint64_t)i * S) * M - hist);
    kernels.interleave(z, src, rows);
}

// Outputs from to to - 1, in chunks, each chunk's samples split into M streams
// straight from the older samples and the input, so each sample is copied once.
void QDspSrcDecimator::Masked(double* out, const double* in, uint32_t from, uint32_t to, const QDspSrcKernels& kernels)
{
    const uint32_t N = m_taps;
    const uint32_t M = m_down;
    const uint32_t G = kernels.decimateLanes;
    const uint64_t hist = N - M;
    const uint64_t valid = hist + (uint64_t)to * M; // samples of the sequence that exist
    const uint32_t streamLength = StreamLength(M, N);
    const double* older = m_history.Data();
    const double* h = m_coefPair->Channel(0);
    double wrap[QDSP_SRC_MAX_LANES];
    for (uint32_t start = from; start < to; start += kChunk)
    {
        const uint32_t count = std::min(kChunk, to - start);
        for (uint32_t m = 0; m < M; ++m)
        {
            double* s = m_streams.Data() + (uint64_t)m * streamLength;
            m_streamPointers[m] = s;
            uint64_t n = (uint64_t)start * M + m;
            uint32_t i = 0;
            for (; i < streamLength && n < hist; ++i, n += M)
                s[i] = older[n];
            for (; i < streamLength && n < valid; ++i, n += M)
                s[i] = in[n - hist];
            for (; i < streamLength; ++i)
                s[i] = 0.0;
        }
        for (uint32_t o = 0; o < count; o += G)
        {
            // Ring position of each output's oldest sample; M < N, so one subtraction wraps it.
            uint32_t r = QDspWrap((uint64_t)m_ringPos + ((uint64_t)start + o + 1) * M, N);
            for (uint32_t j = 0; j < G; ++j)
            {
                wrap[j] = (N & 1) ? (double)(N - r) : (double)N;
                r += M;
                if (r >= N)
                    r -= N;
            }
            kernels.decimateMasked(out + start + o, m_streamPointers.data(), o, h, N, M, wrap, std::min(G, count - o));
        }
    }
}

// Leaves the ring and its position exactly as the reference would, so either may run the next call.
bool QDspSrcDecimator::Fast(double* out, const double* in, uint32_t inFrames, const QDspSrcKernels& kernels)
{
    const uint32_t N = m_taps;
    const uint32_t M = m_down;
    if (N <= M)
        return false;
    const uint32_t hist = N - M;
    const uint32_t outFrames = inFrames / M;
    const uint32_t consumed = outFrames * M;
    double* older = m_history.Data(); // older[a] is sample a of the sequence, a < hist
    const double* ring = m_ring.Data();
    for (uint32_t a = 0; a < hist; ++a)
        older[hist - 1 - a] = ring[QDspWrap((uint64_t)m_ringPos + N - 1 - a, N)];

    uint32_t done = 0;
    const uint32_t S = m_tileOutputs;
    const uint32_t G = kernels.decimateLanes;
    if (S && G <= m_tileLanes)
    {
        // Tiles are independent, each interleaved into scratch of its own.
        const uint64_t tile = (uint64_t)S * G;
        const uint32_t tiles = (uint32_t)(outFrames / tile);
        std::atomic<bool> ok{true};
        QDspParallelFor(tiles, tile * N * kernels.costScale,
                        [&](uint32_t begin, uint32_t end)
                        {
                            double* z = QDspChunkScratch(m_tileDoubles);
                            if (!z)
                            {
                                ok = false;
                                return;
                            }
                            for (uint32_t t = begin; t < end; ++t)
                            {
                                const uint64_t first = t * tile;
                                FillTile(z, first, in, kernels);
                                const uint32_t r = QDspWrap((uint64_t)m_ringPos + (first + 1) * M, N);
                                kernels.decimateTile(out + first, z, S, m_coefPair->Channel(0), N, M, r);
                            }
                        });
        if (!ok)
            return false;
        done = (uint32_t)(tiles * tile);
    }
    if (done < outFrames)
        Masked(out, in, done, outFrames, kernels);

    double* w = m_ring.Data();
    const uint32_t keep = consumed < N ? consumed : N;
    uint32_t pos = QDspWrap((uint64_t)m_ringPos + (consumed - keep), N);
    for (uint32_t i = consumed - keep; i < consumed; ++i)
    {
        w[pos] = in[i];
        pos = pos + 1 == N ? 0 : pos + 1;
    }
    m_ringPos = pos;
    return true;
}
