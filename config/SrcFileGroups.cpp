/*
 * Recognises multi-mono partners purely from their path text, without touching the disk. The
 * classifier looks at the last two dot-separated parts of the path, and the comparison uses its
 * result to decide how much to cut before comparing.
 */
#include "SrcFileGroups.h"

namespace
{
bool IsChannelLetter(const wxString& part)
{
    const wxString lower = part.Lower();
    return lower == "l" || lower == "r";
}

bool IsChannelNumber(const wxString& part)
{
    // The length test keeps out "10" or "1a", which also begin with a valid digit.
    return part.length() == 1 && part[0] >= '1' && part[0] <= '8';
}

// The text after the last "." of text, the whole text when it holds none.
wxString LastExtension(const wxString& text)
{
    const int dot = text.Find('.', true);
    return dot == wxNOT_FOUND ? text : text.Mid(dot + 1);
}
} // namespace

SrcFileGroupKind SrcClassifyFileGroup(const wxFileName& file)
{
    const wxString path = file.GetFullPath();
    const int dot = path.Find('.', true);
    const wxString last = LastExtension(path);
    const wxString secondLast = dot == wxNOT_FOUND ? wxString() : LastExtension(path.Left(dot));
    // The order settles names that fit twice: take.1.L counts as a letter extension, because the
    // last part is tested before the one in front of it.
    if (IsChannelLetter(last))
        return SRC_FILE_GROUP_CHANNEL_LETTER_EXTENSION;
    if (IsChannelNumber(last))
        return SRC_FILE_GROUP_CHANNEL_NUMBER_EXTENSION;
    if (IsChannelLetter(secondLast))
        return SRC_FILE_GROUP_CHANNEL_LETTER_IN_NAME;
    if (IsChannelNumber(secondLast))
        return SRC_FILE_GROUP_CHANNEL_NUMBER_IN_NAME;
    return SRC_FILE_GROUP_SINGLE;
}

bool SrcIsSameFileGroup(const wxFileName& a, const wxFileName& b)
{
    const SrcFileGroupKind kind = SrcClassifyFileGroup(a);
    if (kind != SrcClassifyFileGroup(b) || kind == SRC_FILE_GROUP_SINGLE)
        return false;
    const wxString pa = a.GetFullPath();
    const wxString pb = b.GetFullPath();
    // A channel in the name: the extension may differ (take.L.wav, take.R.aif).
    if (kind == SRC_FILE_GROUP_CHANNEL_LETTER_IN_NAME || kind == SRC_FILE_GROUP_CHANNEL_NUMBER_IN_NAME)
        return pa.BeforeLast('.').BeforeLast('.') == pb.BeforeLast('.').BeforeLast('.');
    // The extension is the channel here, so take.L and take.R both become take and match.
    return pa.BeforeLast('.') == pb.BeforeLast('.');
}
