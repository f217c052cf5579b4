#pragma once
// The decimation kernel's vector forms (QDspSrcKernels::decimateTile and
// decimateMasked), for the level that includes it after QDspSrcVector.h.
// Both give each output its own two sums, added in the scalar order; four
// registers of outputs side by side (DECIMATE_LANES), so eight independent
// addition chains.
#include "QDspSrcVector.h"

namespace {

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

// One W x W block of the tile: rows u to u + W - 1 of the lanes src[0] to
// src[W - 1], written as W row pieces of z (rows G doubles apart).
__attribute__((always_inline)) inline void TransposeBlock(double* z, uint32_t G, const double* const* src, uint32_t u)
{
#if QDSP_VECTOR_LANES == 2
    const Vec r0 = QDSP_LOAD(src[0] + u), r1 = QDSP_LOAD(src[1] + u);
    QDSP_STORE(z, __builtin_shufflevector(r0, r1, 0, 2));
    QDSP_STORE(z + G, __builtin_shufflevector(r0, r1, 1, 3));
#elif QDSP_VECTOR_LANES == 4
    const Vec r0 = QDSP_LOAD(src[0] + u), r1 = QDSP_LOAD(src[1] + u), r2 = QDSP_LOAD(src[2] + u),
              r3 = QDSP_LOAD(src[3] + u);
    const Vec t0 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6), t1 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
    const Vec t2 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6), t3 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
    QDSP_STORE(z, __builtin_shufflevector(t0, t2, 0, 1, 4, 5));
    QDSP_STORE(z + G, __builtin_shufflevector(t1, t3, 0, 1, 4, 5));
    QDSP_STORE(z + 2 * G, __builtin_shufflevector(t0, t2, 2, 3, 6, 7));
    QDSP_STORE(z + 3 * G, __builtin_shufflevector(t1, t3, 2, 3, 6, 7));
#elif QDSP_VECTOR_LANES == 8
    Vec r[8], t[8], v[8];
    for (int j = 0; j < 8; ++j)
        r[j] = QDSP_LOAD(src[j] + u);
    for (int j = 0; j < 8; j += 2)
    {
        t[j] = __builtin_shufflevector(r[j], r[j + 1], 0, 8, 2, 10, 4, 12, 6, 14);
        t[j + 1] = __builtin_shufflevector(r[j], r[j + 1], 1, 9, 3, 11, 5, 13, 7, 15);
    }
    const int firsts[4] = {0, 1, 4, 5};
    for (int j : firsts)
    {
        v[j] = __builtin_shufflevector(t[j], t[j + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        v[j + 2] = __builtin_shufflevector(t[j], t[j + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    for (int j = 0; j < 4; ++j)
    {
        QDSP_STORE(z + j * G, __builtin_shufflevector(v[j], v[j + 4], 0, 1, 2, 3, 8, 9, 10, 11));
        QDSP_STORE(z + (j + 4) * G, __builtin_shufflevector(v[j], v[j + 4], 4, 5, 6, 7, 12, 13, 14, 15));
    }
#else
#error "QDSP_VECTOR_LANES must be 2, 4 or 8"
#endif
}

// The tile's rows from its lanes' samples: z[u * DECIMATE_LANES + i] = src[i][u].
void DecimateFillVector(double* __restrict z, const double* const* src, uint32_t rows)
{
    const uint32_t G = DECIMATE_LANES;
    uint32_t u = 0;
    for (; u + W <= rows; u += W, z += W * G)
    {
        TransposeBlock(z, G, src, u);
        TransposeBlock(z + W, G, src + W, u);
        TransposeBlock(z + 2 * W, G, src + 2 * W, u);
        TransposeBlock(z + 3 * W, G, src + 3 * W, u);
    }
    for (; u < rows; ++u, z += G)
        for (uint32_t i = 0; i < G; ++i)
            z[i] = src[i][u];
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

}  // namespace
