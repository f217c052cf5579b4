#pragma once
#include "QDspSink.h"
#include "SrcConfigurationBase.h"
#include "SrcInputFileInfoDsd.h"

// A DSD-to-PCM conversion: DSDIFF inputs, filtered and requantised into PCM
// targets of one format (a QDspSinkFormat whose channel count the conversion
// sets per job) with one requantiser type.
class SrcConfigurationD2P : public SrcConfigurationBase<SrcInputFileInfoDsd>
{
public:
    // Gain +6 dB, postfix "-d2p", 16-bit WAV at 44.1 kHz, TPDF.
    SrcConfigurationD2P();
    SrcConfigurationD2P(const SrcConfigurationD2P&) = default;
    SrcConfigurationD2P& operator=(const SrcConfigurationD2P&) = default;
    ~SrcConfigurationD2P() override;

    // Codes 27 to 33 here, all others as in SrcConfiguration.
    const wxString& GetErrorText(int code) const override;
    wxString GetModuleName() const override { return "D2P"; }
    wxString GetModuleVersion() const override { return "1.0"; }
    int GetTargetRate() const override { return m_targetFormat.samplerate; }
    // Stored untested; Check judges it.
    int SetTargetRate(int rate) override;
    // "-d2p(" + short encoding name + rate + ")", e.g. -d2p(16bit44.1kHz).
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
    bool operator==(const SrcConfigurationBase<SrcInputFileInfoDsd>& other) const override;
    virtual bool operator==(const SrcConfigurationD2P& other) const;
    virtual bool operator!=(const SrcConfigurationD2P& other) const;
    using SrcConfigurationBase<SrcInputFileInfoDsd>::operator!=;

    QDspSinkFormat m_targetFormat;
    int m_quantizer; // 0 TPDF, 1 POWr1, 2 POWr2, 3 POWr3, 4 Truncate
};
