/*
 * Converts blocks of samples from one rate to another through a chain of stages. Init has the
 * architecture file name the coefficient files, builds one stage from each, then fixes the block
 * length and sizes the buffers between stages. Process takes one block of that length through the
 * chain, each stage's output buffer being the next one's input. A failed Init leaves the chain
 * empty; Process then writes nothing and the getters give 0.
 */
#include "QDspSrc.h"

#include <cmath>

#include "QDspRateIndex.h"
#include "QDspSrcArchitecture.h"

namespace {

// Exclusive bound on every length, so that lengths computed in 64 bits can be narrowed to uint32_t
// without loss.
const uint64_t kMaxBlock = (uint64_t)1 << 31;

// Indexed by result code, so the order matters: entries 1 to 6 match what
// QDspSrcArchitecture::Read returns, which Init passes on unchanged.
const char* const kResultTexts[] = {
    "No error.",
    "The architecture file cannot be opened.",
    "The architecture file has no section for the input rate.",
    "The architecture file has no entry for the output rate.",
    "The architecture file ends inside the entry.",
    "The architecture entry has an invalid number of files.",
    "A coefficient file of the architecture entry cannot be opened.",
    "A coefficient file cannot be opened.",
    "A coefficient file has a down factor of 0.",
    "A coefficient file has an up factor of 0.",
    "A coefficient file ends before its last tap.",
    "The chain has no stages or a block of invalid length.",
    "A coefficient file has no taps.",
    "A coefficient file has a factor above 65536.",
    "A coefficient file has equal up and down factors above 1.",
    "A coefficient file's tables would be too large.",
    "Out of memory for a stage's coefficient tables.",
    "The chain's factors do not give the ratio of the rates.",
};

}  // namespace

const char* QDspSrcResultText(int code)
{
    const int count = (int)(sizeof(kResultTexts) / sizeof(kResultTexts[0]));
    return code >= 0 && code < count ? kResultTexts[code] : "Unknown result.";
}

void QDspSrc::Clear()
{
    m_stages.clear();
    m_buffers.clear();
    m_downFactors.clear();
    m_upFactors.clear();
    m_inBlock = 0;
}

int QDspSrc::Init(int inRateIndex, int outRateIndex, const std::string& coeffDir, uint32_t requestedBlock)
{
    Clear();
    m_inRate = QDspRateFromIndex(inRateIndex);
    m_outRate = QDspRateFromIndex(outRateIndex);

    QDspSrcArchitecture arch;
    int r = arch.Read(m_inRate, m_outRate, coeffDir);
    if (r != 0)
        return r;
    if (arch.Paths().empty())
        return QDSP_SRC_BAD_BLOCK;

    // Reserved in advance, so adding a stage does not move those already initialised.
    m_stages.reserve(arch.Paths().size());
    for (const std::string& path : arch.Paths())
    {
        m_stages.emplace_back();
        r = m_stages.back().Init(path);
        if (r != 0)
        {
            Clear();
            return r + QDSP_SRC_STAGE_OFFSET;
        }
    }

    // Products in 64 bits: a chain whose products leave 32 bits cannot give valid blocks.
    uint64_t down = 1;
    uint64_t up = 1;
    for (const QDspSrcStage& s : m_stages)
    {
        m_downFactors.push_back(s.GetDownFactor());
        m_upFactors.push_back(s.GetUpFactor());
        down *= s.GetDownFactor();
        up *= s.GetUpFactor();
        // Tested after each stage, because a product within 32 bits times a 32-bit factor still
        // fits in 64 bits.
        if (down > UINT32_MAX || up > UINT32_MAX)
        {
            Clear();
            return QDSP_SRC_BAD_BLOCK;
        }
    }
    // Cross-multiplied to compare without rounding: 44100 to 48000 with up 160 and down 147 gives
    // 7056000 on both sides. Two unknown rates would make both sides 0, hence the extra test.
    if (up * (uint64_t)m_inRate != down * (uint64_t)m_outRate || m_inRate == 0)
    {
        Clear();
        return QDSP_SRC_RATIO_MISMATCH;
    }

    uint64_t b = requestedBlock;
    if (b < 256 || b > 65536)
        b = 32896;
    if (b < down)
        b = down;
    // Rounded down to whole periods of the chain: 4096 with down 147 becomes 27 * 147 = 3969,
    // which yields 4320 output samples at up 160. The raise to down just before keeps this from
    // reaching 0.
    b = b / down * down;
    if (up > down)
    {
        if (outRateIndex == 8 || outRateIndex == 9)
            b *= 8;
    }
    else
        b *= (uint64_t)std::ceil((double)down / (double)up);
    if (b == 0 || b >= kMaxBlock)
    {
        Clear();
        return QDSP_SRC_BAD_BLOCK;
    }

    // Every stage gets a whole number of its periods, so the divisions are exact.
    // Lengths first, so a refused chain allocates nothing.
    std::vector<uint32_t> lengths;
    uint64_t len = b;
    uint64_t total = 0;
    for (size_t i = 0; i < m_stages.size(); ++i)
    {
        len = len * m_upFactors[i] / m_downFactors[i];
        if (len == 0 || len >= kMaxBlock)
        {
            Clear();
            return QDSP_SRC_BAD_BLOCK;
        }
        // The last stage writes straight to the caller's memory, so it gets no buffer and does not
        // count towards the total.
        if (i + 1 < m_stages.size())
        {
            lengths.push_back((uint32_t)len);
            total += len;
        }
    }
    if (total > QDSP_SRC_MAX_BUFFERS)
    {
        Clear();
        return QDSP_SRC_BAD_BLOCK;
    }
    for (uint32_t n : lengths)
    {
        m_buffers.emplace_back();
        if (!m_buffers.back().Resize(n))
        {
            Clear();
            return QDSP_SRC_BAD_BLOCK;
        }
    }
    m_inBlock = (uint32_t)b;
    return QDSP_SRC_OK;
}

// The caller supplies GetInputBlockSize() samples in and room for GetOutputBlockSize() in out.
// With two or more stages each call overwrites m_buffers, so calls on one object must not overlap.
void QDspSrc::Process(double* out, const double* in)
{
    const size_t n = m_stages.size();
    if (n == 0)
        return;
    // A single stage has no intermediate buffer, so the indexing below would run out of range.
    if (n == 1)
    {
        m_stages[0].Process(out, in, m_inBlock);
        return;
    }
    m_stages[0].Process(m_buffers[0].Data(), in, m_inBlock);
    for (size_t i = 1; i + 1 < n; ++i)
        m_stages[i].Process(m_buffers[i].Data(), m_buffers[i - 1].Data(), m_buffers[i - 1].Count());
    m_stages[n - 1].Process(out, m_buffers[n - 2].Data(), m_buffers[n - 2].Count());
}

double QDspSrc::GetLatency() const
{
    double total = 0.0;
    for (size_t s = 0; s < m_stages.size(); ++s)
    {
        double latency = m_stages[s].GetLatency();
        // Only later stages rescale a latency, which brings all terms to the chain's output rate:
        // 10 samples followed by a stage with up 1 and down 2 add 5.
        for (size_t t = s + 1; t < m_stages.size(); ++t)
            latency *= (double)m_upFactors[t] / (double)m_downFactors[t];
        total += latency;
    }
    return total;
}

uint32_t QDspSrc::GetInputBlockSize() const
{
    return m_stages.empty() ? 0 : m_inBlock;
}

uint32_t QDspSrc::GetOutputBlockSize() const
{
    if (m_stages.empty())
        return 0;
    // Without buffers the last stage's input is the block itself; otherwise it is the last buffer.
    if (m_stages.size() == 1)
        return (uint32_t)((uint64_t)m_upFactors[0] * m_inBlock / m_downFactors[0]);
    return (uint32_t)((uint64_t)m_upFactors.back() * m_buffers.back().Count() / m_downFactors.back());
}

double QDspSrc::GetRatio() const
{
    if (m_stages.empty())
        return 0.0;
    double ratio = 1.0;
    for (size_t i = 0; i < m_stages.size(); ++i)
        ratio *= (double)m_upFactors[i] / (double)m_downFactors[i];
    return ratio;
}

void QDspSrc::SetReferenceKernels(bool on)
{
    // Reaches only the stages present now. Init builds new ones, so the choice must be made again
    // after it.
    for (QDspSrcStage& s : m_stages)
        s.SetReferenceKernels(on);
}
