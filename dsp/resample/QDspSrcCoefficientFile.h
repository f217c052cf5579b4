#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "QDspScalarAudioBuffer.h"

// Results of QDspSrcStage::Init; the converter reports them plus
// QDSP_SRC_STAGE_OFFSET. The numbers are logged and relied on: never renumber.
enum QDspSrcStageResult
{
    QDSP_STAGE_OK = 0,
    QDSP_STAGE_CANNOT_OPEN = 1,
    QDSP_STAGE_DOWN_ZERO = 2,        // M is 0 (tested before L)
    QDSP_STAGE_UP_ZERO = 3,          // L is 0
    QDSP_STAGE_SHORT_FILE = 4,       // the file ends before its N taps
    QDSP_STAGE_NO_TAPS = 6,          // N is 0
    QDSP_STAGE_FACTOR_TOO_LARGE = 7, // L or M above QDSP_SRC_MAX_FACTOR
    QDSP_STAGE_EQUAL_FACTORS = 8,    // L equals M and both are above 1
    QDSP_STAGE_TABLE_TOO_LARGE = 9,  // the tables would exceed QDSP_SRC_MAX_TABLE doubles
    QDSP_STAGE_NO_MEMORY = 10,
    // 11 stays unused: the converter's 17 (11 + QDSP_SRC_STAGE_OFFSET) is its own result.
    QDSP_STAGE_BAD_CHECKSUM = 12, // the checksum word does not match the header and taps
    QDSP_STAGE_LAST_RESULT = 12
};

// The text of a stage result; "Unknown result." for a number that is none.
const char* QDspSrcStageResultText(int code);

enum
{
    QDSP_SRC_MAX_FACTOR = 65536,
    QDSP_SRC_MAX_TABLE = 1 << 25
};

// One coefficient file of the converter, read whole. Layout, little-endian:
// uint32 L, uint32 M, uint32 checksum (QDspSrcCoefficientChecksum), uint32 N,
// then N doubles h[0..N-1], the prototype low-pass designed at L times the
// input rate; bytes after the last tap are ignored. Everything in it is
// untrusted: the header is checked and the taps are known to be there before
// anything is allocated, and a file whose checksum does not match is refused,
// since damaged taps would still make a working filter that clicks.
class QDspSrcCoefficientFile
{
public:
    virtual ~QDspSrcCoefficientFile() {}

    // Reads the file; extraTable is the number of doubles the caller's kernel
    // will add for this L, M and N (it counts against QDSP_SRC_MAX_TABLE).
    // The taps land in a zero-filled array of padded doubles: K * L for the
    // kernels that split the prototype into L phases of K = ceil(N / L), N for
    // pure decimation. A QDspSrcStageResult.
    int Read(const std::string& path, uint64_t (*extraTable)(uint32_t L, uint32_t M, uint32_t N));

    // Writes the file in the layout above, its checksum sealed: L, M and the N = taps.size()
    // taps. False when it cannot be written whole.
    static bool Write(const std::string& path, uint32_t L, uint32_t M, const std::vector<double>& taps);

    uint32_t GetUpFactor() const { return m_up; }
    uint32_t GetDownFactor() const { return m_down; }
    uint32_t GetTapCount() const { return m_taps; }
    // K = ceil(N / L), in floating point and truncated, as the phases count it.
    uint32_t GetTapsPerPhase() const { return m_tapsPerPhase; }
    QDspScalarAudioBuffer<double>& Taps() { return m_h; }

private:
    // The checked taps of a file read before, from memory.
    int Load(uint32_t L, uint32_t M, uint32_t N, const double* taps,
             uint64_t (*extraTable)(uint32_t, uint32_t, uint32_t));
    // The zeroed table for N taps of an L/M stage (padded to K L), or why there can be none.
    int MakeTable(uint32_t L, uint32_t M, uint32_t N, uint64_t (*extraTable)(uint32_t, uint32_t, uint32_t));
    void KeepFactors(uint32_t L, uint32_t M, uint32_t N);

    uint32_t m_up = 0;
    uint32_t m_down = 0;
    uint32_t m_taps = 0;
    uint32_t m_tapsPerPhase = 0;
    QDspScalarAudioBuffer<double> m_h;
};
