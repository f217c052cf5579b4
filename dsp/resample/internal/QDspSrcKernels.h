#pragma once
#include <cstdint>

#include "QDspCpuLevel.h"

// The vector kernels of the converter's stages at one instruction-set level.
// Every level computes each output with exactly the additions, in exactly the
// order, of the stage's scalar reference (no FMA, no reassociation): levels
// differ only in how many outputs run side by side. Each level's table lives
// in its own file, compiled for that level alone, and is only called on a
// processor that has the level.
struct QDspSrcKernels
{
    QDspCpuLevel level;

    // z[u * interleaveLanes + i] = src[i][u] for rows u from 0 to rows - 1:
    // the rational and decimation layouts, which have as many lanes.
    uint32_t interleaveLanes;
    void (*interleave)(double* z, const double* const* src, uint32_t rows);

    // Interpolation, K even. x[i - a] is the input a samples older than input
    // i, for i from 0 to count - 1 and a from 0 to K - 1 (so x[-(K - 1)] must
    // be readable). coefs[p] is the phase-p set c[0..K-1]; output p of input i
    // goes to out[i * L + p] and is E + O, E summing c[a] x[i - a] over even a
    // and O over odd a, each from a = 0 up.
    void (*interpolate)(double* out, const double* x, uint32_t count, double* const* coefs, uint32_t K, uint32_t L);

    // Rational up- and down-sampling, lanes (at most rationalLanes) periods
    // side by side. z holds rationalLanes interleaved input rows:
    // z[u * rationalLanes + j] is input j * M - (K - 1) + u of the group, rows
    // u from 0 to M + K - 2. Output p of period j, written to out[j * L + p],
    // is one running sum over t from 0 up of sets[p][t] times input
    // j * M + newest[p] - t.
    uint32_t rationalLanes;
    void (*rational)(double* out, const double* z, double* const* sets, const uint32_t* newest, uint32_t K, uint32_t L,
                     uint32_t lanes);

    // Decimation, one tile of decimateLanes lanes, each S outputs long. Row u
    // of z holds decimateLanes doubles, lane i being sample i * S * M + u of
    // the tile's sequence, rows u from 0 to (S - 1) * M + N - 1. Output o of
    // lane i (written to out[i * S + o]) takes h[k] times row o * M + k, k from
    // 0 up, in two sums split by the parity of the ring position each sample
    // had: ring is the ring position of output 0's oldest sample, the next
    // output's lies M further on (M < N), and S * M is a multiple of N when N
    // is odd, so all lanes split alike. The output is the sum of the two.
    uint32_t decimateLanes;
    void (*decimateTile)(double* out, const double* z, uint32_t S, const double* h, uint32_t N, uint32_t M,
                         uint32_t ring);

    // Decimation, count (at most decimateLanes) consecutive outputs with a
    // split of their own each. streams[m][first + i] is sample i * M + m of a
    // sequence whose output o starts at sample o * M, so output o takes h[k]
    // times streams[k % M][first + o + k / M]; streams must be readable
    // decimateLanes entries beyond what the count needs. wrap[o] is N minus output o's oldest ring position when N is
    // odd, N when it is even: term k goes to the first sum when k is even
    // exclusive-or k >= wrap[o].
    void (*decimateMasked)(double* out, double* const* streams, uint32_t first, const double* h, uint32_t N, uint32_t M,
                           const double* wrap, uint32_t count);

    // How many times longer a multiply-add takes here than in the widest registers
    // (QDSP_SRC_WIDEST_VECTOR doubles). The stages weigh their work by it, so a call splits
    // into chunks of about the same time at every level.
    uint32_t costScale;
};

// The most side-by-side outputs or periods any level uses, for sizing scratch.
enum
{
    QDSP_SRC_MAX_LANES = 32,
    QDSP_SRC_WIDEST_VECTOR = 8
};

// The kernels of a level; a level this build or this processor lacks falls
// back to the highest one below it that both have.
const QDspSrcKernels& QDspSrcKernelsFor(QDspCpuLevel level);

// For tests only: stages initialised from now on take this table instead of
// their level's; nullptr undoes it. Lets the widest kernels' logic be checked,
// compiled without their instruction set, on a processor that lacks it.
void QDspOverrideSrcKernels(const QDspSrcKernels* kernels);

// Per level, each defined in its own file.
extern const QDspSrcKernels QDspSrcKernelsBaseline;
extern const QDspSrcKernels QDspSrcKernelsAvx2;
extern const QDspSrcKernels QDspSrcKernelsAvx512;
