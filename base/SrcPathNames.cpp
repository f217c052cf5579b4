/*
 * Checks paths and names against fixed character sets, swaps extensions, and turns a path into
 * text fit for a log line. The checks only report and leave the reaction to the caller;
 * SrcForceExtension alone changes its argument.
 */
#include "SrcPathNames.h"

#include <string>

#include <wx/filename.h>

#include "QDspLogMessage.h"
#include "SrcMultiBytePath.h"

namespace
{
// Explicit lengths: both sets hold NUL.
const wxChar kPathChars[] = {'*', '?', '"', '<', '>', '|', '\0'};
const wxChar kNameChars[] = {'*', '?', '\\', '/', ':', '"', '<', '>', '|', '\0'};

bool HoldsAnyOf(const wxString& text, const wxString& set)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        if (set.find(*it) != wxString::npos)
            return true;
    return false;
}
} // namespace

const wxString ForbiddenPathChars(kPathChars, sizeof kPathChars / sizeof kPathChars[0]);
const wxString ForbiddenFileNameChars(kNameChars, sizeof kNameChars / sizeof kNameChars[0]);

bool SrcIsValidPath(const wxString& path)
{
    return !HoldsAnyOf(path, ForbiddenPathChars);
}

bool SrcIsValidFileName(const wxString& name)
{
    return !HoldsAnyOf(name, ForbiddenFileNameChars);
}

bool SrcHoldsControlChars(const wxString& text)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUint32 c = (*it).GetValue();
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return true;
    }
    return false;
}

void SrcForceExtension(wxString& path, const wxString& extension)
{
    wxString volume, folder, name, ext;
    bool hasExt = false;
    wxFileName::SplitPath(path, &volume, &folder, &name, &ext, &hasExt, wxPATH_NATIVE);
    if (ext.Lower() == extension.Lower())
        return;
    // Cut only the old extension, so the folder part stays exactly as the caller wrote it.
    wxString base = path;
    // The extra one is the point: "/a.b/song.flac" loses five characters and becomes
    // "/a.b/song.wav" for "wav". For "/a.b/song" hasExt is false, so the point in the folder is
    // left alone.
    if (hasExt)
        base.RemoveLast(ext.length() + 1);
    path = extension.empty() ? base : base + "." + extension;
}

wxString SrcShownPath(const wxString& path)
{
    // The file-name conversion gives back the very bytes of names that are no valid UTF-8.
    const wxMBConv& conv = SrcMultiBytePath::FileNameConv();
    const wxWCharBuffer wide = path.wc_str();
    // With the length given, no terminator is converted, and a NUL inside the path is carried
    // along instead of ending it.
    const size_t needed = conv.FromWChar(nullptr, 0, wide.data(), path.length());
    std::string bytes;
    if (needed != wxCONV_FAILED)
    {
        bytes.resize(needed);
        if (conv.FromWChar(&bytes[0], needed, wide.data(), path.length()) == wxCONV_FAILED)
            bytes.clear();
    }
    // Empty bytes for a path that is not empty mean the conversion refused it, for instance over a
    // lone surrogate; the toolkit's UTF-8 form is shown instead.
    if (bytes.empty() && !path.empty())
    {
        const wxScopedCharBuffer utf8 = path.utf8_str();
        bytes.assign(utf8.data(), utf8.length());
    }
    return wxString::FromUTF8(QDspEscapeText(bytes));
}
