/*
 * Holds the settings that the conversion modes share, judges them and turns result codes into
 * text. The setters store values untested, so Check is the place where a bad batch mode, folder,
 * postfix or gain shows up; it returns the first code that applies, and GetErrorText supplies the
 * wording. Check and GetResolvedDestination both go through ResolveDestination and DirPath, which
 * keeps the folder that is tested and the folder that is reported the same. A gain that is finite
 * but unusual is only logged.
 */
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

// Indexed by the code itself, so the order must follow SrcConfigError from 0 to 26: entry 25 is
// the collision text. A text inserted in the middle would shift all later ones.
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

// Relative folders are taken from the current directory at the moment of the call: in /work,
// "a/../b" becomes /work/b. After a change of directory the same text gives another folder.
wxFileName ResolveDestination(const wxString& destination)
{
    wxFileName dir;
    // wxFileName takes a leading "~" for the home folder; here it is a folder's name.
    dir.AssignDir(destination.StartsWith("~") ? "./" + destination : destination);
    dir.Normalize(kDestinationNormalisation);
    return dir;
}

// Returns the folder without a trailing separator, except for the root, which must stay "/" since
// an empty path would name no folder.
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
    : m_batchMode(SRC_BATCH_SMART_INTERLEAVE), m_gain(1.0), m_postfix("-src"), m_postfixEnabled(true)
{
    m_fileName.Clear();
}

SrcConfiguration::~SrcConfiguration() {}

// True for codes up to 26 and for 34 to 37. A new shared code needs SRC_CONFIG_LAST_SHARED_ERROR
// raised and a branch in GetErrorText.
bool SrcConfiguration::IsSharedErrorCode(int code)
{
    return code < SRC_CONFIG_FIRST_MODE_ERROR ||
           (code >= SRC_CONFIG_TARGET_IS_INPUT && code <= SRC_CONFIG_LAST_SHARED_ERROR);
}

const wxString& SrcConfiguration::GetErrorText(int code) const
{
    static wxString text;
    const int tableSize = (int)(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]));
    // The lower bound keeps a negative code from reading before the table. Such a code, like the
    // modes' own 27 to 33, ends in the "Unknown error" text.
    if (code >= 0 && code < tableSize)
        text = kErrorTexts[code];
    else if (code == SRC_CONFIG_TARGET_IS_INPUT)
        text = "A target file is one of the input files of its own job.";
    else if (code == SRC_CONFIG_GAIN_NOT_FINITE)
        text = "Conversion gain is not a finite number.";
    else if (code == SRC_CONFIG_TARGET_NOT_REGULAR)
        text = "A target file is a pipe, socket or device, not a regular file.";
    else if (code == SRC_CONFIG_TARGET_NAME_TOO_LONG)
        text = "A target file name is too long for the file system.";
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
    // The cast folds both bounds into one test: -1 becomes a huge unsigned number and is refused
    // just like 4.
    if ((unsigned)m_batchMode > (unsigned)SRC_BATCH_SPLIT)
        return SRC_CONFIG_INVALID_BATCH_MODE;
    if (!SrcIsValidPath(m_destination) || SrcHoldsControlChars(m_destination))
        return SRC_CONFIG_FORBIDDEN_CHARS_DESTINATION;
    // Tested even while the postfix is switched off, so a bad one is refused before it is enabled.
    if (!SrcIsValidFileName(m_postfix) || SrcHoldsControlChars(m_postfix))
        return SRC_CONFIG_FORBIDDEN_CHARS_POSTFIX;

    wxFileName dir = ResolveDestination(m_destination);
    if (!dir.IsOk())
        return SRC_CONFIG_INVALID_DESTINATION;
    // A destination that does not exist yet is created by the conversion, so
    // its parent is what has to exist and be writable.
    wxString existing = DirPath(dir);
    // Just one missing level is accepted: with /data present, /data/new passes, but /data/new/x
    // fails because its parent is missing too.
    if (!wxFileName::DirExists(existing))
    {
        // The root has no parent to fall back on, and RemoveLastDir needs a component to remove.
        if (dir.GetDirCount() == 0)
            return SRC_CONFIG_INVALID_DESTINATION;
        dir.RemoveLastDir();
        existing = DirPath(dir);
        if (!wxFileName::DirExists(existing))
            return SRC_CONFIG_INVALID_DESTINATION;
    }
    if (!wxIsWritable(existing))
        return SRC_CONFIG_DESTINATION_WRITE_PROTECTED;

    // A NaN would pass both warnings below and reach every sample.
    if (!std::isfinite(m_gain))
        return SRC_CONFIG_GAIN_NOT_FINITE;
    if (m_gain > kLargeGain)
        SrcLogMessage("Conversion gain seems to be quite large.", SRC_LOG_WARNING);
    // Zero and negative gains also fall below this limit, so they are logged and still accepted.
    if (m_gain < kSmallGain)
        SrcLogMessage("Conversion gain seems to be quite small.", SRC_LOG_WARNING);
    return SRC_CONFIG_NO_ERROR;
}

// Compares stored values, not their meaning: "out" and "./out" differ although they resolve to one
// folder, and a NaN gain makes a configuration unequal even to itself.
bool SrcConfiguration::operator==(const SrcConfiguration& other) const
{
    return m_batchMode == other.m_batchMode && m_destination == other.m_destination && m_gain == other.m_gain &&
           m_postfix == other.m_postfix && m_postfixEnabled == other.m_postfixEnabled;
}

bool SrcConfiguration::operator!=(const SrcConfiguration& other) const
{
    // Goes through the virtual operator==, so an override of that comparison keeps both operators
    // consistent.
    return !operator==(other);
}
