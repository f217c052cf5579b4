#pragma once
// The rational kernels' vector form (QDspSrcKernels::rational), for the level
// that includes it after QDspSrcVector.h: four registers of periods side by
// side (RATIONAL_LANES), three phases per pass, so twelve independent
// addition chains, each output one running sum in the scalar order.
#include "QDspSrcVector.h"

namespace
{

const uint32_t RATIONAL_LANES = 4 * W;

struct Periods
{
    Vec v0, v1, v2, v3;
};

__attribute__((always_inline)) inline void MacRow(Periods& a, double c, const double* row)
{
    a.v0 = a.v0 + c * QDSP_LOAD(row);
    a.v1 = a.v1 + c * QDSP_LOAD(row + W);
    a.v2 = a.v2 + c * QDSP_LOAD(row + 2 * W);
    a.v3 = a.v3 + c * QDSP_LOAD(row + 3 * W);
}

__attribute__((always_inline)) inline void StorePeriods(double* y, const Periods& a)
{
    QDSP_STORE(y, a.v0);
    QDSP_STORE(y + W, a.v1);
    QDSP_STORE(y + 2 * W, a.v2);
    QDSP_STORE(y + 3 * W, a.v3);
}

// Phases p to p + P - 1 of one pass, each with its four registers of periods.
template <int P>
__attribute__((always_inline)) inline void RationalPass(double* __restrict out, const double* __restrict z,
                                                        double* const* sets, const uint32_t* newest, uint32_t K,
                                                        uint32_t L, uint32_t lanes, uint32_t p)
{
    const uint32_t G = RATIONAL_LANES;
    double y[3][4 * QDSP_VECTOR_LANES];
    const double* s[3];
    const double* zq[3];
    Periods a[3] = {};
    for (int q = 0; q < P; ++q)
    {
        s[q] = sets[p + q];
        zq[q] = z + (uint64_t)(newest[p + q] + K - 1) * G;
    }
    for (uint32_t t = 0; t < K; ++t)
    {
        const uint64_t back = (uint64_t)t * G;
        MacRow(a[0], s[0][t], zq[0] - back);
        if (P > 1)
            MacRow(a[1], s[1][t], zq[1] - back);
        if (P > 2)
            MacRow(a[2], s[2][t], zq[2] - back);
    }
    for (int q = 0; q < P; ++q)
        StorePeriods(y[q], a[q]);
    for (uint32_t j = 0; j < lanes; ++j)
        for (int q = 0; q < P; ++q)
            out[(uint64_t)j * L + p + q] = y[q][j];
}

void RationalVector(double* __restrict out, const double* __restrict z, double* const* sets, const uint32_t* newest,
                    uint32_t K, uint32_t L, uint32_t lanes)
{
    uint32_t p = 0;
    for (; p + 3 <= L; p += 3)
        RationalPass<3>(out, z, sets, newest, K, L, lanes, p);
    if (L - p == 2)
        RationalPass<2>(out, z, sets, newest, K, L, lanes, p);
    else if (L - p == 1)
        RationalPass<1>(out, z, sets, newest, K, L, lanes, p);
}

} // namespace
