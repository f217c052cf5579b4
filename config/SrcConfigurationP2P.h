#pragma once
#include "QDspSink.h"
#include "SrcConfigurationBase.h"
#include "SrcInputFileInfoPcm.h"

// A PCM-to-PCM conversion: PCM inputs, resampled and requantised into PCM
// targets of one format (a QDspSinkFormat whose channel count the conversion
// sets per job) with one requantiser type.
class SrcConfigurationP2P : public SrcConfigurationBase<SrcInputFileInfoPcm>
{
public:
    // Gain -0.2 dB, postfix "-p2p", 16-bit WAV at 44.1 kHz, TPDF.
    SrcConfigurationP2P();
    SrcConfigurationP2P(const SrcConfigurationP2P&) = default;
    SrcConfigurationP2P& operator=(const SrcConfigurationP2P&) = default;
    ~SrcConfigurationP2P() override;

    // Codes 27 to 33 here, all others as in SrcConfiguration.
    const wxString& GetErrorText(int code) const override;
    wxString GetModuleName() const override { return "P2P"; }
    wxString GetModuleVersion() const override { return "1.0"; }
    int GetTargetRate() const override { return m_targetFormat.samplerate; }
    // Stored untested; Check judges it.
    int SetTargetRate(int rate) override;
    // "-p2p(" + short encoding name + rate + ")", e.g. -p2p(16bit44.1kHz).
    void GeneratePostfix() override;
    float GetTargetBitsPerSample() const override;
    uint64_t GetMaxTargetFileSize() const override;
    // The whole chain, then the target: 27 rate, 28 container, 33 libsndfile
    // refuses the format, 29 quantizer. Stores the normalised format word.
    int Check(bool verbose) override;
    wxString& Describe(wxString& out, int job) const override;
    int Load(wxConfigBase& config, wxString version) override;
    int Save(wxConfigBase& config) const override;
    wxString BuildTargetPath(const wxString& folder, const wxFileName& input, const wxString& postfix,
                             bool stripChannel) const override;

    // Everything that is stored: the shared fields, the inputs (identical
    // records), the target with its Vorbis quality, and the quantizer. A
    // comparison with another mode's configuration is false.
    bool operator==(const SrcConfiguration& other) const override;
    bool operator==(const SrcConfigurationBase<SrcInputFileInfoPcm>& other) const override;
    virtual bool operator==(const SrcConfigurationP2P& other) const;
    virtual bool operator!=(const SrcConfigurationP2P& other) const;
    using SrcConfigurationBase<SrcInputFileInfoPcm>::operator!=;

    QDspSinkFormat m_targetFormat;
    int m_quantizer; // 0 TPDF, 1 POWr1, 2 POWr2, 3 POWr3, 4 Truncate
};
