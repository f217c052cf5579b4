/*
 * Holds the settings of a conversion from PCM inputs to PCM targets, described by one target
 * format and one quantizer number. The base class handles what the modes share, and the PCM target
 * functions check, describe, load, save and compare the format. Where both take part, the base
 * class goes first, and an error from it ends the call.
 */
#include "SrcConfigurationP2P.h"

#include "SrcPcmTargetFormat.h"

SrcConfigurationP2P::SrcConfigurationP2P() : m_targetFormat(DefaultPcmTarget()), m_quantizer(0)
{
    // As an amplitude factor, -0.2 dB is 10^(-0.2/20), about 0.977. Both fields belong to a base
    // class, so they are set in the body and not in the initialiser list.
    m_gain = 0.9772372209558107; // -0.2 dB
    m_postfix = "-p2p";
}

SrcConfigurationP2P::~SrcConfigurationP2P() {}

const wxString& SrcConfigurationP2P::GetErrorText(int code) const
{
    if (IsSharedErrorCode(code))
        return SrcConfiguration::GetErrorText(code);
    static wxString text;
    // A null pointer means that the code is unknown there too, and the text then shows its number.
    const char* own = PcmTargetErrorText(code);
    text = own ? wxString(own) : wxString::Format("Unknown error (%i).", code);
    return text;
}

int SrcConfigurationP2P::SetTargetRate(int rate)
{
    m_targetFormat.samplerate = rate;
    return ConfigNoError;
}

void SrcConfigurationP2P::GeneratePostfix()
{
    // Built from the format and rate of this moment; SetTargetRate does not renew it, so call this
    // again after a change.
    m_postfix =
        "-p2p(" + wxString(GetEncodingName(m_targetFormat.format, true)) + FormatRate(m_targetFormat.samplerate) + ")";
}

float SrcConfigurationP2P::GetTargetBitsPerSample() const
{
    // Bytes to bits: an estimate of 2 bytes per sample gives 16.
    return 8.0f * EstimateBytesPerSample(m_targetFormat.format, m_targetFormat.vbrQuality);
}

uint64_t SrcConfigurationP2P::GetMaxTargetFileSize() const
{
    return GetMaxPcmTargetFileSize(m_targetFormat.format);
}

int SrcConfigurationP2P::Check(bool verbose)
{
    const int result = SrcConfigurationBase<SrcInputFileInfoPcm>::Check(verbose);
    if (result != ConfigNoError)
        return result;
    return CheckPcmTarget(m_targetFormat, m_quantizer);
}

wxString& SrcConfigurationP2P::Describe(wxString& out, int job) const
{
    SrcConfigurationBase<SrcInputFileInfoPcm>::Describe(out, job);
    if (job < 0)
        DescribePcmTarget(out, m_targetFormat, m_quantizer);
    return out;
}

int SrcConfigurationP2P::Load(wxConfigBase& config, wxString version)
{
    const int result = SrcConfigurationBase<SrcInputFileInfoPcm>::Load(config, version);
    if (result != ConfigNoError)
        return result;
    return LoadPcmTarget(config, m_targetFormat, m_quantizer);
}

int SrcConfigurationP2P::Save(wxConfigBase& config) const
{
    const int result = SrcConfigurationBase<SrcInputFileInfoPcm>::Save(config);
    if (result != ConfigNoError)
        return result;
    // The helper reports only success or failure, which is turned into a result code here.
    return SavePcmTarget(config, m_targetFormat, m_quantizer) ? ConfigNoError : ConfigWriteParameter;
}

wxString SrcConfigurationP2P::BuildTargetPath(const wxString& folder, const wxFileName& input, const wxString& postfix,
                                              bool stripChannel) const
{
    // Here the caller decides whether the channel part is stripped from the name, unlike in the
    // DSD mode.
    return ComposeTargetPath(folder, input, postfix, stripChannel, TargetExtensionForFormat(m_targetFormat.format));
}

bool SrcConfigurationP2P::operator==(const SrcConfiguration& other) const
{
    const SrcConfigurationP2P* same = dynamic_cast<const SrcConfigurationP2P*>(&other);
    return same && operator==(*same);
}

bool SrcConfigurationP2P::operator==(const SrcConfigurationBase<SrcInputFileInfoPcm>& other) const
{
    const SrcConfigurationP2P* same = dynamic_cast<const SrcConfigurationP2P*>(&other);
    return same && operator==(*same);
}

bool SrcConfigurationP2P::operator==(const SrcConfigurationP2P& other) const
{
    // The qualified call compares the base part without virtual dispatch, which would lead back
    // into this class.
    return SrcConfigurationBase<SrcInputFileInfoPcm>::operator==(other) &&
           SamePcmTarget(m_targetFormat, other.m_targetFormat) && m_quantizer == other.m_quantizer;
}

bool SrcConfigurationP2P::operator!=(const SrcConfigurationP2P& other) const
{
    return !operator==(other);
}
