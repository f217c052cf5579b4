/*
 * Converts sample rates through a chain of filter stages whose coefficient files are named by an
 * architecture file. Init reads that entry, loads the stages, checks that their factors give the
 * ratio of the two rates and plans the block lengths; Process then passes one block from stage to
 * stage through the buffers between them. A failed Init leaves an empty chain, on which Process
 * does nothing and the size getters return 0. Failures that concern a file also leave a text
 * naming it.
 */
#include "QDspSrc.h"

#include <sys/stat.h>

#include <cerrno>

#include "QDspLogMessage.h"
#include "QDspRateIndex.h"
#include "QDspSrcArchitecture.h"

namespace
{

// The position of a text is its result code, so a new code needs its text at the same place.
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
    "A coefficient file's checksum does not match its contents.",
};

// Names from the architecture file reach the log and the terminal: control
// bytes and bytes that are no part of valid UTF-8 become \xNN.
std::string Printable(const std::string& s)
{
    std::string out;
    size_t i = 0;
    while (i < s.size())
    {
        const unsigned char c = (unsigned char)s[i];
        // The lead byte's high bits give the sequence length, and 0 marks a byte that can not
        // start one.
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; ok && k < len; ++k)
        {
            const unsigned char t = (unsigned char)s[i + k];
            ok = (t >> 6) == 2;
            cp = cp << 6 | (t & 0x3F);
        }
        if (ok)
        {
            // The smallest code point for each length; a lower one is an overlong form and gets
            // escaped.
            static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
            ok =
                len == 1 ? c >= 0x20 && c != 0x7F : cp >= kLeast[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (!ok)
        {
            // Only this one byte is escaped and the scan goes on right behind it: C3 followed by
            // 41 gives \xC3 and then a normal A.
            out += QDspFormatString("\\x%02X", c);
            ++i;
            continue;
        }
        out.append(s, i, len);
        i += len;
    }
    return out;
}

// Looks for the reason after an open has failed, so the answer describes the path as it is now.
const char* Unreadable(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "is missing" : "cannot be read";
    return S_ISREG(st.st_mode) ? "cannot be read" : "is not a regular file";
}

std::string ArchitectureFailure(int result, const std::string& path, int inRate, int outRate)
{
    // Result 6 is about a coefficient file, so path names that file here; in the other cases it is
    // the architecture file.
    if (result == 6)
        return QDspFormatString("Coefficient file \"%s\" %s.", Printable(path).c_str(), Unreadable(path));
    const std::string file = "Architecture file \"" + Printable(path) + "\" ";
    switch (result)
    {
    case 1: return file + Unreadable(path) + ".";
    case 2: return file + QDspFormatString("has no section for %d Hz.", inRate);
    case 3: return file + QDspFormatString("has no entry for %d Hz to %d Hz.", inRate, outRate);
    case 4: return file + QDspFormatString("ends inside the entry for %d Hz to %d Hz.", inRate, outRate);
    default: return file + QDspFormatString("has an invalid number of files for %d Hz to %d Hz.", inRate, outRate);
    }
}

// Takes the stage's own code, before Init adds QDSP_SRC_STAGE_OFFSET to it.
std::string StageFailure(int result, const std::string& path)
{
    const char* what;
    switch (result)
    {
    case QDSP_STAGE_CANNOT_OPEN: what = Unreadable(path); break;
    case QDSP_STAGE_DOWN_ZERO: what = "is refused: its down factor is 0"; break;
    case QDSP_STAGE_UP_ZERO: what = "is refused: its up factor is 0"; break;
    case QDSP_STAGE_SHORT_FILE: what = "is short: it ends before its last tap"; break;
    case QDSP_STAGE_NO_TAPS: what = "is refused: it has no taps"; break;
    case QDSP_STAGE_FACTOR_TOO_LARGE: what = "is refused: it has a factor above 65536"; break;
    case QDSP_STAGE_EQUAL_FACTORS: what = "is refused: its up and down factors are equal and above 1"; break;
    case QDSP_STAGE_TABLE_TOO_LARGE: what = "is refused: its tables would be too large"; break;
    case QDSP_STAGE_NO_MEMORY: what = "cannot be loaded: out of memory"; break;
    case QDSP_STAGE_BAD_CHECKSUM: what = "is damaged: checksum mismatch"; break;
    default: what = "is refused"; break;
    }
    return QDspFormatString("Coefficient file \"%s\" %s.", Printable(path).c_str(), what);
}

} // namespace

const char* QDspSrcResultText(int code)
{
    const int count = (int)(sizeof(kResultTexts) / sizeof(kResultTexts[0]));
    return code >= 0 && code < count ? kResultTexts[code] : "Unknown result.";
}

// Brings the object back to an empty chain, but leaves the two rates as they were set.
void QDspSrc::Clear()
{
    m_failure.clear();
    m_stages.clear();
    m_buffers.clear();
    m_downFactors.clear();
    m_upFactors.clear();
    m_inBlock = 0;
}

// Can be called again at any time; the old chain is dropped first, also when the new one then
// fails.
int QDspSrc::Init(int inRateIndex, int outRateIndex, const std::string& coeffDir, uint32_t requestedBlock)
{
    Clear();
    m_inRate = QDspRateFromIndex(inRateIndex);
    m_outRate = QDspRateFromIndex(outRateIndex);

    QDspSrcArchitecture arch;
    int r = arch.Read(m_inRate, m_outRate, coeffDir);
    if (r != 0)
        return Fail(r, ArchitectureFailure(r, arch.FailedPath(), m_inRate, m_outRate));
    if (arch.Paths().empty())
        return QDSP_SRC_BAD_BLOCK;

    m_stages.reserve(arch.Paths().size());
    for (const std::string& path : arch.Paths())
    {
        // The stage is built in its final place and loaded there. If loading fails, Fail removes
        // it together with the stages before it.
        m_stages.emplace_back();
        r = m_stages.back().Init(path);
        if (r != 0)
            return Fail(r + QDSP_SRC_STAGE_OFFSET, StageFailure(r, path));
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
        // Tested after each stage, so the products entering the next multiplication are below 2^32
        // and can not overflow 64 bits.
        if (down > UINT32_MAX || up > UINT32_MAX)
        {
            Clear();
            return QDSP_SRC_BAD_BLOCK;
        }
    }
    // Compares the ratio by cross-multiplying, free of rounding. For 44100 to 48000 with factors
    // 160 / 147 both sides are 7056000. The test for 0 catches two unknown rate indexes, where
    // both sides would be 0 and seem to match.
    if (up * (uint64_t)m_inRate != down * (uint64_t)m_outRate || m_inRate == 0)
    {
        Clear();
        return QDSP_SRC_RATIO_MISMATCH;
    }

    // The rule refuses a chain before any block is allocated.
    std::vector<uint32_t> lengths;
    const uint32_t b =
        QDspSrcPlanBlocks(requestedBlock, m_upFactors, m_downFactors, QDspIsDsdRateIndex(outRateIndex), lengths);
    if (b == 0)
    {
        Clear();
        return QDSP_SRC_BAD_BLOCK;
    }
    // These buffers lie between neighbouring stages. The first stage reads the caller's input and
    // the last one writes the caller's output, so a single stage needs none.
    for (uint32_t n : lengths)
    {
        m_buffers.emplace_back();
        if (!m_buffers.back().Resize(n))
        {
            Clear();
            return QDSP_SRC_BAD_BLOCK;
        }
    }
    m_inBlock = b;
    return QDSP_SRC_OK;
}

int QDspSrc::Fail(int result, const std::string& failure)
{
    // Clear also empties m_failure, so the text has to be stored after it.
    Clear();
    m_failure = failure;
    return result;
}

// in must hold GetInputBlockSize() samples and out must have room for GetOutputBlockSize().
void QDspSrc::Process(double* out, const double* in)
{
    const size_t n = m_stages.size();
    if (n == 0)
        return;
    if (n == 1)
    {
        m_stages[0].Process(out, in, m_inBlock);
        return;
    }
    m_stages[0].Process(m_buffers[0].Data(), in, m_inBlock);
    // Only the inner stages run here. With three stages, stage 1 reads buffer 0 and writes buffer
    // 1, which the last stage turns into out; with two the loop does not run.
    for (size_t i = 1; i + 1 < n; ++i)
        m_stages[i].Process(m_buffers[i].Data(), m_buffers[i - 1].Data(), m_buffers[i - 1].Count());
    m_stages[n - 1].Process(out, m_buffers[n - 2].Data(), m_buffers[n - 2].Count());
}

// The sum is in samples at the chain's output rate. A stage's latency is scaled by the ratios of
// the stages after it: 10 samples before a 2 / 1 stage count as 20, and with that stage's own 5
// the total is 25.
double QDspSrc::GetLatency() const
{
    double total = 0.0;
    for (size_t s = 0; s < m_stages.size(); ++s)
    {
        double latency = m_stages[s].GetLatency();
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
    // A single stage has no buffer before it, so its input is the block itself. The product is
    // formed in 64 bits ahead of the division: 1470 samples at 160 / 147 give 1600.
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

// Reaches only the stages loaded now. Init builds new ones, so the choice has to be made again
// after it.
void QDspSrc::SetReferenceKernels(bool on)
{
    for (QDspSrcStage& s : m_stages)
        s.SetReferenceKernels(on);
}
