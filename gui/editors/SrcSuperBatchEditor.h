#pragma once
#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>

#include "SrcConfigurationSuperBatch.h"

// The box text of a configuration file the super batch refused: "Adding configuration \"" +
// path + "\" failed with \"" + the super batch's text of code + "\"".
wxString SrcSuperBatchRefusal(const wxString& path, int code);

// The modal dialog in which the user collects the configurations of a super batch: .src files
// added through a file dialog or dropped on the dialog, entries removed one by one or all at
// once. It edits its own copy; the owner takes the copy over after OK. Layout
// "ID_SUPER_BATCH_EDIT", window place "super-batch-editor". GUI thread only.
class SrcSuperBatchEditor : public wxDialog
{
public:
    SrcSuperBatchEditor();
    // The copy deletes its configurations, the last first.
    ~SrcSuperBatchEditor() override;

    // Loads the layout, copies batch (clones of every entry), fills the list and restores the
    // window place. False (logged) when the layout or its list is missing: the dialog must not
    // be shown then.
    bool Create(wxWindow* parent, const SrcConfigurationSuperBatch& batch);
    // Adds configuration files in the given order; what is refused is reported in one box once
    // the drop has ended, the rest stays added.
    void AddFiles(const wxArrayString& paths);

    void OnAdd(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnRemoveAll(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    SrcConfigurationSuperBatch m_superBatch; // the copy under edit; read by the owner after wxID_OK
    wxListCtrl* m_list = nullptr;            // ID_LISTCTRL_INPUT, a child

private:
    // Adds one file; 0 or the super batch's code, with the reason logged.
    int AddFile(const wxString& path);
    void End(int code);

    wxDECLARE_EVENT_TABLE();
};

// Files dropped anywhere on the super-batch editor. Owned by the dialog once set.
class SrcSuperBatchDropTarget : public wxFileDropTarget
{
public:
    explicit SrcSuperBatchDropTarget(SrcSuperBatchEditor* target);
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& paths) override;

private:
    SrcSuperBatchEditor* m_editor;
};

// Runs the super-batch editor modally on a copy of batch, with parent as its owner. True when
// the user confirmed with OK: edited then holds the copy's entries (the assignment clones them).
// False after Cancel or the close box, and when the editor could not be built (logged); edited
// is then untouched.
bool SrcEditSuperBatch(wxWindow* parent, const SrcConfigurationSuperBatch& batch, SrcConfigurationSuperBatch& edited);
