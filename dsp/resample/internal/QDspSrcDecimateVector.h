#pragma once
// The decimation kernel's vector forms (QDspSrcKernels::decimateTile and
// decimateMasked), for the level that includes it after QDspSrcVector.h.
// Both give each output its own two sums, added in the scalar order; four
// registers of outputs side by side (DECIMATE_LANES), so eight independent
// addition chains.
#include "QDspSrcVector.h"

namespace
{

const uint32_t DECIMATE_LANES = 4 * W;

struct Acc4
{
    Vec v0, v1, v2, v3;
};

__attribute__((always_inline)) inline void Mac(Acc4& a, double c, const double* row)
{
    a.v0 = a.v0 + c * QDSP_LOAD(row);
    a.v1 = a.v1 + c * QDSP_LOAD(row + W);
    a.v2 = a.v2 + c * QDSP_LOAD(row + 2 * W);
    a.v3 = a.v3 + c * QDSP_LOAD(row + 3 * W);
}

// Terms k from `from` to `to` - 1 alternately into x (the first) and y.
__attribute__((always_inline)) inline void MacAlternating(Acc4& x, Acc4& y, const double* __restrict h,
                                                          const double* __restrict rows, uint32_t from, uint32_t to)
{
    const uint32_t G = DECIMATE_LANES;
    uint32_t k = from;
    for (; k + 2 <= to; k += 2)
    {
        Mac(x, h[k], rows + (uint64_t)k * G);
        Mac(y, h[k + 1], rows + (uint64_t)(k + 1) * G);
    }
    if (k < to)
        Mac(x, h[k], rows + (uint64_t)k * G);
}

// All lanes share the split, so it needs no masks: with w = N - ring (N odd)
// or N (N even), the first sum takes the even k below w and the odd k from w
// on. Skipping a masked product adds nothing to a sum that starts at +0.0, so
// the sums equal the masked ones bit for bit.
void DecimateTileVector(double* __restrict out, const double* __restrict z, uint32_t S, const double* __restrict h,
                        uint32_t N, uint32_t M, uint32_t ring)
{
    const uint32_t G = DECIMATE_LANES;
    const bool odd = (N & 1) != 0;
    double y[4 * QDSP_VECTOR_LANES];
    for (uint32_t o = 0; o < S; ++o)
    {
        const uint32_t w = odd ? N - ring : N;
        const double* rows = z + (uint64_t)o * M * G;
        Acc4 a = {}, b = {};
        MacAlternating(a, b, h, rows, 0, w);
        if (w & 1)
            MacAlternating(a, b, h, rows, w, N);
        else
            MacAlternating(b, a, h, rows, w, N);
        QDSP_STORE(y, a.v0 + b.v0);
        QDSP_STORE(y + W, a.v1 + b.v1);
        QDSP_STORE(y + 2 * W, a.v2 + b.v2);
        QDSP_STORE(y + 3 * W, a.v3 + b.v3);
        for (uint32_t i = 0; i < G; ++i)
            out[(uint64_t)i * S + o] = y[i];
        ring += M;
        if (ring >= N)
            ring -= N;
    }
}

// Consecutive outputs, each with a split of its own: every product goes to
// both sums, masked to +0.0 in the one it does not belong to.
void DecimateMaskedVector(double* __restrict out, double* const* streams, uint32_t first, const double* __restrict h,
                          uint32_t N, uint32_t M, const double* __restrict wrap, uint32_t count)
{
    const Vec w0 = QDSP_LOAD(wrap), w1 = QDSP_LOAD(wrap + W), w2 = QDSP_LOAD(wrap + 2 * W),
              w3 = QDSP_LOAD(wrap + 3 * W);
    Vec a0 = {}, b0 = {}, a1 = {}, b1 = {}, a2 = {}, b2 = {}, a3 = {}, b3 = {};
    uint32_t m = 0;
    uint32_t i = first;
    for (uint32_t k = 0; k < N; ++k)
    {
        const double* x = streams[m] + i;
        const double c = h[k];
        const Vec p0 = c * QDSP_LOAD(x);
        const Vec p1 = c * QDSP_LOAD(x + W);
        const Vec p2 = c * QDSP_LOAD(x + 2 * W);
        const Vec p3 = c * QDSP_LOAD(x + 3 * W);
        const Vec kk = Vec{} + (double)k;
        const VecI even = (k & 1) ? VecI{} : ~VecI{};
        const VecI f0 = even ^ (kk >= w0);
        const VecI f1 = even ^ (kk >= w1);
        const VecI f2 = even ^ (kk >= w2);
        const VecI f3 = even ^ (kk >= w3);
        a0 = a0 + (Vec)((VecI)p0 & f0);
        b0 = b0 + (Vec)((VecI)p0 & ~f0);
        a1 = a1 + (Vec)((VecI)p1 & f1);
        b1 = b1 + (Vec)((VecI)p1 & ~f1);
        a2 = a2 + (Vec)((VecI)p2 & f2);
        b2 = b2 + (Vec)((VecI)p2 & ~f2);
        a3 = a3 + (Vec)((VecI)p3 & f3);
        b3 = b3 + (Vec)((VecI)p3 & ~f3);
        if (++m == M)
        {
            m = 0;
            ++i;
        }
    }
    double y[4 * QDSP_VECTOR_LANES];
    QDSP_STORE(y, a0 + b0);
    QDSP_STORE(y + W, a1 + b1);
    QDSP_STORE(y + 2 * W, a2 + b2);
    QDSP_STORE(y + 3 * W, a3 + b3);
    for (uint32_t j = 0; j < count; ++j)
        out[j] = y[j];
}

} // namespace
