#include "QDspTempTarget.h"

#include "QDspPendingTargets.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const QDspTempTarget::kSuffix = ".tmp";

namespace
{
int LastError()
{
    return errno ? errno : EIO;
}

uint64_t RandomBits()
{
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits))
        return bits;
    // Uniqueness comes from the exclusive create; this only keeps retries rare.
    struct timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (static_cast<uint64_t>(getpid()) << 40) ^ static_cast<uint64_t>(now.tv_nsec) ^
           (static_cast<uint64_t>(now.tv_sec) << 20);
}

int SyncPath(const std::string& path, int flags)
{
    int fd;
    do
        fd = open(path.c_str(), flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return LastError();
    const int err = fsync(fd) != 0 ? LastError() : 0;
    close(fd);
    return err;
}

// prefix put before the name of path.
std::string Prefixed(const std::string& path, const std::string& prefix)
{
    const size_t name = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    return path.substr(0, name) + prefix + path.substr(name);
}

bool IsDevice(const struct stat& st, const char* device)
{
    struct stat known;
    return S_ISCHR(st.st_mode) && stat(device, &known) == 0 && S_ISCHR(known.st_mode) && st.st_rdev == known.st_rdev;
}

// The devices that take any write at once and never block: /dev/full stands in for a full disk.
bool IsSinkDevice(const struct stat& st)
{
    return IsDevice(st, "/dev/null") || IsDevice(st, "/dev/full");
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

std::string QDspTempTarget::TempPrefix(const std::string& finalPath)
{
    const size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : finalPath.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    // "." + name + "." + 8 random characters + ".tmp" must stay a legal file name.
    const size_t room = NAME_MAX - 14;
    if (name.size() > room)
        name.resize(room);
    return folder + "." + name + ".";
}

int QDspTempTarget::Create(const std::string& finalPath)
{
    Discard();
    if (finalPath.empty() || finalPath.back() == '/')
        return EINVAL;
    std::string destination = finalPath;
    struct stat st;
    if (lstat(finalPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    {
        // The link stays and the file it names is replaced.
        char* resolved = realpath(finalPath.c_str(), nullptr);
        if (resolved)
        {
            destination = resolved;
            std::free(resolved);
        }
    }
    if (lstat(destination.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    {
        // Opening a pipe or a device could block for good, and renaming over it would replace it;
        // only the null and full devices are taken, and written as they are.
        if (!IsSinkDevice(st))
            return S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        m_path = finalPath;
        m_finalPath = finalPath;
        m_temporary = false;
        return 0;
    }
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::string prefix = TempPrefix(destination);
    int err = EEXIST;
    for (int attempt = 0; attempt < 16 && err == EEXIST; ++attempt)
    {
        uint64_t bits = RandomBits();
        std::string path = prefix;
        for (int i = 0; i < 8; ++i, bits /= 36)
            path += kDigits[bits % 36];
        path += kSuffix;
        int fd;
        do
            fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
        {
            err = LastError();
            continue;
        }
        close(fd);
        QDspNotePendingTarget(path);
        m_path = path;
        m_finalPath = destination;
        m_temporary = true;
        return 0;
    }
    return err;
}

int QDspTempTarget::Commit()
{
    if (m_path.empty())
        return EINVAL;
    if (!m_temporary)
    {
        m_path.clear();
        return 0;
    }
    // The data reach the disk before the name does, so a crash cannot leave a renamed empty file.
    int err = SyncPath(m_path, O_RDONLY);
    const std::string companion = m_companionPrefix.empty() ? "" : Prefixed(m_path, m_companionPrefix);
    if (!err && !companion.empty() && access(companion.c_str(), F_OK) == 0)
    {
        err = SyncPath(companion, O_RDONLY);
        if (!err && rename(companion.c_str(), Prefixed(m_finalPath, m_companionPrefix).c_str()) != 0)
            err = LastError();
    }
    if (!err && rename(m_path.c_str(), m_finalPath.c_str()) != 0)
        err = LastError();
    if (err)
    {
        Discard();
        return err;
    }
    QDspForgetPendingTarget(m_path);
    m_path.clear();
    // The rename itself; a folder that cannot be synced does not undo a whole file.
    SyncPath(FolderOf(m_finalPath), O_RDONLY | O_DIRECTORY);
    return 0;
}

void QDspTempTarget::Discard()
{
    if (!m_path.empty() && m_temporary)
    {
        unlink(m_path.c_str());
        if (!m_companionPrefix.empty())
            unlink(Prefixed(m_path, m_companionPrefix).c_str());
        QDspForgetPendingTarget(m_path);
    }
    m_path.clear();
}
