/*
 * Maps a CPU level to one kernel set.
 */
#include "QDspSrcKernels.h"

const QDspSrcKernels& QDspSrcKernelsFor(QDspCpuLevel level)
{
    // Caps the request: AVX-512 asked on an AVX2 machine yields AVX2.
    if (level > QDspDetectCpuLevel())
        level = QDspDetectCpuLevel();
    if (level >= QDSP_CPU_AVX512)
        return QDspSrcKernelsAvx512;
    if (level >= QDSP_CPU_AVX2)
        return QDspSrcKernelsAvx2;
    return QDspSrcKernelsBaseline;
}
