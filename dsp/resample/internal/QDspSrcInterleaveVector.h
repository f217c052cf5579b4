#pragma once
// Interleaving lanes into rows (QDspSrcKernels::interleave), for the level
// that includes it after QDspSrcVector.h: the layout the rational and
// decimation forms read, built by W x W transposes in registers.
#include "QDspSrcVector.h"

namespace
{

const uint32_t INTERLEAVE_LANES = 4 * W;

// One W x W block: rows u to u + W - 1 of the lanes src[0] to src[W - 1],
// written as W row pieces of z (rows G doubles apart).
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

// z[u * INTERLEAVE_LANES + i] = src[i][u] for rows u from 0 to rows - 1.
void InterleaveVector(double* __restrict z, const double* const* src, uint32_t rows)
{
    const uint32_t G = INTERLEAVE_LANES;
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

} // namespace
