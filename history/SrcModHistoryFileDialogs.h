#pragma once
#include <functional>

#include <wx/string.h>
#include <wx/window.h>

// The questions of the history's File menu: which .mlh file to save to or to load, asked in
// the folder last used (/LastDirs/ModLevHist). GUI thread.
class SrcModHistoryFileDialogs
{
public:
    // Asks for the path of a .mlh file in a modal dialog (save: one that asks before
    // overwriting); false on Cancel. Tests put their own in place of the file dialog.
    typedef std::function<bool(wxWindow* parent, bool save, const wxString& title, const wxString& folder,
                               wxString* path)>
        FileChooser;
    static FileChooser& Chooser();

    // The path to save to, ".mlh" added; the folder is kept whether the save follows or not.
    // False on Cancel, and when the name with ".mlh" replaces a file the dialog did not ask
    // about and the user does not want it replaced.
    static bool AskSavePath(wxWindow* parent, wxString* path);
    // The file to load; false on Cancel. The caller keeps its folder after the load
    // (KeepFolder), whether the load succeeds or not.
    static bool AskLoadPath(wxWindow* parent, wxString* path);
    static void KeepFolder(const wxString& path);
};
