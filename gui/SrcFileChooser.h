#pragma once
#include <functional>

#include <wx/string.h>
#include <wx/window.h>

// The file dialogs of the program's windows go through here, so that a test can answer them with
// the path a user would pick (the toolkit's dialog cannot be answered with a path on GTK).
struct SrcFileChoice
{
    int result = 0;  // wxID_OK when a file was chosen
    wxString path;   // the chosen file, with its folder
};

typedef std::function<SrcFileChoice(wxWindow* parent, const wxString& title, const wxString& folder,
                                    const wxString& file, const wxString& wildcard, long style)>
    SrcFileChooser;

// Shows a modal wxFileDialog with these arguments, or asks the chooser that replaces it.
SrcFileChoice SrcChooseFile(wxWindow* parent, const wxString& title, const wxString& folder, const wxString& file,
                            const wxString& wildcard, long style);

// Replaces the file dialog (tests); an empty chooser restores it.
void SrcSetFileChooser(const SrcFileChooser& chooser);
