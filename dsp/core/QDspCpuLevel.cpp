/*
 * Settles one process-wide level: the processor is probed once, the first query adopts the result
 * unless a level was forced before, and later queries read the stored value.
 */
#include "QDspCpuLevel.h"

#include <atomic>

namespace
{

QDspCpuLevel Detect()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return QDSP_CPU_AVX512;
    if (__builtin_cpu_supports("avx2"))
        return QDSP_CPU_AVX2;
#endif
    return QDSP_CPU_BASELINE;
}

// -1 until the first query; then the level in force.
std::atomic<int> g_level(-1);

} // namespace

QDspCpuLevel QDspDetectCpuLevel()
{
    static const QDspCpuLevel detected = Detect();
    return detected;
}

QDspCpuLevel QDspGetCpuLevel()
{
    int level = g_level.load(std::memory_order_relaxed);
    if (level < 0)
    {
        level = QDspDetectCpuLevel();
        int unset = -1;
        // If another thread set a level since the load, the exchange fails and puts that level in
        // unset, so a forced level is not overwritten by the detected one.
        if (!g_level.compare_exchange_strong(unset, level))
            level = unset;
    }
    return (QDspCpuLevel)level;
}

QDspCpuLevel QDspForceCpuLevel(QDspCpuLevel level)
{
    const QDspCpuLevel detected = QDspDetectCpuLevel();
    if (level < QDSP_CPU_BASELINE)
        level = QDSP_CPU_BASELINE;
    // Forcing AVX512 where only AVX2 was detected gives AVX2.
    if (level > detected)
        level = detected;
    g_level.store(level);
    return level;
}

const char* QDspCpuLevelName(int level)
{
    static const char* const kNames[QDSP_CPU_LEVEL_COUNT] = {"baseline", "avx2", "avx512"};
    return level >= 0 && level < QDSP_CPU_LEVEL_COUNT ? kNames[level] : "unknown";
}
