/*
 * Loads and stores the converter's filter coefficients. Read identifies the file, then either
 * copies taps that an earlier call checked from a process-wide cache, or parses the header, bounds
 * the sizes, reads the taps and verifies the checksum. Both routes size the table through
 * MakeTable and publish the factors through KeepFactors last. The cache is shared by all threads
 * under one mutex, and only files that passed the checksum enter it.
 */
#include "QDspSrcCoefficientFile.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "QDspBinaryIo.h"
#include "QDspSrcArchitecture.h"
#include "QDspSrcChecksum.h"

namespace
{

// Indexed by QDspSrcStageResult, so the order is the enum's numbering; nullptr fills 5 and 11,
// which no stage result uses.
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

// Every job of a batch loads the same few files once per channel, and the
// checksum over their taps costs more than a short job's audio. A file is
// served from memory only while it is still the file that was checked: same
// inode, size and change times, so one rewritten or damaged since is read and
// checked again.
struct FileIdentity
{
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;

    // The change time is compared too, since a program can set the modification time back but not
    // the change time.
    bool operator==(const FileIdentity& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtimeSec == o.mtimeSec && mtimeNsec == o.mtimeNsec &&
               ctimeSec == o.ctimeSec && ctimeNsec == o.ctimeNsec;
    }
};

bool Identify(const std::string& path, FileIdentity& id)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeSec = (long)st.st_mtim.tv_sec;
    id.mtimeNsec = (long)st.st_mtim.tv_nsec;
    id.ctimeSec = (long)st.st_ctim.tv_sec;
    id.ctimeNsec = (long)st.st_ctim.tv_nsec;
    return true;
}

// Shared between threads through pointers to const, so it is not altered once remembered. The taps
// are the N stored ones, without padding.
struct CheckedFile
{
    FileIdentity id;
    uint32_t L = 0, M = 0, N = 0;
    std::vector<double> taps;
};

// A coefficient folder holds a few dozen files; more paths than this means
// something unusual, and forgetting them all keeps the memory bounded.
const size_t kMaxCachedFiles = 64;

std::mutex g_cacheMutex;
std::map<std::string, std::shared_ptr<const CheckedFile>> g_cache;

// The returned pointer shares ownership, so the caller can copy the taps after the lock is
// released even if another thread drops the entry meanwhile. A stale entry is erased here, and the
// caller reads the file again.
std::shared_ptr<const CheckedFile> Cached(const std::string& path, const FileIdentity& id)
{
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    auto it = g_cache.find(path);
    if (it == g_cache.end())
        return nullptr;
    if (it->second->id == id)
        return it->second;
    g_cache.erase(it);
    return nullptr;
}

void Remember(const std::string& path, std::shared_ptr<const CheckedFile> file)
{
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    if (g_cache.size() >= kMaxCachedFiles)
        g_cache.clear();
    g_cache[path] = std::move(file);
}

} // namespace

const char* QDspSrcStageResultText(int code)
{
    const int count = (int)(sizeof(kStageResultTexts) / sizeof(kStageResultTexts[0]));
    if (code < 0 || code >= count || !kStageResultTexts[code])
        return "Unknown result.";
    return kStageResultTexts[code];
}

bool QDspSrcCoefficientFile::Write(const std::string& path, uint32_t L, uint32_t M, const std::vector<double>& taps)
{
    if (taps.size() > UINT32_MAX)
        return false;
    // Little-endian, as the host is.
    const uint32_t header[4] = {L, M, 0, (uint32_t)taps.size()};
    std::vector<unsigned char> file(sizeof(header) + sizeof(double) * taps.size());
    std::memcpy(file.data(), header, sizeof(header));
    if (!taps.empty())
        std::memcpy(file.data() + sizeof(header), taps.data(), sizeof(double) * taps.size());
    QDspSrcSealCoefficients(file.data(), sizeof(double) * taps.size());
    std::ofstream f(path.c_str(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(file.data()), (std::streamsize)file.size());
    f.close();
    // Closing flushes the buffered bytes, so a failed flush shows in the stream state only after
    // it.
    return (bool)f;
}

int QDspSrcCoefficientFile::Read(const std::string& path, uint64_t (*extraTable)(uint32_t, uint32_t, uint32_t))
{
    // The getters report 0 until KeepFactors runs, so a failed Read leaves no factors of an
    // earlier file behind.
    m_up = m_down = m_taps = m_tapsPerPhase = 0;
    if (!QDspIsReadableFile(path))
        return QDSP_STAGE_CANNOT_OPEN;
    // Taken before reading, so a file changed while it is read is never taken for the checked one.
    FileIdentity id;
    const bool identified = Identify(path, id);
    if (identified)
    {
        if (std::shared_ptr<const CheckedFile> c = Cached(path, id))
            return Load(c->L, c->M, c->N, c->taps.data(), extraTable);
    }
    std::ifstream f(path.c_str(), std::ios::binary);
    if (!f.is_open())
        return QDSP_STAGE_CANNOT_OPEN;
    uint32_t header[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        QDspReadBinary(f, &header[i], 4);
    const bool headerComplete = (bool)f;
    const uint32_t L = header[0];
    const uint32_t M = header[1];
    const uint32_t N = header[3];
    // The zero tests come before the completeness test, so a cut header whose M or L is 0 gets
    // that result instead of the short-file one.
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
    // Computed in 64 bits, where even the largest N cannot overflow; three taps need 16 + 24 = 40
    // bytes. A failed tellg gives -1 and is refused as well.
    if (size < 0 || (uint64_t)size < 16 + 8 * (uint64_t)N)
        return QDSP_STAGE_SHORT_FILE;
    f.seekg(16, std::ios::beg);

    const int made = MakeTable(L, M, N, extraTable);
    if (made != QDSP_STAGE_OK)
        return made;
    QDspReadBinary(f, m_h.Data(), 8 * (size_t)N);
    if ((uint64_t)f.gcount() != 8 * (uint64_t)N)
        return QDSP_STAGE_SHORT_FILE;
    unsigned char headerBytes[16];
    std::memcpy(headerBytes, header, 16);
    // Covers the N taps as read, not the padding after them; it must pass before the factors are
    // kept or the taps cached.
    if (QDspSrcCoefficientChecksum(headerBytes, m_h.Data(), 8 * (size_t)N) != header[2])
        return QDSP_STAGE_BAD_CHECKSUM;
    KeepFactors(L, M, N);
    if (identified)
    {
        try
        {
            auto c = std::make_shared<CheckedFile>();
            c->id = id;
            c->L = L;
            c->M = M;
            c->N = N;
            c->taps.assign(m_h.Data(), m_h.Data() + N);
            Remember(path, std::move(c));
        }
        catch (...)
        {
            // Without memory to spare the next job simply reads the file again.
        }
    }
    return QDSP_STAGE_OK;
}

int QDspSrcCoefficientFile::Load(uint32_t L, uint32_t M, uint32_t N, const double* taps,
                                 uint64_t (*extraTable)(uint32_t, uint32_t, uint32_t))
{
    // The limit is tested again, since extraTable may ask for more in this call than in the one
    // that filled the cache.
    const int made = MakeTable(L, M, N, extraTable);
    if (made != QDSP_STAGE_OK)
        return made;
    std::memcpy(m_h.Data(), taps, 8 * (size_t)N);
    KeepFactors(L, M, N);
    return QDSP_STAGE_OK;
}

int QDspSrcCoefficientFile::MakeTable(uint32_t L, uint32_t M, uint32_t N,
                                      uint64_t (*extraTable)(uint32_t, uint32_t, uint32_t))
{
    // Ten taps in 4 phases give K = ceil(10 / 4) = 3 and a table of 12 doubles, whose last two
    // stay 0.
    const uint32_t K = (uint32_t)std::ceil((double)N / L);
    const bool decimate = M != 1 && L == 1;
    // The product is taken in 64 bits; once it passes, K * L fits the 32-bit arithmetic below.
    // extraTable is not called when the product is already too large.
    if ((uint64_t)K * L > QDSP_SRC_MAX_TABLE || extraTable(L, M, N) > QDSP_SRC_MAX_TABLE)
        return QDSP_STAGE_TABLE_TOO_LARGE;
    if (!m_h.Resize(decimate ? N : K * L))
        return QDSP_STAGE_NO_MEMORY;
    m_h.Clear();
    return QDSP_STAGE_OK;
}

void QDspSrcCoefficientFile::KeepFactors(uint32_t L, uint32_t M, uint32_t N)
{
    m_up = L;
    m_down = M;
    m_taps = N;
    // Must round as MakeTable does, or K would no longer match the table's size.
    m_tapsPerPhase = (uint32_t)std::ceil((double)N / L);
}
