#pragma once
#include <cstdint>
#include <memory>

#include "QDspNChAudioBuffer.h"
#include "QDspScalarAudioBuffer.h"
#include "QDspSrcKernels.h"

// The rational kernels of a stage: up-sampling (1 < M < L) and down-sampling
// (1 < L < M). Phase set p is h[(p M mod L) + j L] (j from 0 to K - 1) times
// L; output i comes from input floor(i M / L) with phase (i M) mod L. The
// ring of K runs backwards, newest sample at the ring position.
//
// Summation order: each output is one running sum over t from 0 (the newest
// sample) to K - 1. The vector form runs whole periods (M inputs, L outputs)
// side by side and needs a call that starts and ends on a period boundary;
// otherwise the reference runs.
class QDspSrcRational
{
public:
    virtual ~QDspSrcRational() {}

    static uint64_t TableSize(uint32_t L, uint32_t M, uint32_t N);

    // h: K * L taps, zero-padded, already times L. A QDspSrcStageResult.
    int Init(const double* h, uint32_t L, uint32_t M, uint32_t K);

    void Reference(double* out, const double* in, uint32_t inFrames);
    bool Fast(double* out, const double* in, uint32_t inFrames, const QDspSrcKernels& kernels);

private:
    void ReferenceUp(double* out, const double* in, uint32_t inFrames);
    void ReferenceDown(double* out, const double* in, uint32_t inFrames);
    void RunGroup(double* out, const double* in, const double* hist, double* z, uint32_t g, uint32_t periods,
                  const QDspSrcKernels& kernels);

    uint32_t m_up = 0;
    uint32_t m_down = 0;
    uint32_t m_tapsPerPhase = 0;
    uint32_t m_phase = 0;
    uint32_t m_ringPos = 0;
    QDspScalarAudioBuffer<double> m_ring;
    // Made by Init and only read after: copies of a converter share it.
    std::shared_ptr<QDspNChAudioBuffer<double>> m_phaseSets;
    QDspScalarAudioBuffer<int> m_outPerIn;      // up-sampling: outputs made by input k of a period
    uint32_t m_inCounter = 0;                   // up-sampling: input k of the period, 0 to M - 1
    QDspScalarAudioBuffer<int> m_extraIn;       // down-sampling: inputs skipped after output b, entries 0 to L - 1
    QDspScalarAudioBuffer<uint32_t> m_newestOf; // input of output p within a period
    QDspScalarAudioBuffer<double> m_history;    // the fast path's older inputs
};
