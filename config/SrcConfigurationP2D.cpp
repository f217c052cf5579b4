/*
 * Holds the settings of a conversion from PCM inputs to DSDIFF targets and checks, describes,
 * stores, reloads and compares them. Check, Describe, Load and Save each run the base class's part
 * first and then add the DSD fields; all but Describe stop at once when the base part reports an
 * error. The setters and Load accept numbers that may not be usable, and Check is where file type,
 * channel mode and rate are judged before a conversion. A field that is stored has to appear in
 * Load, Save and the last equality operator alike, or it is lost on reload or its edits go
 * unnoticed.
 */
#include "SrcConfigurationP2D.h"

#include "QDspRateIndex.h"
#include "SrcConfigurationFile.h"
#include "SrcFormatText.h"
#include "SrcInputFileInfoDsd.h"
#include "SrcTargetFiles.h"

namespace
{
// Other modes give some of these numbers another meaning (29 is a quantizer error for PCM
// targets), so a code has to be turned into text by the configuration that returned it.
const int kInvalidDsdFileType = 31;
const int kInvalidChannelMode = 29;
const int kChannelStringMismatch = 30;
const int kChannelStringInvalid = 32;
const int kInvalidDsdRate = 33;

const char* OnOff(bool on)
{
    return on ? "On" : "Off";
}

// A DSDIFF channel ID is written as the first four of these characters, filled
// with spaces; a control or non-ASCII one would land raw in the target's header.
bool IsPrintableAscii(const wxString& text)
{
    // Space (0x20) and tilde (0x7E) are the outermost characters that pass; a tab, DEL (0x7F) or
    // an accented letter fails. An empty text passes, as the loop never runs.
    for (wxUniChar c : text)
        if (c.GetValue() < 0x20 || c.GetValue() > 0x7E)
            return false;
    return true;
}
} // namespace

// The list of channel strings starts empty, which suits Auto mode because Check does not look at
// the strings there. The rate is 64 times 44100 Hz.
SrcConfigurationP2D::SrcConfigurationP2D()
    : m_stabilizer(true), m_dsdFileType(SRC_DSD_FILE_DSDIFF), m_modulatorType(1), m_channelMode(SRC_CHANNEL_MODE_AUTO),
      m_dither(false), m_history(false), m_historyAutoSave(false), m_dsdRate(2822400)
{
    SetPostfix("-p2d");
}

SrcConfigurationP2D::~SrcConfigurationP2D() {}

const wxString& SrcConfigurationP2D::GetErrorText(int code) const
{
    if (IsSharedErrorCode(code))
        return SrcConfiguration::GetErrorText(code);
    // One text serves all objects of this class, so the returned reference shows the new text
    // after the next call for a mode code; copy it to keep it.
    static wxString text;
    // 27 and 28 are returned by nothing; their numbers and texts stay reserved for the
    // callers that know them.
    switch (code)
    {
    case 27: text = "Error open pcm input file to fetch input information."; break;
    case 28: text = "No input files available."; break;
    case kInvalidChannelMode: text = "Invalid channel mode."; break;
    case kChannelStringMismatch: text = "Custom channel strings do not match channel mode."; break;
    case kInvalidDsdFileType: text = "Invalid DSD file type."; break;
    case kChannelStringInvalid: text = "Custom channel strings must be printable ASCII characters."; break;
    case kInvalidDsdRate: text = "Invalid DSD rate."; break;
    default: text = wxString::Format("Unknown error (%i).", code); break;
    }
    return text;
}

int SrcConfigurationP2D::SetTargetRate(int rate)
{
    // Always succeeds, even for a PCM rate such as 44100, which Check then refuses.
    m_dsdRate = rate;
    return SRC_CONFIG_NO_ERROR;
}

void SrcConfigurationP2D::GeneratePostfix()
{
    // Unlike the postfix of the PCM target modes, this one carries neither format nor rate, so it
    // stays the same when the rate changes.
    SetPostfix("-p2d");
}

int SrcConfigurationP2D::Check(bool verbose)
{
    // The shared checks go first, so their code wins when a DSD setting is wrong as well.
    const int result = SrcConfigurationBase<SrcInputFileInfoPcm>::Check(verbose);
    if (result != SRC_CONFIG_NO_ERROR)
        return result;
    // A PCM rate here would be found out only once the first job had made its target folder.
    if (QDspIndexFromRate(m_dsdRate) < QDSP_FIRST_DSD_RATE_INDEX)
        return kInvalidDsdRate;
    // Only DSDIFF targets are written; a raw DSD type would fail every job.
    if (m_dsdFileType != SRC_DSD_FILE_DSDIFF)
        return kInvalidDsdFileType;
    // Auto ends the check here: strings left over from an earlier Custom setting are ignored,
    // whatever they hold or however many there are.
    if (m_channelMode == SRC_CHANNEL_MODE_AUTO)
        return SRC_CONFIG_NO_ERROR;
    if (m_channelMode != SRC_CHANNEL_MODE_CUSTOM)
        return kInvalidChannelMode;

    for (const wxString& id : m_channelStrings)
        if (!IsPrintableAscii(id))
            return kChannelStringInvalid;
    // Every output file must have as many channels as there are strings.
    const int n = (int)m_channelStrings.GetCount();
    // The plan is kept in a variable so that it lives as long as the loop; if GetOutputs returns a
    // reference, a temporary plan would be gone before the first pass. One differing output is
    // enough to fail: three strings against a stereo output compare 2 with 3 and give code 30. An
    // empty list fails for every output that has channels.
    const SrcOutputPlan plan = GetOutputPlan();
    for (const SrcPlannedOutput& output : plan.GetOutputs())
        if (output.channels != n)
            return kChannelStringMismatch;
    return SRC_CONFIG_NO_ERROR;
}

wxString& SrcConfigurationP2D::Describe(wxString& out, int job) const
{
    SrcConfigurationBase<SrcInputFileInfoPcm>::Describe(out, job);
    // For a single job only the base class's text is given; the DSD settings hold for all jobs and
    // are listed once, with a negative job number.
    if (job >= 0)
        return out;
    out += "  Target format:          DSDIFF";
    out += "\n  Channel mode:           ";
    if (m_channelMode == SRC_CHANNEL_MODE_AUTO)
        out += "Auto";
    else
        out += "Custom, channel strings: " + SrcJoinStrings(m_channelStrings, ", ", wxEmptyString);
    out += "\n  Target dither:          " + wxString(m_dither ? "TPDF" : "None");
    out += "\n  Stabilizer:             " + wxString(OnOff(m_stabilizer));
    out += "\n  History:                " + wxString(OnOff(m_history));
    out += "\n  History autosave:       " + wxString(OnOff(m_historyAutoSave));
    out += "\n";
    return out;
}

int SrcConfigurationP2D::Load(wxConfigBase& config, wxString version)
{
    const int result = SrcConfigurationBase<SrcInputFileInfoPcm>::Load(config, version);
    if (result != SRC_CONFIG_NO_ERROR)
        return result;
    // The switches are read as numbers, and anything but 0 turns them on. The fields kept as int
    // go through ReadInt, so a number too large for an int is refused, not cut off.
    long stabilizer = 0, count = 0, dither = 0, history = 0, autoSave = 0;
    int dsdType = 0, modulator = 0, channelMode = 0, rate = 0;
    if (!SrcConfigurationFile::ReadLong(config, "STABILIZER", stabilizer) ||
        !SrcConfigurationFile::ReadInt(config, "DSD_TYPE", dsdType) ||
        !SrcConfigurationFile::ReadInt(config, "MODULATOR_TYPE", modulator) ||
        !SrcConfigurationFile::ReadInt(config, "CHANNEL_MODE", channelMode) ||
        !SrcConfigurationFile::ReadLong(config, "CHSTRCOUNT", count) ||
        !SrcConfigurationFile::ReadLong(config, "DITHER", dither) ||
        !SrcConfigurationFile::ReadLong(config, "HISTORY", history) ||
        !SrcConfigurationFile::ReadLong(config, "HISTORY_AUTOSAVE", autoSave) ||
        !SrcConfigurationFile::ReadInt(config, "RATE", rate))
        return SRC_CONFIG_READ_PARAMETER;
    // Collected first, so a missing string leaves the configuration's list alone.
    wxArrayString strings;
    // A count of 2 reads CHSTR0 and CHSTR1. Zero or a negative count gives an empty list, and a
    // count larger than the number of stored strings fails at the first missing key.
    for (long i = 0; i < count; ++i)
    {
        wxString text;
        if (!SrcConfigurationFile::ReadText(config, wxString::Format("CHSTR%ld", i), text) || !IsPrintableAscii(text))
            return SRC_CONFIG_READ_PARAMETER;
        strings.Add(text);
    }
    // From here on nothing can fail, so the fields of this class change together or not at all.
    // File type, channel mode and rate are stored as read and left to Check.
    m_channelStrings = strings;
    m_stabilizer = stabilizer != 0;
    m_dither = dither != 0;
    m_history = history != 0;
    m_historyAutoSave = autoSave != 0;
    m_dsdFileType = dsdType;
    m_modulatorType = modulator;
    m_channelMode = channelMode;
    m_dsdRate = rate;
    return SRC_CONFIG_NO_ERROR;
}

int SrcConfigurationP2D::Save(wxConfigBase& config) const
{
    const int result = SrcConfigurationBase<SrcInputFileInfoPcm>::Save(config);
    if (result != SRC_CONFIG_NO_ERROR)
        return result;
    const size_t m = m_channelStrings.GetCount();
    bool ok = SrcConfigurationFile::WriteBool(config, "STABILIZER", m_stabilizer) &&
              SrcConfigurationFile::WriteLong(config, "DSD_TYPE", m_dsdFileType) &&
              SrcConfigurationFile::WriteLong(config, "MODULATOR_TYPE", m_modulatorType) &&
              SrcConfigurationFile::WriteLong(config, "CHANNEL_MODE", m_channelMode) &&
              SrcConfigurationFile::WriteLong(config, "CHSTRCOUNT", (long)m) &&
              SrcConfigurationFile::WriteBool(config, "DITHER", m_dither) &&
              SrcConfigurationFile::WriteBool(config, "HISTORY", m_history) &&
              SrcConfigurationFile::WriteBool(config, "HISTORY_AUTOSAVE", m_historyAutoSave) &&
              SrcConfigurationFile::WriteLong(config, "RATE", m_dsdRate);
    // Runs from the last string down to CHSTR0: with two strings it writes CHSTR1, then CHSTR0.
    // Load finds them by key, so the order does not matter to it. An empty list writes nothing,
    // and ok is tested first so that a refusal ends the loop.
    for (size_t i = m; ok && i-- > 0;)
        ok = SrcConfigurationFile::WriteText(config, wxString::Format("CHSTR%i", (int)i), m_channelStrings[i]);
    return ok ? SRC_CONFIG_NO_ERROR : SRC_CONFIG_WRITE_PARAMETER;
}

wxString SrcConfigurationP2D::BuildTargetPath(const wxString& folder, const wxFileName& input, const wxString& postfix,
                                              bool /*stripChannel*/) const
{
    // The fixed false overrides the caller's wish to strip the channel part, and the extension
    // follows the file type that is set, even one that Check would refuse.
    return ComposeTargetPath(folder, input, postfix, false, SrcTargetExtensionForDsdType(m_dsdFileType));
}

bool SrcConfigurationP2D::operator==(const SrcConfiguration& other) const
{
    // The pointer form of dynamic_cast gives null for another mode, which makes the result false.
    // Since the pointer has this class's type, the call below selects the overload that compares
    // the fields, not this one again.
    const SrcConfigurationP2D* same = dynamic_cast<const SrcConfigurationP2D*>(&other);
    return same && operator==(*same);
}

bool SrcConfigurationP2D::operator==(const SrcConfigurationBase<SrcInputFileInfoPcm>& other) const
{
    const SrcConfigurationP2D* same = dynamic_cast<const SrcConfigurationP2D*>(&other);
    return same && operator==(*same);
}

bool SrcConfigurationP2D::operator==(const SrcConfigurationP2D& other) const
{
    // Naming the base class switches off virtual dispatch; a virtual call would come back to the
    // override above and recurse without end.
    return SrcConfigurationBase<SrcInputFileInfoPcm>::operator==(other) && m_stabilizer == other.m_stabilizer &&
           m_dsdFileType == other.m_dsdFileType && m_modulatorType == other.m_modulatorType &&
           m_channelMode == other.m_channelMode && m_channelStrings == other.m_channelStrings &&
           m_dither == other.m_dither && m_history == other.m_history && m_historyAutoSave == other.m_historyAutoSave &&
           m_dsdRate == other.m_dsdRate;
}

bool SrcConfigurationP2D::operator!=(const SrcConfigurationP2D& other) const
{
    // Defined as the negation, so the two operators cannot disagree when a field is added.
    return !operator==(other);
}
