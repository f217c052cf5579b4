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
    return part.length() == 1 && part[0] >= '1' && part[0] <= '8';
}

// The text after the last "." of text, the whole text when it holds none.
wxString LastExtension(const wxString& text)
{
    const int dot = text.Find('.', true);
    return dot == wxNOT_FOUND ? text : text.Mid(dot + 1);
}
} // namespace

FileGroupKind ClassifyFileGroup(const wxFileName& file)
{
    const wxString path = file.GetFullPath();
    const int dot = path.Find('.', true);
    const wxString last = LastExtension(path);
    const wxString secondLast = dot == wxNOT_FOUND ? wxString() : LastExtension(path.Left(dot));
    if (IsChannelLetter(last))
        return FileGroupKind::ChannelLetterExtension;
    if (IsChannelNumber(last))
        return FileGroupKind::ChannelNumberExtension;
    if (IsChannelLetter(secondLast))
        return FileGroupKind::ChannelLetterInName;
    if (IsChannelNumber(secondLast))
        return FileGroupKind::ChannelNumberInName;
    return FileGroupKind::Single;
}

bool IsSameFileGroup(const wxFileName& a, const wxFileName& b)
{
    const FileGroupKind kind = ClassifyFileGroup(a);
    if (kind != ClassifyFileGroup(b) || kind == FileGroupKind::Single)
        return false;
    const wxString pa = a.GetFullPath();
    const wxString pb = b.GetFullPath();
    // A channel in the name: the extension may differ (take.L.wav, take.R.aif).
    if (kind == FileGroupKind::ChannelLetterInName || kind == FileGroupKind::ChannelNumberInName)
        return pa.BeforeLast('.').BeforeLast('.') == pb.BeforeLast('.').BeforeLast('.');
    return pa.BeforeLast('.') == pb.BeforeLast('.');
}
