#pragma once
#include <functional>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

// The modal choosers of the editors: files to open (several at once) and a folder. Each is a
// replaceable function, so tests answer them without a dialog on the screen. GUI thread only.
class SrcFileChooser
{
public:
    // Existing files matching wildcard, starting in folder: false on Cancel, else the chosen
    // paths in the order the dialog gives them and the folder the dialog ended in.
    typedef std::function<bool(wxWindow* parent, const wxString& message, const wxString& folder,
                               const wxString& wildcard, wxArrayString* paths, wxString* chosenFolder)>
        FilesChooser;
    // A folder, starting in folder: false on Cancel, else the chosen path.
    typedef std::function<bool(wxWindow* parent, const wxString& message, const wxString& folder, wxString* path)>
        FolderChooser;

    static FilesChooser& Files();
    static FolderChooser& Folder();

    // The choosers as the editors use them: starting in the folder stored under folderKey (none
    // when the key is missing) and, on OK, storing there the folder the files came from or the
    // chosen folder itself. False on Cancel, the key untouched.
    static bool ChooseFiles(wxWindow* parent, const wxString& message, const wxString& folderKey,
                            const wxString& wildcard, wxArrayString* paths);
    static bool ChooseFolder(wxWindow* parent, const wxString& message, const wxString& folderKey, wxString* path);

    // The toolkit's dialogs, which the two start as.
    static bool ShowFileDialog(wxWindow* parent, const wxString& message, const wxString& folder,
                               const wxString& wildcard, wxArrayString* paths, wxString* chosenFolder);
    static bool ShowDirDialog(wxWindow* parent, const wxString& message, const wxString& folder, wxString* path);
};
