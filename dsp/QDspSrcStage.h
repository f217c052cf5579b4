#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "QDspNChAudioBuffer.h"
#include "QDspScalarAudioBuffer.h"

// One stage of the sample-rate converter: an FIR filter that changes the rate
// of one channel by L/M, built from one coefficient file.
//
// Coefficient file, little-endian: uint32 L, uint32 M, uint32 reserved,
// uint32 N, then N doubles h[0..N-1], the prototype low-pass designed at L
// times the input rate. Everything in it is untrusted.
//
// Kernels (chosen by Init): M = 1 interpolation, L = 1 decimation, M < L
// rational up-sampling, M > L rational down-sampling. Their summation orders
// are fixed: the interpolation and decimation dot products run in two lanes
// split by the parity of the ring position, the rational ones in one running
// sum from the newest sample to the oldest. The fast paths compute several
// outputs at once but give every output its own accumulators in exactly that
// order, so they match the scalar reference bit for bit on finite input.
//
// Init results: 0 ready, 1 cannot open, 2 M is 0, 3 L is 0, 4 the file ends
// before its N taps, 6 N is 0, 7 L or M above QDSP_SRC_MAX_FACTOR, 8 L equals
// M and both are above 1, 9 the tables would exceed QDSP_SRC_MAX_TABLE
// doubles, 10 out of memory.
enum { QDSP_SRC_MAX_FACTOR = 65536, QDSP_SRC_MAX_TABLE = 1 << 25 };

class QDspSrcStage
{
public:
    QDspSrcStage() {}
    virtual ~QDspSrcStage() {}

    int Init(const std::string& path);

    // inFrames input samples in, the kernel's outputs out (interpolation
    // L * inFrames, decimation inFrames / M, rational inFrames * L / M for a
    // multiple of M). The caller passes multiples of M.
    virtual void Process(double* out, const double* in, uint32_t inFrames);

    // Group delay in output samples, (N - 1) / (2 M).
    virtual double GetLatency() const;

    uint32_t GetUpFactor() const { return m_up; }
    uint32_t GetDownFactor() const { return m_down; }
    uint32_t GetTapCount() const { return m_taps; }

    // Off by default; on runs the plain scalar kernels the fast paths are checked against.
    void SetReferenceKernels(bool on) { m_reference = on; }

private:
    typedef void (QDspSrcStage::*Kernel)(double*, const double*, uint32_t);

    void KernelInterpolate(double* out, const double* in, uint32_t inFrames);
    void KernelDecimate(double* out, const double* in, uint32_t inFrames);
    void KernelRationalUp(double* out, const double* in, uint32_t inFrames);
    void KernelRationalDown(double* out, const double* in, uint32_t inFrames);

    bool FastInterpolate(double* out, const double* in, uint32_t inFrames);
    bool FastDecimate(double* out, const double* in, uint32_t inFrames);
    bool FastRational(double* out, const double* in, uint32_t inFrames);

    uint32_t m_up = 0;
    uint32_t m_down = 0;
    uint32_t m_workLength = 0;
    uint32_t m_taps = 0;
    uint32_t m_ringPos = 0;
    QDspNChAudioBuffer<double> m_coefPair;
    std::vector<QDspNChAudioBuffer<double> > m_phasePairs;
    QDspScalarAudioBuffer<double> m_ring;
    QDspScalarAudioBuffer<double> m_laneSums;
    uint32_t m_phase = 0;
    uint32_t m_ratRingPos = 0;
    uint32_t m_tapsPerPhase = 0;
    QDspScalarAudioBuffer<double> m_ratRing;
    QDspNChAudioBuffer<double> m_phaseSets;
    QDspScalarAudioBuffer<int> m_outPerIn;
    uint32_t m_inCounter = 0;
    QDspScalarAudioBuffer<int> m_extraIn;
    Kernel m_kernel = nullptr;

    // Fast paths: scratch sized at Init, so Process allocates nothing.
    bool m_reference = false;
    QDspScalarAudioBuffer<double> m_scratch;
    QDspScalarAudioBuffer<double> m_history;
    QDspScalarAudioBuffer<uint32_t> m_newestOf;  // rational: input of output p within a period
    std::vector<double*> m_pointers;              // filled per call, so copies never share them
};
