#include "SrcConversionD2P.h"

#include <algorithm>

SrcConversionD2P::SrcConversionD2P(wxEvtHandler* handler, SrcConfigurationD2P* config)
    : SrcSlotConversion(handler, config, false, true)
{
}

SrcConversionD2P::~SrcConversionD2P()
{
    // The job loop calls this conversion's hooks; it must have ended before they go.
    StopConversion();
}

int SrcConversionD2P::DefaultSideJobs()
{
    return SrcProcessorSideJobs();
}

int SrcConversionD2P::DefaultWidth() const
{
    // A channel's converter and blocks take about 10 MB at 2.8 MHz: 32 channels at once keep a
    // run near 300 MB. Measured on 15 processors, stereo jobs finish soonest 15 at a time and
    // six-channel ones 5 at a time.
    const int budget = 32;
    return std::min(DefaultSideJobs(), std::max(1, budget / SrcMostPlannedChannels(*m_config)));
}
