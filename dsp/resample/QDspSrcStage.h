#pragma once
#include <cstdint>
#include <string>

#include "QDspSrcCoefficientFile.h"
#include "QDspSrcDecimator.h"
#include "QDspSrcInterpolator.h"
#include "QDspSrcKernels.h"
#include "QDspSrcRational.h"

// One stage of the sample-rate converter: an FIR filter that changes the rate
// of one channel by L/M, built from one coefficient file
// (QDspSrcCoefficientFile).
//
// Kernels (chosen by Init): M = 1 interpolation, L = 1 decimation, M < L
// rational up-sampling, M > L rational down-sampling; each kind keeps its
// tables and history in its own class, with its scalar reference and its
// driver of the vector forms. The vector forms give every output its own
// accumulators in exactly the reference's order, so they match it bit for bit
// on finite input at every instruction-set level; the level is the one in
// force (QDspGetCpuLevel) when Init runs.
//
// Init results: QDspSrcStageResult.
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
    // The level whose vector kernels Process runs.
    QDspCpuLevel GetCpuLevel() const { return m_kernels ? m_kernels->level : QDSP_CPU_BASELINE; }

    // Off by default; on runs the plain scalar kernels the fast paths are checked against.
    void SetReferenceKernels(bool on) { m_reference = on; }

private:
    enum Kind
    {
        KIND_NONE,
        KIND_INTERPOLATE,
        KIND_DECIMATE,
        KIND_RATIONAL
    };

    uint32_t m_up = 0;
    uint32_t m_down = 0;
    uint32_t m_taps = 0;
    Kind m_kind = KIND_NONE;
    bool m_reference = false;
    const QDspSrcKernels* m_kernels = nullptr;
    QDspSrcInterpolator m_interpolator;
    QDspSrcDecimator m_decimator;
    QDspSrcRational m_rational;
};
