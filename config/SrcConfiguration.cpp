#include "SrcConfiguration.h"

#include <cmath>

#include <wx/utils.h>

#include "SrcLogMessage.h"
#include "SrcPathNames.h"

namespace
{
// +30 dB and -30 dB as linear factors: beyond them a gain is most likely a typo.
const double kLargeGain = 31.622776601683793;
const double kSmallGain = 0.03162277660168379;

const char* const kErrorTexts[] = {
    "No error.",
    "No configuration path specified.",
    "Can not open configuration file for reading.",
    "Can not open configuration file for writing.",
    "Can not save configuration file.",
    "Can not get manufacturer information from configuration file.",
    "Manufacturer mismatch in configuration file.",
    "Can not get product information from configuration file.",
    "Product mismatch in configuration file.",
    "Can not get module information from configuration file.",
    "Module mismatch in configuration file.",
    "Can not get version from configuration file.",
    "Invalid batch mode.",
    "Target directory is write protected.",
    "Invalid destination path.",
    "Invalid/forbidden characters in destination path.",
    "Invalid/forbidden characters in postfix.",
    "No input files specified.",
    "Two input files have different rates in a mode in which it is not allowed.",
    "Target format can not handle the generated amount of data.",
    "Can not retrieve disk space of target directory.",
    "Disk space in target directory insufficient.",
    "Can not read a parameter from configuration file.",
    "Error writing parameter(s) to configuration file.",
    "Error when opening input file.",
    "Output file collision (two different input files would result in the same output file).",
    "One of the input files can not be loaded. Please refer to the log.",
};

// Dots and absolute form only: the folder a user typed is the folder written,
// so "$HOME" or "~" stay literal names, as they do when the targets are opened.
const int kDestinationNormalisation = wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE;

wxFileName ResolveDestination(const wxString& destination)
{
    wxFileName dir;
    // wxFileName takes a leading "~" for the home folder; here it is a folder's name.
    dir.AssignDir(destination.StartsWith("~") ? "./" + destination : destination);
    dir.Normalize(kDestinationNormalisation);
    return dir;
}

wxString DirPath(const wxFileName& dir)
{
    wxString path = dir.GetPath(wxPATH_GET_VOLUME);
    // The root folder has no directory component left to show.
    if (path.empty() && dir.IsAbsolute())
        path = wxFileName::GetPathSeparator();
    return path;
}
} // namespace

SrcConfiguration::SrcConfiguration()
    : m_batchMode(BatchSmartInterleave), m_gain(1.0), m_postfix("-src"), m_postfixEnabled(true)
{
    m_fileName.Clear();
}

SrcConfiguration::~SrcConfiguration() {}

bool SrcConfiguration::IsSharedErrorCode(int code)
{
    return code < ConfigFirstModeError || (code >= ConfigTargetIsInput && code <= ConfigLastSharedError);
}

const wxString& SrcConfiguration::GetErrorText(int code) const
{
    static wxString text;
    const int tableSize = (int)(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]));
    if (code >= 0 && code < tableSize)
        text = kErrorTexts[code];
    else if (code == ConfigTargetIsInput)
        text = "A target file is one of the input files of its own job.";
    else if (code == ConfigGainNotFinite)
        text = "Conversion gain is not a finite number.";
    else
        text = wxString::Format("Unknown error (%i)", code);
    return text;
}

void SrcConfiguration::GeneratePostfix()
{
    m_postfix = "-fix-this";
}

wxString SrcConfiguration::GetResolvedDestination() const
{
    return DirPath(ResolveDestination(m_destination));
}

int SrcConfiguration::Check(bool /*verbose*/)
{
    if ((unsigned)m_batchMode > (unsigned)BatchSplit)
        return ConfigInvalidBatchMode;
    if (!IsValidPath(m_destination) || HoldsControlChars(m_destination))
        return ConfigForbiddenCharsDestination;
    if (!IsValidFileName(m_postfix) || HoldsControlChars(m_postfix))
        return ConfigForbiddenCharsPostfix;

    wxFileName dir = ResolveDestination(m_destination);
    if (!dir.IsOk())
        return ConfigInvalidDestination;
    // A destination that does not exist yet is created by the conversion, so
    // its parent is what has to exist and be writable.
    wxString existing = DirPath(dir);
    if (!wxFileName::DirExists(existing))
    {
        if (dir.GetDirCount() == 0)
            return ConfigInvalidDestination;
        dir.RemoveLastDir();
        existing = DirPath(dir);
        if (!wxFileName::DirExists(existing))
            return ConfigInvalidDestination;
    }
    if (!wxIsWritable(existing))
        return ConfigDestinationWriteProtected;

    // A NaN would pass both warnings below and reach every sample.
    if (!std::isfinite(m_gain))
        return ConfigGainNotFinite;
    if (m_gain > kLargeGain)
        SrcLogMessage("Conversion gain seems to be quite large.", 1);
    if (m_gain < kSmallGain)
        SrcLogMessage("Conversion gain seems to be quite small.", 1);
    return ConfigNoError;
}

bool SrcConfiguration::operator==(const SrcConfiguration& other) const
{
    return m_batchMode == other.m_batchMode && m_destination == other.m_destination && m_gain == other.m_gain &&
           m_postfix == other.m_postfix && m_postfixEnabled == other.m_postfixEnabled;
}

bool SrcConfiguration::operator!=(const SrcConfiguration& other) const
{
    return !operator==(other);
}
