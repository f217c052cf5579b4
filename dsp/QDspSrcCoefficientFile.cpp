/*
 * Loads one filter from a binary file into m_h, checking the header against limits and the file's
 * real size first. The header is four 32-bit words, up factor, down factor, checksum and tap
 * count, with the taps behind it as 8-byte values. Factors and counts reach the members only after
 * the checksum matches, so they read 0 after a failure.
 */
#include "QDspSrcCoefficientFile.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "QDspBinaryIo.h"
#include "QDspSrcArchitecture.h"
#include "QDspSrcChecksum.h"

namespace {

// Indexed by stage result code; a null entry is a code without a text here and reads as unknown.
const char* const kStageResultTexts[] = {
    "No error.",
    "The coefficient file cannot be opened.",
    "The coefficient file has a down factor of 0.",
    "The coefficient file has an up factor of 0.",
    "The coefficient file ends before its last tap.",
    nullptr,
    "The coefficient file has no taps.",
    "The coefficient file has a factor above 65536.",
    "The coefficient file has equal up and down factors above 1.",
    "The coefficient file's tables would be too large.",
    "Out of memory for the coefficient tables.",
    nullptr,
    "The coefficient file's checksum does not match its contents.",
};

}  // namespace

const char* QDspSrcStageResultText(int code)
{
    const int count = (int)(sizeof(kStageResultTexts) / sizeof(kStageResultTexts[0]));
    if (code < 0 || code >= count || !kStageResultTexts[code])
        return "Unknown result.";
    return kStageResultTexts[code];
}

// extraTable must not be null: its result for up, down and tap count is held to the same limit as
// the coefficient table.
int QDspSrcCoefficientFile::Read(const std::string& path, uint64_t (*extraTable)(uint32_t, uint32_t, uint32_t))
{
    m_up = m_down = m_taps = m_tapsPerPhase = 0;
    if (!QDspIsReadableFile(path))
        return QDSP_STAGE_CANNOT_OPEN;
    std::ifstream f(path.c_str(), std::ios::binary);
    if (!f.is_open())
        return QDSP_STAGE_CANNOT_OPEN;
    uint32_t header[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        QDspReadBinary(f, &header[i], 4);
    // Consulted only after the zero tests, so a file that ends inside its header may be reported
    // as having a zero factor.
    const bool headerComplete = (bool)f;
    const uint32_t L = header[0];
    const uint32_t M = header[1];
    const uint32_t N = header[3];
    if (M == 0)
        return QDSP_STAGE_DOWN_ZERO;
    if (L == 0)
        return QDSP_STAGE_UP_ZERO;
    if (!headerComplete)
        return QDSP_STAGE_SHORT_FILE;
    if (N == 0)
        return QDSP_STAGE_NO_TAPS;
    if (L > QDSP_SRC_MAX_FACTOR || M > QDSP_SRC_MAX_FACTOR)
        return QDSP_STAGE_FACTOR_TOO_LARGE;
    if (L == M && L > 1)
        return QDSP_STAGE_EQUAL_FACTORS;

    // The header is untrusted: check the taps are really there before allocating.
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    // 100 taps need at least 816 bytes; the 64-bit product cannot wrap for any N.
    if (size < 0 || (uint64_t)size < 16 + 8 * (uint64_t)N)
        return QDSP_STAGE_SHORT_FILE;
    f.seekg(16, std::ios::beg);

    // Taps per phase, rounded up: 100 taps at up factor 3 give 34, so the table has 102 places.
    const uint32_t K = (uint32_t)std::ceil((double)N / L);
    const bool decimate = M != 1 && L == 1;
    if ((uint64_t)K * L > QDSP_SRC_MAX_TABLE || extraTable(L, M, N) > QDSP_SRC_MAX_TABLE)
        return QDSP_STAGE_TABLE_TOO_LARGE;
    if (!m_h.Resize(decimate ? N : K * L))
        return QDSP_STAGE_NO_MEMORY;
    // The taps may not fill the table, so the places behind them, 2 in that example, are cleared
    // beforehand.
    m_h.Clear();
    QDspReadBinary(f, m_h.Data(), 8 * (size_t)N);
    if ((uint64_t)f.gcount() != 8 * (uint64_t)N)
        return QDSP_STAGE_SHORT_FILE;
    unsigned char headerBytes[16];
    std::memcpy(headerBytes, header, 16);
    if (QDspSrcCoefficientChecksum(headerBytes, m_h.Data(), 8 * (size_t)N) != header[2])
        return QDSP_STAGE_BAD_CHECKSUM;
    m_up = L;
    m_down = M;
    m_taps = N;
    m_tapsPerPhase = K;
    return QDSP_STAGE_OK;
}
