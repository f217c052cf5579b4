#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "QDspScalarAudioBuffer.h"
#include "QDspSrcBlocks.h"
#include "QDspSrcStage.h"

// Multi-stage sample-rate converter for one channel of doubles. The chain for
// a rate pair comes from the architecture file and the coefficient files in
// the coefficient directory. Process converts one fixed block per call; block
// sizes are frames of this channel.
//
// Init results (QDspSrcResult): 0 ready; 1 to 6 the architecture reader's
// result; 7 to 10 and 12 to 16 a stage's result plus QDSP_SRC_STAGE_OFFSET;
// 11 no stages, or the input block or an inter-stage block is zero or 2^31 or
// more frames long, or the inter-stage blocks together exceed
// QDSP_SRC_MAX_BUFFERS frames; 17 the chain's factors do not give the ratio of
// the rate pair; 18 a stage's checksum result. A failed Init leaves the
// converter without stages; GetFailure then names the file it is about.
// The block rule and its bounds are in QDspSrcBlocks.h.

// The numbers are logged and relied on: never renumber.
enum QDspSrcResult
{
    QDSP_SRC_OK = 0,
    QDSP_SRC_ARCH_CANNOT_OPEN = 1, // the architecture reader's results, unchanged
    QDSP_SRC_ARCH_NO_INPUT_RATE = 2,
    QDSP_SRC_ARCH_NO_OUTPUT_RATE = 3,
    QDSP_SRC_ARCH_TRUNCATED = 4,
    QDSP_SRC_ARCH_BAD_COUNT = 5,
    QDSP_SRC_ARCH_MISSING_FILE = 6,
    QDSP_SRC_STAGE_OFFSET = 6, // a stage's QDspSrcStageResult r is reported as r + 6
    QDSP_SRC_STAGE_CANNOT_OPEN = QDSP_STAGE_CANNOT_OPEN + QDSP_SRC_STAGE_OFFSET,
    QDSP_SRC_STAGE_DOWN_ZERO = QDSP_STAGE_DOWN_ZERO + QDSP_SRC_STAGE_OFFSET,
    QDSP_SRC_STAGE_UP_ZERO = QDSP_STAGE_UP_ZERO + QDSP_SRC_STAGE_OFFSET,
    QDSP_SRC_STAGE_SHORT_FILE = QDSP_STAGE_SHORT_FILE + QDSP_SRC_STAGE_OFFSET,
    QDSP_SRC_BAD_BLOCK = 11,
    QDSP_SRC_STAGE_NO_TAPS = QDSP_STAGE_NO_TAPS + QDSP_SRC_STAGE_OFFSET,
    QDSP_SRC_STAGE_FACTOR_TOO_LARGE = QDSP_STAGE_FACTOR_TOO_LARGE + QDSP_SRC_STAGE_OFFSET,
    QDSP_SRC_STAGE_EQUAL_FACTORS = QDSP_STAGE_EQUAL_FACTORS + QDSP_SRC_STAGE_OFFSET,
    QDSP_SRC_STAGE_TABLE_TOO_LARGE = QDSP_STAGE_TABLE_TOO_LARGE + QDSP_SRC_STAGE_OFFSET,
    QDSP_SRC_STAGE_NO_MEMORY = QDSP_STAGE_NO_MEMORY + QDSP_SRC_STAGE_OFFSET,
    QDSP_SRC_RATIO_MISMATCH = 17,
    QDSP_SRC_STAGE_BAD_CHECKSUM = QDSP_STAGE_BAD_CHECKSUM + QDSP_SRC_STAGE_OFFSET,
    QDSP_SRC_LAST_RESULT = 18
};

// The text of a converter result; "Unknown result." for a number that is none.
const char* QDspSrcResultText(int code);
class QDspSrc
{
public:
    QDspSrc() {}
    virtual ~QDspSrc() {}

    // Rates by index (QDspRateIndex.h); requestedBlock in input frames.
    int Init(int inRateIndex, int outRateIndex, const std::string& coeffDir, uint32_t requestedBlock);

    // Reads GetInputBlockSize() frames from in, writes GetOutputBlockSize() frames to out.
    virtual void Process(double* out, const double* in);

    // Delay of the whole chain in output samples.
    virtual double GetLatency() const;

    uint32_t GetInputBlockSize() const;
    uint32_t GetOutputBlockSize() const;
    double GetRatio() const;
    size_t GetStageCount() const { return m_stages.size(); }
    const QDspSrcStage& GetStage(size_t i) const { return m_stages[i]; }

    // Runs every stage on its scalar reference kernels (for tests).
    void SetReferenceKernels(bool on);

    // After a failed Init, one line that names the file the failure is about
    // (quoted, control bytes and bytes that are no UTF-8 escaped) and says what
    // is wrong with it; empty after success and for 11 and 17, which are the
    // chain's.
    const std::string& GetFailure() const { return m_failure; }

private:
    void Clear();
    int Fail(int result, const std::string& failure);

    std::vector<QDspSrcStage> m_stages;
    std::vector<QDspScalarAudioBuffer<double>> m_buffers;
    std::vector<uint32_t> m_downFactors;
    std::vector<uint32_t> m_upFactors;
    int32_t m_inRate = 0;
    int32_t m_outRate = 0;
    uint32_t m_inBlock = 0;
    std::string m_failure;
};
