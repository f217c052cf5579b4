#pragma once

// Instruction-set levels of the x86-64 kernels, lowest first. Every level
// gives the same bits; higher ones are only faster.
enum QDspCpuLevel
{
    QDSP_CPU_BASELINE = 0, // SSE2, which every x86-64 processor has: 128-bit vectors
    QDSP_CPU_AVX2 = 1,     // 256-bit vectors (no FMA: the sums round as the reference's)
    QDSP_CPU_AVX512 = 2,   // AVX-512F: 512-bit vectors
    QDSP_CPU_LEVEL_COUNT = 3
};

// The highest level this processor runs, detected once.
QDspCpuLevel QDspDetectCpuLevel();

// The level the kernels use: the detected one unless a lower one was forced.
// Stages pick their kernels from it at Init.
QDspCpuLevel QDspGetCpuLevel();

// For tests and benchmarks only, not a user option: makes stages initialised
// from now on use the given level, capped at the detected one. Gives the level
// in force. Call it before the stages are set up, not while converters run.
QDspCpuLevel QDspForceCpuLevel(QDspCpuLevel level);

// "baseline", "avx2", "avx512"; "unknown" for anything else.
const char* QDspCpuLevelName(int level);
