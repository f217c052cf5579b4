#pragma once
// The rational kernels' vector form (QDspSrcKernels::rational), for the level
// that includes it after QDspSrcVector.h: four registers of periods side by
// side (RATIONAL_LANES), two phases per pass, so eight independent addition
// chains, each output one running sum in the scalar order.
#include "QDspSrcVector.h"

namespace {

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

void RationalVector(double* __restrict out, const double* __restrict z, double* const* sets, const uint32_t* newest,
                    uint32_t K, uint32_t L, uint32_t lanes)
{
    const uint32_t G = RATIONAL_LANES;
    double y[2][4 * QDSP_VECTOR_LANES];
    uint32_t p = 0;
    for (; p + 2 <= L; p += 2)
    {
        const double* s0 = sets[p];
        const double* s1 = sets[p + 1];
        const double* z0 = z + (uint64_t)(newest[p] + K - 1) * G;
        const double* z1 = z + (uint64_t)(newest[p + 1] + K - 1) * G;
        Periods a = {}, b = {};
        for (uint32_t t = 0; t < K; ++t)
        {
            const uint64_t back = (uint64_t)t * G;
            MacRow(a, s0[t], z0 - back);
            MacRow(b, s1[t], z1 - back);
        }
        StorePeriods(y[0], a);
        StorePeriods(y[1], b);
        for (uint32_t j = 0; j < lanes; ++j)
        {
            double* o = out + (uint64_t)j * L + p;
            o[0] = y[0][j];
            o[1] = y[1][j];
        }
    }
    for (; p < L; ++p)
    {
        const double* s0 = sets[p];
        const double* z0 = z + (uint64_t)(newest[p] + K - 1) * G;
        Periods a = {};
        for (uint32_t t = 0; t < K; ++t)
            MacRow(a, s0[t], z0 - (uint64_t)t * G);
        StorePeriods(y[0], a);
        for (uint32_t j = 0; j < lanes; ++j)
            out[(uint64_t)j * L + p] = y[0][j];
    }
}

}  // namespace
