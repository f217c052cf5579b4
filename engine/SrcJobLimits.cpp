#include "SrcJobLimits.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "SrcBlockSize.h"
#include "SrcJobFiles.h"
#include "SrcJobMode.h"
#include "SrcLogMessage.h"

int SrcMaxJobChannels(int kind)
{
    // Every channel gets its own thread (two for DSD), its own converter and its own block
    // buffers: about 2 MB a PCM channel and 10 MB a DSD channel at the default block size,
    // twice that at the largest. A header alone must not commit the machine to more than
    // about a gigabyte and a few hundred threads before a single frame has been read.
    switch (kind)
    {
    case SRC_MODE_P2P: return 256;
    case SRC_MODE_P2D:
    case SRC_MODE_D2P: return 64;
    default: return 0;
    }
}

bool SrcCheckJobLimits(const SrcJobMode& mode, const SrcJobFiles& files)
{
    const int most = SrcMaxJobChannels(mode.kind);
    if (files.channels <= most)
        return true;
    const wxString first = files.inputs.empty() ? wxString() : wxString::FromUTF8(files.inputs[0].c_str());
    SrcLogMessage(wxString::Format("The job of \"%s\" has %i channels, more than the %i this conversion takes", first,
                                   files.channels, most) +
                      mode.ending,
                  SRC_LOG_ERROR);
    return false;
}

namespace
{
const uint64_t kMiB = 1024 * 1024;

// "max" or a number of bytes, from a cgroup file; UINT64_MAX for none.
uint64_t ReadCgroupValue(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "re");
    if (!file)
        return UINT64_MAX;
    unsigned long long value = 0;
    const bool read = std::fscanf(file, "%llu", &value) == 1;
    std::fclose(file);
    return read ? value : UINT64_MAX;
}

// The least room under the limits of a cgroup path and the groups above it, in the hierarchy
// at root with its limit and usage files.
uint64_t GroupRoom(const std::string& root, std::string path, const char* limitFile, const char* usageFile)
{
    uint64_t room = UINT64_MAX;
    for (;;)
    {
        const std::string dir = root + (path == "/" ? std::string() : path);
        const uint64_t most = ReadCgroupValue(dir + "/" + limitFile);
        if (most != UINT64_MAX)
        {
            const uint64_t used = ReadCgroupValue(dir + "/" + usageFile);
            room = std::min(room, used == UINT64_MAX ? most : most - std::min(most, used));
        }
        if (path == "/")
            return room;
        const size_t slash = path.rfind('/');
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
}

} // namespace

uint64_t SrcCgroupRoom(const std::string& root, const std::string& membership)
{
    std::ifstream groups(membership);
    std::string line;
    uint64_t room = UINT64_MAX;
    while (std::getline(groups, line))
    {
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos || line.size() <= second + 1 ||
            line[second + 1] != '/')
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (controllers.empty())
            room = std::min(room, GroupRoom(root, path, "memory.max", "memory.current"));
        else if (controllers == "memory")
            room = std::min(room, GroupRoom(root + "/memory", path, "memory.limit_in_bytes", "memory.usage_in_bytes"));
    }
    return room;
}

namespace
{
uint64_t MemAvailable()
{
    std::ifstream info("/proc/meminfo");
    std::string key;
    unsigned long long kib = 0;
    std::string unit;
    while (info >> key >> kib >> unit)
        if (key == "MemAvailable:")
            return kib * 1024;
    return UINT64_MAX;
}

uint64_t MappedBytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "re");
    if (!file)
        return 0;
    unsigned long long pages = 0;
    if (std::fscanf(file, "%llu", &pages) != 1)
        pages = 0;
    std::fclose(file);
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

uint64_t AddressSpaceLimit()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return UINT64_MAX;
    return limit.rlim_cur;
}

// What a thread's stack takes from the address space.
uint64_t StackBytes()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur < kMiB)
        return 8 * kMiB;
    return limit.rlim_cur;
}
} // namespace

SrcMemoryRoom SrcCurrentMemoryRoom()
{
    SrcMemoryRoom room;
    const uint64_t limit = AddressSpaceLimit();
    if (limit != UINT64_MAX)
        room.addressSpace = limit - std::min(limit, MappedBytes());
    room.resident = std::min(SrcCgroupRoom("/sys/fs/cgroup", "/proc/self/cgroup"), MemAvailable());
    return room;
}

int SrcSideJobsWithinMemory(int kind, int channels, int blockFrames, int width, const SrcMemoryRoom& room)
{
    // Measured at the default block size, a little above what a job of the kind holds: its
    // converters and blocks a channel, and its threads (the job's own, the source's and the
    // sink's), each with a stack.
    uint64_t perChannel = 0, threads = 0;
    switch (kind)
    {
    case SRC_MODE_P2P:
        perChannel = 3 * kMiB;
        threads = 4;
        break;
    case SRC_MODE_P2D:
        perChannel = 8 * kMiB;
        threads = 3;
        break;
    default:
        perChannel = 11 * kMiB;
        threads = 4;
        break;
    }
    const uint64_t frames = static_cast<uint64_t>(std::max(blockFrames, static_cast<int>(SRC_DEFAULT_BLOCK_SIZE)));
    const uint64_t resident =
        perChannel * static_cast<uint64_t>(std::max(channels, 1)) * frames / SRC_DEFAULT_BLOCK_SIZE + 2 * kMiB;
    const uint64_t mapped = resident + threads * StackBytes();
    // A quarter of the room stays for the log, the toolkit and the other jobs' growth.
    auto fitting = [](uint64_t free, uint64_t perJob)
    { return free == UINT64_MAX ? UINT64_MAX : (free - free / 4) / perJob; };
    const uint64_t jobs = std::min(fitting(room.addressSpace, mapped), fitting(room.resident, resident));
    return static_cast<int>(std::max<uint64_t>(1, std::min<uint64_t>(jobs, static_cast<uint64_t>(std::max(width, 1)))));
}

void SrcFitMallocToLimits()
{
    if (AddressSpaceLimit() != UINT64_MAX)
        mallopt(M_ARENA_MAX, 2);
}
