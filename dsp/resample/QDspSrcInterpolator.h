#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "QDspNChAudioBuffer.h"
#include "QDspScalarAudioBuffer.h"
#include "QDspSrcKernels.h"

// The interpolation kernel of a stage (M = 1, L >= 1): one input in, L
// outputs out. Phase p's set is h[p + j L] (j from 0 to K - 1, zero beyond
// N) times L, stored as a two-copy pair. The ring of K + 1 (a zero spare slot
// last) runs backwards: ring[pos] is the newest sample, c_p[0] meets it.
//
// Summation order: output p = lane 0 + lane 1 of QDspPairDot over the ring,
// lane 0 the even ring positions, lane 1 the odd ones. With K even that is
// E + O over the sample ages (even and odd), which the vector form computes
// for many inputs at once; with K odd only the reference runs.
class QDspSrcInterpolator
{
public:
    virtual ~QDspSrcInterpolator() {}

    // Doubles the tables and scratch take, for the stage's size check.
    static uint64_t TableSize(uint32_t L, uint32_t M, uint32_t N);

    // h: K * L taps, zero-padded. A QDspSrcStageResult.
    int Init(const double* h, uint32_t L, uint32_t K);

    void Reference(double* out, const double* in, uint32_t inFrames);
    // False when it cannot run (K odd); the reference runs then.
    bool Fast(double* out, const double* in, uint32_t inFrames, const QDspSrcKernels& kernels);

private:
    uint32_t m_up = 0;
    uint32_t m_tapsPerPhase = 0;
    uint32_t m_ringPos = 0;
    // Made by Init and only read after: copies of a converter share them.
    std::shared_ptr<std::vector<QDspNChAudioBuffer<double>>> m_phasePairs;
    QDspScalarAudioBuffer<double> m_ring;
    QDspScalarAudioBuffer<double> m_scratch; // the older inputs, then a chunk
    std::vector<double*> m_coefs;            // filled per call, so copies never share them
};
