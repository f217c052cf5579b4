#include "SrcConversionD2P.h"

SrcConversionD2P::SrcConversionD2P(wxEvtHandler* handler, SrcConfigurationD2P* config)
    : SrcSlotConversion(handler, config, SRC_MODE_D2P)
{
}

SrcConversionD2P::~SrcConversionD2P()
{
    // The job loop calls this conversion's hooks; it must have ended before they go.
    StopConversion();
}
