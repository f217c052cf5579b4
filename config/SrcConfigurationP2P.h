#pragma once
#include "SrcConfigurationPcmTarget.h"
#include "SrcConversionMode.h"
#include "SrcInputFileInfoPcm.h"

// A PCM-to-PCM conversion: PCM inputs, resampled and requantised into PCM targets.
class SrcConfigurationP2P : public SrcConfigurationPcmTarget<SrcInputFileInfoPcm, SrcConfigurationP2P>
{
public:
    // Gain -0.2 dB, postfix "-p2p".
    SrcConfigurationP2P() : SrcConfigurationPcmTarget(0.9772372209558107, "-p2p") {}
    wxString GetModuleName() const override { return SrcModeName(SRC_MODE_P2P); }
    wxString GetModuleVersion() const override { return "1.0"; }
};
