#include "SrcConversionP2P.h"

#include <atomic>

#include "SrcBlockSize.h"

namespace
{
std::atomic<int> theSideJobs{0};
} // namespace

SrcConversionP2P::SrcConversionP2P(wxEvtHandler* handler, SrcConfigurationP2P* config)
    : SrcSlotConversion(handler, config, true, false)
{
    m_bufferSize = SRC_DEFAULT_BLOCK_SIZE;
}

SrcConversionP2P::~SrcConversionP2P()
{
    // The job loop calls this conversion's hooks; it must have ended before they go.
    StopConversion();
}

int SrcConversionP2P::DefaultSideJobs()
{
    const int set = theSideJobs.load();
    if (set > 0)
        return set;
    // A few blocks each keep the memory small.
    return SrcProcessorSideJobs();
}

void SrcConversionP2P::SetDefaultSideJobs(int jobs)
{
    theSideJobs.store(jobs > 0 ? jobs : 0);
}

void SrcConversionP2P::ChooseProcessingMode(const SrcJobFiles& files)
{
    SetProcessingMode(files.inRate == m_config->GetTargetRate() ? NO_CHANNEL_STEP : PER_CHANNEL_THREADS);
}
