#pragma once
#include <cstdint>

#include <algorithm>
#include <string>

#include <wx/string.h>

#include "SrcConversionMode.h"
#include "SrcMemoryReserve.h"
#include "SrcOutputPlan.h"

struct SrcJobFiles;
struct SrcJobMode;

// Most channels one job of the kind (a SrcConversionMode) takes (0 for an unknown kind).
int SrcMaxJobChannels(int kind);

// True when the job's channel count fits the mode's kind. Else false and the error "The job of
// \"<first input>\" has N channels, more than the M this conversion takes" closed by the mode's
// ending. For the start of BeginJob, before anything is allocated for the channels.
bool SrcCheckJobLimits(const SrcJobMode& mode, const SrcJobFiles& files);

// What the process may still take, in bytes (UINT64_MAX where nothing limits it): address
// space up to its RLIMIT_AS, and memory up to its cgroups' memory.max and the machine's
// MemAvailable.
struct SrcMemoryRoom
{
    uint64_t addressSpace = UINT64_MAX;
    uint64_t resident = UINT64_MAX;
};
SrcMemoryRoom SrcCurrentMemoryRoom();

// The least room under the memory limits of the process's cgroups, listed in membership (as
// /proc/self/cgroup) and mounted at root: memory.max minus memory.current (version 2), or the
// memory controller's limit_in_bytes minus usage_in_bytes (version 1), of each group and those
// above it; UINT64_MAX where none limits.
uint64_t SrcCgroupRoom(const std::string& root, const std::string& membership);

// How many of up to width jobs of the kind, of at most channels channels and blocks of
// blockFrames frames, fit the room side by side; at least 1 (one after another).
int SrcSideJobsWithinMemory(int kind, int channels, int blockFrames, int width, const SrcMemoryRoom& room);

// The most channels of any job the configuration plans; at least 1.
template <class Config> int SrcMostPlannedChannels(const Config& config)
{
    int channels = 1;
    for (const SrcPlannedJob& job : config.GetOutputPlan().GetJobs())
        channels = std::max(channels, job.channels);
    return channels;
}

// Under an address-space limit, malloc's reserve of 64 MB for every thread's own heap would
// take the limit long before the jobs use it: the threads share two heaps then. Once at start,
// before threads run.
void SrcFitMallocToLimits();
