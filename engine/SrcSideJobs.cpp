#include "SrcSideJobs.h"

#include <algorithm>
#include <atomic>

#include <wx/thread.h>

#include "SrcJobLimits.h"

namespace
{
std::atomic<int> theSideJobs{0};
} // namespace

int SrcProcessorSideJobs()
{
    const int cores = wxThread::GetCPUCount();
    return cores > 32 ? 32 : cores < 1 ? 1 : cores;
}

int SrcDefaultSideJobs(int kind, int channels)
{
    if (kind == SRC_JOB_DSD_TO_PCM)
    {
        // A channel's converter and blocks take about 10 MB at 2.8 MHz: 32 channels at once keep a
        // run near 300 MB. Measured on 15 processors, stereo jobs finish soonest 15 at a time and
        // six-channel ones 5 at a time.
        const int budget = 32;
        return std::min(SrcProcessorSideJobs(), std::max(1, budget / std::max(1, channels)));
    }
    // A few blocks each keep the memory small.
    const int set = theSideJobs.load();
    return set > 0 ? set : SrcProcessorSideJobs();
}

void SrcSetDefaultSideJobs(int jobs)
{
    theSideJobs.store(jobs > 0 ? jobs : 0);
}
