/*
 * Turns each input into L outputs, one per phase, each a K-term sum over that input and older
 * ones. Blocks of 2 * W inputs go through registers, phases in pairs and then a leftover one.
 * Inputs short of a block fall to the scalar loops at the end, which add in the same order.
 */
#pragma once
// The interpolation kernel's vector form (QDspSrcKernels::interpolate), for
// the level that includes it after QDspSrcVector.h: two registers of
// consecutive inputs side by side, two phases per pass, so eight independent
// addition chains. Each output keeps its own E and O sums in the scalar order.
#include "QDspSrcVector.h"

namespace
{

void InterpolateVector(double* __restrict out, const double* __restrict x, uint32_t count, double* const* coefs,
                       uint32_t K, uint32_t L)
{
    const uint32_t G = 2 * W;
    // A register holds one phase of consecutive inputs, but out keeps the phases of one input
    // together, so results pass through y.
    double y[4][2 * QDSP_VECTOR_LANES];
    uint32_t i0 = 0;
    for (; i0 + G <= count; i0 += G)
    {
        const double* xi = x + i0;
        uint32_t p = 0;
        for (; p + 2 <= L; p += 2)
        {
            const double* c0 = coefs[p];
            const double* c1 = coefs[p + 1];
            Vec e0 = {}, f0 = {}, o0 = {}, q0 = {}, e1 = {}, f1 = {}, o1 = {}, q1 = {};
            for (uint32_t a = 0; a < K; a += 2)
            {
                const Vec xa = QDSP_LOAD(xi - a);
                const Vec xa2 = QDSP_LOAD(xi - a + W);
                // One sample older than xa, for the odd coefficient. With K = 4 the last pass has
                // a = 2 and reads from xi - 3, the oldest sample needed.
                const Vec xb = QDSP_LOAD(xi - a - 1);
                const Vec xb2 = QDSP_LOAD(xi - a - 1 + W);
                e0 = e0 + c0[a] * xa;
                f0 = f0 + c0[a] * xa2;
                o0 = o0 + c0[a + 1] * xb;
                q0 = q0 + c0[a + 1] * xb2;
                e1 = e1 + c1[a] * xa;
                f1 = f1 + c1[a] * xa2;
                o1 = o1 + c1[a + 1] * xb;
                q1 = q1 + c1[a + 1] * xb2;
            }
            // Even and odd sums meet only here; joining them earlier would change the rounding.
            QDSP_STORE(y[0], e0 + o0);
            QDSP_STORE(y[0] + W, f0 + q0);
            QDSP_STORE(y[1], e1 + o1);
            QDSP_STORE(y[1] + W, f1 + q1);
            for (uint32_t j = 0; j < G; ++j)
            {
                // With L = 3, i0 = 8, j = 1 and p = 0 the pair lands at out[27] and out[28].
                out[(uint64_t)(i0 + j) * L + p] = y[0][j];
                out[(uint64_t)(i0 + j) * L + p + 1] = y[1][j];
            }
        }
        // Runs once when L is odd, otherwise not at all.
        for (; p < L; ++p)
        {
            const double* c0 = coefs[p];
            Vec e0 = {}, f0 = {}, o0 = {}, q0 = {};
            for (uint32_t a = 0; a < K; a += 2)
            {
                e0 = e0 + c0[a] * QDSP_LOAD(xi - a);
                f0 = f0 + c0[a] * QDSP_LOAD(xi - a + W);
                o0 = o0 + c0[a + 1] * QDSP_LOAD(xi - a - 1);
                q0 = q0 + c0[a + 1] * QDSP_LOAD(xi - a - 1 + W);
            }
            QDSP_STORE(y[0], e0 + o0);
            QDSP_STORE(y[0] + W, f0 + q0);
            for (uint32_t j = 0; j < G; ++j)
                out[(uint64_t)(i0 + j) * L + p] = y[0][j];
        }
    }
    for (; i0 < count; ++i0)
        for (uint32_t p = 0; p < L; ++p)
        {
            const double* c = coefs[p];
            double e = 0.0;
            double o = 0.0;
            for (uint32_t a = 0; a < K; a += 2)
            {
                // The signed cast lets the index go negative: i0 = 0 and a = 2 give x[-2], where
                // unsigned arithmetic would wrap.
                e = e + c[a] * x[(int64_t)i0 - a];
                o = o + c[a + 1] * x[(int64_t)i0 - a - 1];
            }
            out[(uint64_t)i0 * L + p] = e + o;
        }
}

} // namespace
