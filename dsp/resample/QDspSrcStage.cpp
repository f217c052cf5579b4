/*
 * Builds one filter stage from a coefficient file and forwards each call to the kernel class that
 * suits its L and M. Process tries the vector path first and runs the scalar one on the same input
 * if that declines.
 */
#include "QDspSrcStage.h"

namespace
{

uint64_t TableSize(uint32_t L, uint32_t M, uint32_t N)
{
    // Tests in the same order as Init, so L = M = 1 is sized for the interpolator that will run
    // it.
    if (M == 1)
        return QDspSrcInterpolator::TableSize(L, M, N);
    if (L == 1)
        return QDspSrcDecimator::TableSize(L, M, N);
    return QDspSrcRational::TableSize(L, M, N);
}

} // namespace

int QDspSrcStage::Init(const std::string& path)
{
    // Cleared first and set again only at the end, so after a failed Init Process writes nothing.
    m_taps = 0;
    m_kind = KIND_NONE;
    QDspSrcCoefficientFile file;
    int r = file.Read(path, TableSize);
    if (r != QDSP_STAGE_OK)
        return r;
    const uint32_t L = file.GetUpFactor();
    const uint32_t M = file.GetDownFactor();
    const uint32_t N = file.GetTapCount();
    const uint32_t K = file.GetTapsPerPhase();
    double* h = file.Taps().Data();
    m_kernels = &QDspSrcKernelsFor(QDspGetCpuLevel());
    Kind kind;
    if (M == 1)
    {
        r = m_interpolator.Init(h, L, K);
        kind = KIND_INTERPOLATE;
    }
    else if (L == 1)
    {
        r = m_decimator.Init(h, M, N, *m_kernels);
        kind = KIND_DECIMATE;
    }
    else
    {
        // The rational kernel expects taps already scaled, whereas the interpolator is given L and
        // scales its own. Entries past N are zero padding and need no scaling.
        for (uint32_t i = 0; i < N; ++i)
            h[i] = h[i] * (double)L;
        r = m_rational.Init(h, L, M, K);
        kind = KIND_RATIONAL;
    }
    if (r != QDSP_STAGE_OK)
        return r;
    m_up = L;
    m_down = M;
    m_taps = N;
    m_kind = kind;
    return QDSP_STAGE_OK;
}

void QDspSrcStage::Process(double* out, const double* in, uint32_t inFrames)
{
    switch (m_kind)
    {
    case KIND_INTERPOLATE:
        if (m_reference || !m_interpolator.Fast(out, in, inFrames, *m_kernels))
            m_interpolator.Reference(out, in, inFrames);
        break;
    case KIND_DECIMATE:
        if (m_reference || !m_decimator.Fast(out, in, inFrames, *m_kernels))
            m_decimator.Reference(out, in, inFrames);
        break;
    case KIND_RATIONAL:
        if (m_reference || !m_rational.Fast(out, in, inFrames, *m_kernels))
            m_rational.Reference(out, in, inFrames);
        break;
    case KIND_NONE: break;
    }
}

double QDspSrcStage::GetLatency() const
{
    // Symmetric taps centre on (N - 1) / 2, counted at L times the input rate, where M steps make
    // one output sample. N = 101 and M = 2 give 25.
    return (m_taps - 1.0) / (2.0 * m_down);
}
