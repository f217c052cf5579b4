/*
 * Sends each file or folder question through a replaceable function held in a static local, which
 * starts as the toolkit's own dialog. The Choose functions fetch the current function at each
 * call; the two that take a folder key also read the start folder before asking and store the new
 * one after OK.
 */
#include "SrcFileChooser.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

#include "SrcPreferences.h"

SrcFileChooser::FileChooser& SrcFileChooser::File()
{
    // Created on the first call and shared by the whole program: assigning through the returned
    // reference changes every later ChooseFile until it is assigned again.
    static FileChooser chooser = &SrcFileChooser::ShowOneFileDialog;
    return chooser;
}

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

SrcFileChoice SrcFileChooser::ChooseFile(wxWindow* parent, const wxString& title, const wxString& folder,
                                         const wxString& file, const wxString& wildcard, long style)
{
    const FileChooser& choose = File();
    // An emptied function answers with result 0, which is not wxID_OK, so callers see it as a
    // cancelled dialog.
    return choose ? choose(parent, title, folder, file, wildcard, style) : SrcFileChoice();
}

bool SrcFileChooser::ChooseFiles(wxWindow* parent, const wxString& message, const wxString& folderKey,
                                 const wxString& wildcard, wxArrayString* paths)
{
    SrcPreferences& store = SrcThePreferences();
    wxString folder, chosenFolder;
    store.Read(folderKey, &folder);
    const FilesChooser& choose = Files();
    // An empty function counts as Cancel, and the return below keeps the stored folder as it was.
    if (!choose || !choose(parent, message, folder, wildcard, paths, &chosenFolder))
        return false;
    store.Write(folderKey, chosenFolder);
    return true;
}

bool SrcFileChooser::ChooseFolder(wxWindow* parent, const wxString& message, const wxString& folderKey, wxString* path)
{
    SrcPreferences& store = SrcThePreferences();
    wxString folder;
    store.Read(folderKey, &folder);
    const FolderChooser& choose = Folder();
    if (!choose || !choose(parent, message, folder, path))
        return false;
    // Unlike ChooseFiles, the chosen path is itself the folder to start in next time.
    store.Write(folderKey, *path);
    return true;
}

SrcFileChoice SrcFileChooser::ShowOneFileDialog(wxWindow* parent, const wxString& title, const wxString& folder,
                                                const wxString& file, const wxString& wildcard, long style)
{
    wxFileDialog dialog(parent, title, folder, file, wildcard, style);
    SrcFileChoice choice;
    // The dialog's own return code is passed on; path stays empty unless it is wxID_OK.
    choice.result = dialog.ShowModal();
    if (choice.result == wxID_OK)
        choice.path = dialog.GetPath();
    return choice;
}

bool SrcFileChooser::ShowFileDialog(wxWindow* parent, const wxString& message, const wxString& folder,
                                    const wxString& wildcard, wxArrayString* paths, wxString* chosenFolder)
{
    wxFileDialog dialog(parent, message, folder, wxEmptyString, wildcard,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // With wxFD_MULTIPLE the selection has to be fetched as a list, even when one file was picked.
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
