#pragma once
#include "SrcConfigurationPcmTarget.h"
#include "SrcConversionMode.h"
#include "SrcInputFileInfoDsd.h"

// A DSD-to-PCM conversion: DSDIFF inputs, filtered and requantised into PCM targets.
class SrcConfigurationD2P : public SrcConfigurationPcmTarget<SrcInputFileInfoDsd, SrcConfigurationD2P>
{
public:
    // Gain +6 dB, postfix "-d2p".
    SrcConfigurationD2P() : SrcConfigurationPcmTarget(1.9952623149688795, "-d2p") {}
    wxString GetModuleName() const override { return SrcModeName(SRC_MODE_D2P); }
    wxString GetModuleVersion() const override { return "1.0"; }
};
