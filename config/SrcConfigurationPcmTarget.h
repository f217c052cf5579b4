#pragma once
#include "QDspSink.h"
#include "SrcConfigurationBase.h"
#include "SrcFormatText.h"
#include "SrcPcmTargetFormat.h"
#include "SrcTargetFiles.h"

// What the P2P and D2P configurations share: PCM targets of one format (a
// QDspSinkFormat whose channel count the conversion sets per job) with one
// requantiser type. Self is the mode class, so comparisons stay within a mode.
template <typename T, typename Self> class SrcConfigurationPcmTarget : public SrcConfigurationBase<T>
{
public:
    using Base = SrcConfigurationBase<T>;

    // 16-bit WAV at 44.1 kHz, TPDF, with the mode's gain and postfix.
    SrcConfigurationPcmTarget(double gain, const wxString& postfix)
        : m_targetFormat(SrcDefaultPcmTarget()), m_quantizer(0)
    {
        this->SetGain(gain);
        this->SetPostfix(postfix);
    }

    // Codes 27 to 33 here, all others as in SrcConfiguration.
    const wxString& GetErrorText(int code) const override
    {
        if (SrcConfiguration::IsSharedErrorCode(code))
            return SrcConfiguration::GetErrorText(code);
        static wxString text;
        const char* own = SrcPcmTargetErrorText(code);
        text = own ? wxString(own) : wxString::Format("Unknown error (%i).", code);
        return text;
    }
    int GetTargetRate() const override { return m_targetFormat.samplerate; }
    // Stored untested; Check judges it.
    int SetTargetRate(int rate) override
    {
        m_targetFormat.samplerate = rate;
        return SRC_CONFIG_NO_ERROR;
    }
    // "-" + mode + "(" + short encoding name + rate + ")", e.g. -p2p(16bit44.1kHz).
    void GeneratePostfix() override
    {
        this->SetPostfix("-" + this->GetModuleName().Lower() + "(" +
                         wxString(SrcGetEncodingName(m_targetFormat.format, true)) +
                         SrcFormatRate(m_targetFormat.samplerate) + ")");
    }
    float GetTargetBitsPerSample() const override
    {
        return 8.0f * SrcEstimateBytesPerSample(m_targetFormat.format, m_targetFormat.vbrQuality);
    }
    uint64_t GetMaxTargetFileSize() const override { return SrcGetMaxPcmTargetFileSize(m_targetFormat.format); }
    // The whole chain, then the target: 27 rate, 28 container, 33 libsndfile
    // refuses the format, 29 quantizer. Stores the normalised format word.
    int Check(bool verbose) override
    {
        const int result = Base::Check(verbose);
        if (result != SRC_CONFIG_NO_ERROR)
            return result;
        return SrcCheckPcmTarget(m_targetFormat, m_quantizer);
    }
    wxString& Describe(wxString& out, int job) const override
    {
        Base::Describe(out, job);
        if (job < 0)
            SrcDescribePcmTarget(out, m_targetFormat, m_quantizer);
        return out;
    }
    int Load(wxConfigBase& config, wxString version) override
    {
        const int result = Base::Load(config, version);
        if (result != SRC_CONFIG_NO_ERROR)
            return result;
        return SrcLoadPcmTarget(config, m_targetFormat, m_quantizer);
    }
    int Save(wxConfigBase& config) const override
    {
        const int result = Base::Save(config);
        if (result != SRC_CONFIG_NO_ERROR)
            return result;
        return SrcSavePcmTarget(config, m_targetFormat, m_quantizer) ? SRC_CONFIG_NO_ERROR : SRC_CONFIG_WRITE_PARAMETER;
    }
    wxString BuildTargetPath(const wxString& folder, const wxFileName& input, const wxString& postfix,
                             bool stripChannel) const override
    {
        return Base::ComposeTargetPath(folder, input, postfix, stripChannel,
                                       SrcTargetExtensionForFormat(m_targetFormat.format));
    }

    // Everything that is stored: the shared fields, the inputs (identical
    // records), the target with its Vorbis quality, and the quantizer. A
    // comparison with another mode's configuration is false.
    bool operator==(const SrcConfiguration& other) const override
    {
        const Self* same = dynamic_cast<const Self*>(&other);
        return same && operator==(*same);
    }
    bool operator==(const Base& other) const override
    {
        const Self* same = dynamic_cast<const Self*>(&other);
        return same && operator==(*same);
    }
    virtual bool operator==(const Self& other) const
    {
        return Base::operator==(other) && SrcSamePcmTarget(m_targetFormat, other.m_targetFormat) &&
               m_quantizer == other.m_quantizer;
    }
    virtual bool operator!=(const Self& other) const { return !operator==(other); }
    using Base::operator!=;

    // The target format, stored untested (Check judges and normalises it); EditTargetFormat for
    // writing single fields of it.
    const QDspSinkFormat& GetTargetFormat() const { return m_targetFormat; }
    QDspSinkFormat& EditTargetFormat() { return m_targetFormat; }
    void SetTargetFormat(const QDspSinkFormat& format) { m_targetFormat = format; }
    // 0 TPDF, 1 POWr1, 2 POWr2, 3 POWr3, 4 Truncate.
    int GetQuantizer() const { return m_quantizer; }
    void SetQuantizer(int quantizer) { m_quantizer = quantizer; }

private:
    QDspSinkFormat m_targetFormat;
    int m_quantizer;
};
