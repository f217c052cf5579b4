/*
 * Asks for the path of a history file through a replaceable chooser and remembers its folder in
 * the preferences. AskSavePath and AskLoadPath both go through Choose, which offers the stored
 * folder as the starting place. AskSavePath stores the new folder itself; after AskLoadPath that
 * is left to the caller.
 */
#include "SrcModHistoryFileDialogs.h"

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "SrcPathNames.h"
#include "SrcPreferences.h"

namespace
{
const char* const kLastDirKey = "/LastDirs/ModLevHist";
const char* const kWildcard = "Modulation Level Histories (*.mlh)|*.mlh";

bool Choose(wxWindow* parent, bool save, wxString* path)
{
    wxString folder;
    SrcThePreferences().Read(kLastDirKey, &folder);
    const SrcModHistoryFileDialogs::FileChooser& choose = SrcModHistoryFileDialogs::Chooser();
    // An empty chooser counts as Cancel, since calling an empty std::function would throw.
    return choose &&
           choose(parent, save, save ? "Save Modulation Level History" : "Open Modulation Level History", folder, path);
}
} // namespace

SrcModHistoryFileDialogs::FileChooser& SrcModHistoryFileDialogs::Chooser()
{
    // One chooser serves the whole program; the reference returned lets a caller assign another,
    // which later questions then use.
    static FileChooser chooser =
        [](wxWindow* parent, bool save, const wxString& title, const wxString& folder, wxString* path)
    {
        wxFileDialog dialog(parent, title, folder, wxEmptyString, kWildcard,
                            save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        *path = dialog.GetPath();
        return true;
    };
    return chooser;
}

bool SrcModHistoryFileDialogs::AskSavePath(wxWindow* parent, wxString* path)
{
    wxString chosen;
    if (!Choose(parent, true, &chosen))
        return false;
    // The file dialog adds no extension, and Load shows only .mlh files.
    wxString full = chosen;
    SrcForceExtension(full, "mlh");
    // Both names are compared as full paths, so a difference comes from the extension and not from
    // how the path was written. A name the extension left unchanged was already asked about in the
    // dialog and gets no second question.
    full = wxFileName(full).GetFullPath();
    KeepFolder(full);
    // The dialog asked about the name as typed; the name that is written gets its own question.
    if (full != wxFileName(chosen).GetFullPath() && wxFileExists(full) &&
        wxMessageBox("The file \"" + full + "\" already exists.\nWould you like to replace it?", "Warning",
                     wxYES_NO | wxICON_WARNING, parent) != wxYES)
        return false;
    *path = full;
    return true;
}

bool SrcModHistoryFileDialogs::AskLoadPath(wxWindow* parent, wxString* path)
{
    return Choose(parent, false, path);
}

void SrcModHistoryFileDialogs::KeepFolder(const wxString& path)
{
    SrcThePreferences().Write(kLastDirKey, wxFileName(path).GetPath());
}
