/*
 * Holds the settings for turning DSD inputs into PCM files: a target format and a quantizer on top
 * of the shared configuration. Check, Load and Save run the base step first and go on to the PCM
 * target only when it succeeded, so the first error is the one returned. Bits per sample, size
 * limit and file extension all follow from m_targetFormat and reach the shared checks through the
 * methods here.
 */
#include "SrcConfigurationD2P.h"

#include "SrcPcmTargetFormat.h"

SrcConfigurationD2P::SrcConfigurationD2P() : m_targetFormat(DefaultPcmTarget()), m_quantizer(0)
{
    // A linear amplitude factor: 10^(6/20) is about 1.99526.
    m_gain = 1.9952623149688795; // +6 dB
    m_postfix = "-d2p";
}

SrcConfigurationD2P::~SrcConfigurationD2P() {}

const wxString& SrcConfigurationD2P::GetErrorText(int code) const
{
    if (IsSharedErrorCode(code))
        return SrcConfiguration::GetErrorText(code);
    // One text serves all calls, so the returned reference shows the latest message made here;
    // copy it to keep it.
    static wxString text;
    const char* own = PcmTargetErrorText(code);
    text = own ? wxString(own) : wxString::Format("Unknown error (%i).", code);
    return text;
}

int SrcConfigurationD2P::SetTargetRate(int rate)
{
    // Any rate is taken; Check later hands the format to CheckPcmTarget. The postfix does not
    // follow until GeneratePostfix runs.
    m_targetFormat.samplerate = rate;
    return ConfigNoError;
}

void SrcConfigurationD2P::GeneratePostfix()
{
    m_postfix =
        "-d2p(" + wxString(GetEncodingName(m_targetFormat.format, true)) + FormatRate(m_targetFormat.samplerate) + ")";
}

float SrcConfigurationD2P::GetTargetBitsPerSample() const
{
    // Turns bytes into bits: an estimate of 3 bytes gives 24.
    return 8.0f * EstimateBytesPerSample(m_targetFormat.format, m_targetFormat.vbrQuality);
}

uint64_t SrcConfigurationD2P::GetMaxTargetFileSize() const
{
    return GetMaxPcmTargetFileSize(m_targetFormat.format);
}

int SrcConfigurationD2P::Check(bool verbose)
{
    const int result = SrcConfigurationBase<SrcInputFileInfoDsd>::Check(verbose);
    if (result != ConfigNoError)
        return result;
    return CheckPcmTarget(m_targetFormat, m_quantizer);
}

wxString& SrcConfigurationD2P::Describe(wxString& out, int job) const
{
    SrcConfigurationBase<SrcInputFileInfoDsd>::Describe(out, job);
    // A negative job asks for the general settings. For a real job the base has added its files,
    // and the target format is not repeated.
    if (job < 0)
        DescribePcmTarget(out, m_targetFormat, m_quantizer);
    return out;
}

int SrcConfigurationD2P::Load(wxConfigBase& config, wxString version)
{
    const int result = SrcConfigurationBase<SrcInputFileInfoDsd>::Load(config, version);
    if (result != ConfigNoError)
        return result;
    // The input list has already been replaced at this point and stays so if a target key fails.
    return LoadPcmTarget(config, m_targetFormat, m_quantizer);
}

int SrcConfigurationD2P::Save(wxConfigBase& config) const
{
    const int result = SrcConfigurationBase<SrcInputFileInfoDsd>::Save(config);
    if (result != ConfigNoError)
        return result;
    return SavePcmTarget(config, m_targetFormat, m_quantizer) ? ConfigNoError : ConfigWriteParameter;
}

wxString SrcConfigurationD2P::BuildTargetPath(const wxString& folder, const wxFileName& input, const wxString& postfix,
                                              bool stripChannel) const
{
    return ComposeTargetPath(folder, input, postfix, stripChannel, TargetExtensionForFormat(m_targetFormat.format));
}

bool SrcConfigurationD2P::operator==(const SrcConfiguration& other) const
{
    // The cast gives null for a configuration of another mode, which then counts as different.
    const SrcConfigurationD2P* same = dynamic_cast<const SrcConfigurationD2P*>(&other);
    return same && operator==(*same);
}

bool SrcConfigurationD2P::operator==(const SrcConfigurationBase<SrcInputFileInfoDsd>& other) const
{
    const SrcConfigurationD2P* same = dynamic_cast<const SrcConfigurationD2P*>(&other);
    return same && operator==(*same);
}

bool SrcConfigurationD2P::operator==(const SrcConfigurationD2P& other) const
{
    // The base must be named: a plain operator==(other) would choose this same overload again and
    // never end.
    return SrcConfigurationBase<SrcInputFileInfoDsd>::operator==(other) &&
           SamePcmTarget(m_targetFormat, other.m_targetFormat) && m_quantizer == other.m_quantizer;
}

bool SrcConfigurationD2P::operator!=(const SrcConfigurationD2P& other) const
{
    return !operator==(other);
}
