#pragma once
#include <functional>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

// One file picked in a file dialog.
struct SrcFileChoice
{
    int result = 0; // wxID_OK when a file was chosen
    wxString path;  // the chosen file, with its folder
};

// The modal choosers of the windows: one file to open or save, files to open (several at once)
// and a folder. Each is a replaceable function, so tests answer them with what a user would pick
// (the toolkit's dialog cannot be answered with a path on GTK). GUI thread only.
class SrcFileChooser
{
public:
    // One file, as wxFileDialog with these arguments.
    typedef std::function<SrcFileChoice(wxWindow* parent, const wxString& title, const wxString& folder,
                                        const wxString& file, const wxString& wildcard, long style)>
        FileChooser;
    // Existing files matching wildcard, starting in folder: false on Cancel, else the chosen
    // paths in the order the dialog gives them and the folder the dialog ended in.
    typedef std::function<bool(wxWindow* parent, const wxString& message, const wxString& folder,
                               const wxString& wildcard, wxArrayString* paths, wxString* chosenFolder)>
        FilesChooser;
    // A folder, starting in folder: false on Cancel, else the chosen path.
    typedef std::function<bool(wxWindow* parent, const wxString& message, const wxString& folder, wxString* path)>
        FolderChooser;

    static FileChooser& File();
    static FilesChooser& Files();
    static FolderChooser& Folder();

    static SrcFileChoice ChooseFile(wxWindow* parent, const wxString& title, const wxString& folder,
                                    const wxString& file, const wxString& wildcard, long style);
    // The choosers as the editors use them: starting in the folder stored under folderKey (none
    // when the key is missing) and, on OK, storing there the folder the files came from or the
    // chosen folder itself. False on Cancel, the key untouched.
    static bool ChooseFiles(wxWindow* parent, const wxString& message, const wxString& folderKey,
                            const wxString& wildcard, wxArrayString* paths);
    static bool ChooseFolder(wxWindow* parent, const wxString& message, const wxString& folderKey, wxString* path);

    // The toolkit's dialogs, which the three start as.
    static SrcFileChoice ShowOneFileDialog(wxWindow* parent, const wxString& title, const wxString& folder,
                                           const wxString& file, const wxString& wildcard, long style);
    static bool ShowFileDialog(wxWindow* parent, const wxString& message, const wxString& folder,
                               const wxString& wildcard, wxArrayString* paths, wxString* chosenFolder);
    static bool ShowDirDialog(wxWindow* parent, const wxString& message, const wxString& folder, wxString* path);
};
