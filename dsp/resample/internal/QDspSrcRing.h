#pragma once
// What the stage's kernels share about their history rings and the two-copy
// coefficient layout.
#include <cstdint>

#include "QDspNChAudioBuffer.h"

inline uint32_t QDspWrap(uint64_t v, uint32_t n)
{
    return (uint32_t)(v % n);
}

// Keeps the newest inputs of a block in a ring of K that runs backwards (newest at pos,
// older ones after it); returns the ring position for the next block.
inline uint32_t QDspStoreNewestBackwards(double* ring, uint32_t pos, const double* in, uint32_t inFrames, uint32_t K)
{
    const uint32_t keep = inFrames < K ? inFrames : K;
    pos = QDspWrap((uint64_t)pos + K - (inFrames - keep) % K, K);
    for (uint32_t i = inFrames - keep; i < inFrames; ++i)
    {
        ring[pos] = in[i];
        pos = pos == 0 ? K - 1 : pos - 1;
    }
    return pos;
}

// Two-copy layout: copy 0 holds c[i] * g at i, copy 1 at i + 1, zeros around,
// so a pairwise dot product can start on any even ring position.
inline bool QDspLoadPhaseCoefficients(QDspNChAudioBuffer<double>& pair, const double* c, uint32_t n, double g)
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
// positions, lane 1 the odd ones, each in visiting order. This is the
// summation order of the interpolation and decimation kernels.
inline double QDspPairDot(const double* ring, uint32_t len, uint32_t pos, const double* c0, const double* c1)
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
    return l0 + l1;
}
