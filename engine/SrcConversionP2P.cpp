#include "SrcConversionP2P.h"

#include "SrcBlockSize.h"

SrcConversionP2P::SrcConversionP2P(wxEvtHandler* handler, SrcConfigurationP2P* config)
    : SrcSlotConversion(handler, config, SRC_MODE_P2P)
{
    m_bufferSize = SRC_DEFAULT_BLOCK_SIZE;
}

SrcConversionP2P::~SrcConversionP2P()
{
    // The job loop calls this conversion's hooks; it must have ended before they go.
    StopConversion();
}

void SrcConversionP2P::SetDefaultSideJobs(int jobs)
{
    SrcBatchScheduler::SetDefaultWidth(jobs);
}

void SrcConversionP2P::ChooseProcessingMode(const SrcJobFiles& files)
{
    SetProcessingMode(files.inRate == m_config->GetTargetRate() ? NO_CHANNEL_STEP : PER_CHANNEL_THREADS);
}
