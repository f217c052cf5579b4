/*
 * Chooses the kernel table for a level; an override, while set, wins over both the level and the
 * processor check.
 */
#include "QDspSrcKernels.h"

#include <atomic>

namespace
{
std::atomic<const QDspSrcKernels*> g_override(nullptr);
} // namespace

void QDspOverrideSrcKernels(const QDspSrcKernels* kernels)
{
    g_override.store(kernels);
}

const QDspSrcKernels& QDspSrcKernelsFor(QDspCpuLevel level)
{
    if (const QDspSrcKernels* kernels = g_override.load())
        return *kernels;
    // Capped before the choice, so the tests below see only levels the processor has.
    if (level > QDspDetectCpuLevel())
        level = QDspDetectCpuLevel();
    if (level >= QDSP_CPU_AVX512)
        return QDspSrcKernelsAvx512;
    if (level >= QDSP_CPU_AVX2)
        return QDspSrcKernelsAvx2;
    return QDspSrcKernelsBaseline;
}
