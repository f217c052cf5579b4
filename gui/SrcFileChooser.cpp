/*
 * Opens a file dialog, unless a stored replacement function is set, which then gets the same
 * arguments and answers instead.
 */
#include "SrcFileChooser.h"

#include <wx/filedlg.h>

namespace
{
SrcFileChooser& Replacement()
{
    static SrcFileChooser chooser;
    return chooser;
}
}  // namespace

SrcFileChoice SrcChooseFile(wxWindow* parent, const wxString& title, const wxString& folder, const wxString& file,
                            const wxString& wildcard, long style)
{
    if (Replacement())
        return Replacement()(parent, title, folder, file, wildcard, style);
    wxFileDialog dialog(parent, title, folder, file, wildcard, style);
    SrcFileChoice choice;
    choice.result = dialog.ShowModal();
    // After a cancel the path stays empty, so callers should test the result first.
    if (choice.result == wxID_OK)
        choice.path = dialog.GetPath();
    return choice;
}

void SrcSetFileChooser(const SrcFileChooser& chooser)
{
    Replacement() = chooser;
}
