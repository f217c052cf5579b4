/*
 * Supplies the editor template with the texts, keys and starting widths that do not depend on the
 * configuration type, and compiles the template for its three modes. The functions keep no state
 * and work from their arguments; only the drop refusal also queries the file system.
 */
#include "SrcConfigurationEditor.h"

#include <wx/filefn.h>
#include <wx/filename.h>

wxString SrcConfigurationStatusText(int code, const wxString& errorText, const wxArrayString& overwrites,
                                    const wxArrayString& collisions)
{
    wxString text = code == SRC_CONFIG_NO_ERROR ? wxString("Configuration valid.\n") : errorText + "\n";
    if (overwrites.GetCount() >= 2)
    {
        text += "These files are going to be overwritten:\n";
        // With 4 entries this reads index 3, then 1. The test comes before the decrement, so the
        // body never sees a wrapped unsigned index.
        for (size_t pair = overwrites.GetCount() / 2; pair-- > 0;)
            text += "\t" + overwrites[2 * pair + 1] + "\n";
    }
    if (collisions.GetCount() >= 3)
    {
        text += "Source file collision detected:\n";
        // Prints the two sources; the target at 3 * triple + 2 is left out.
        for (size_t triple = collisions.GetCount() / 3; triple-- > 0;)
            text += "\t\"" + collisions[3 * triple] + "\" collides with \"" + collisions[3 * triple + 1] + "\"\n";
    }
    return text;
}

wxString SrcRefusedGainText(const wxString& typed, const wxString& shown)
{
    const wxString kept = shown.empty() ? wxString("it stays as it was.") : "it stays at " + shown + " dB.";
    return "The gain \"" + typed + "\" is not a usable number of dB; " + kept;
}

wxString SrcColumnWidthKey(const wxString& editorName, int column)
{
    return "/Settings/col-widths/" + editorName + wxString::Format("-%i", column);
}

int SrcFirstColumnWidth(const wxString& heading)
{
    static const struct
    {
        const char* heading;
        int width;
    } widths[] = {{"Source", 170},    {"Rate", 80},    {"Length", 115},   {"Channels", 75}, {"Source Path", 220},
                  {"Target(s)", 240}, {"Format", 150}, {"Ch Descr", 110}, {"Comments", 150}};
    // Headings must match exactly. FitColumn takes this width as a minimum and may widen it.
    for (const auto& w : widths)
        if (heading == w.heading)
            return w.width;
    return 100;
}

wxString SrcPcmInputWildcard()
{
    return "PCM Audio Files (wav, aif, au, sd2, caf, mat, paf, flac, ogg)|*.wav;*.aif;*.aiff;*.au;*.sd2;*.caf;*.mat;*."
           "paf;*.flac;*.ogg|All Files (*.*)|*.*";
}

wxString SrcDroppedInputRefusal(const wxString& path, bool added)
{
    if (added)
        return "Not every file of the multi-mono set of \"" + path + "\" could be read.";
    // Tested before readability so that a folder gets its own message; the last text remains for
    // readable files.
    if (wxDirExists(path))
        return "\"" + path + "\" is a folder, not a file.";
    if (!wxFileName::IsFileReadable(path))
        return "The file \"" + path + "\" can not be read.";
    return "The file \"" + path + "\" is either corrupt or not supported.";
}

// Pairs with the header's extern template lines: a mode declared there but not instantiated here
// would fail to link.
template class SrcConfigurationEditor<SrcConfigurationP2P>;
template class SrcConfigurationEditor<SrcConfigurationP2D>;
template class SrcConfigurationEditor<SrcConfigurationD2P>;
