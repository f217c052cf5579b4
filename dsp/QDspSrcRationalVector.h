#pragma once
// The rational kernels' vector form (QDspSrcKernels::rational), for the level
// that includes it after QDspSrcVector.h: two registers of periods side by
// side (RATIONAL_LANES), four phases per pass, so eight independent addition
// chains, each output one running sum in the scalar order.
#include "QDspSrcVector.h"

namespace {

const uint32_t RATIONAL_LANES = 2 * W;

void RationalVector(double* __restrict out, const double* __restrict z, double* const* sets, const uint32_t* newest,
                    uint32_t K, uint32_t L, uint32_t lanes)
{
    const uint32_t G = RATIONAL_LANES;
    double y[4][2 * QDSP_VECTOR_LANES];
    uint32_t p = 0;
    for (; p + 4 <= L; p += 4)
    {
        const double* s0 = sets[p];
        const double* s1 = sets[p + 1];
        const double* s2 = sets[p + 2];
        const double* s3 = sets[p + 3];
        const double* z0 = z + (uint64_t)(newest[p] + K - 1) * G;
        const double* z1 = z + (uint64_t)(newest[p + 1] + K - 1) * G;
        const double* z2 = z + (uint64_t)(newest[p + 2] + K - 1) * G;
        const double* z3 = z + (uint64_t)(newest[p + 3] + K - 1) * G;
        Vec a0 = {}, b0 = {}, a1 = {}, b1 = {}, a2 = {}, b2 = {}, a3 = {}, b3 = {};
        for (uint32_t t = 0; t < K; ++t)
        {
            const uint64_t back = (uint64_t)t * G;
            a0 = a0 + s0[t] * QDSP_LOAD(z0 - back);
            b0 = b0 + s0[t] * QDSP_LOAD(z0 - back + W);
            a1 = a1 + s1[t] * QDSP_LOAD(z1 - back);
            b1 = b1 + s1[t] * QDSP_LOAD(z1 - back + W);
            a2 = a2 + s2[t] * QDSP_LOAD(z2 - back);
            b2 = b2 + s2[t] * QDSP_LOAD(z2 - back + W);
            a3 = a3 + s3[t] * QDSP_LOAD(z3 - back);
            b3 = b3 + s3[t] * QDSP_LOAD(z3 - back + W);
        }
        QDSP_STORE(y[0], a0);
        QDSP_STORE(y[0] + W, b0);
        QDSP_STORE(y[1], a1);
        QDSP_STORE(y[1] + W, b1);
        QDSP_STORE(y[2], a2);
        QDSP_STORE(y[2] + W, b2);
        QDSP_STORE(y[3], a3);
        QDSP_STORE(y[3] + W, b3);
        for (uint32_t j = 0; j < lanes; ++j)
        {
            double* o = out + (uint64_t)j * L + p;
            o[0] = y[0][j];
            o[1] = y[1][j];
            o[2] = y[2][j];
            o[3] = y[3][j];
        }
    }
    for (; p < L; ++p)
    {
        const double* s0 = sets[p];
        const double* z0 = z + (uint64_t)(newest[p] + K - 1) * G;
        Vec a0 = {}, b0 = {};
        for (uint32_t t = 0; t < K; ++t)
        {
            const uint64_t back = (uint64_t)t * G;
            a0 = a0 + s0[t] * QDSP_LOAD(z0 - back);
            b0 = b0 + s0[t] * QDSP_LOAD(z0 - back + W);
        }
        QDSP_STORE(y[0], a0);
        QDSP_STORE(y[0] + W, b0);
        for (uint32_t j = 0; j < lanes; ++j)
            out[(uint64_t)j * L + p] = y[0][j];
    }
}

}  // namespace
