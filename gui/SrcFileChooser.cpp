#include "SrcFileChooser.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

SrcFileChooser::FilesChooser& SrcFileChooser::Files()
{
    static FilesChooser chooser = &SrcFileChooser::ShowFileDialog;
    return chooser;
}

SrcFileChooser::FolderChooser& SrcFileChooser::Folder()
{
    static FolderChooser chooser = &SrcFileChooser::ShowDirDialog;
    return chooser;
}

bool SrcFileChooser::ShowFileDialog(wxWindow* parent, const wxString& message, const wxString& folder,
                                    const wxString& wildcard, wxArrayString* paths, wxString* chosenFolder)
{
    wxFileDialog dialog(parent, message, folder, wxEmptyString, wildcard,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    dialog.GetPaths(*paths);
    *chosenFolder = dialog.GetDirectory();
    return true;
}

bool SrcFileChooser::ShowDirDialog(wxWindow* parent, const wxString& message, const wxString& folder, wxString* path)
{
    wxDirDialog dialog(parent, message, folder, wxDD_DEFAULT_STYLE);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    *path = dialog.GetPath();
    return true;
}
