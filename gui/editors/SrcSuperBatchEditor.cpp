/*
 * Lets the user gather configuration files into a super batch, on a copy that reaches the caller
 * only after OK. Files come from the file dialog or from a drop, and both ways pass through
 * AddFile into m_superBatch. The adding and removing methods change the batch first and then call
 * TransferDataToWindow, which refills the list through its validator. OK, Cancel and the close box
 * all leave through End.
 */
#include "SrcSuperBatchEditor.h"

#include <vector>

#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

#include "SrcConfigurationListValidator.h"
#include "SrcFileChooser.h"
#include "SrcListSelection.h"
#include "SrcLogMessage.h"
#include "SrcWindowPosition.h"
#include "SrcXrc.h"

namespace
{
const char* const kLayout = "ID_SUPER_BATCH_EDIT";
const char* const kWindowName = "super-batch-editor";
const char* const kFolderKey = "/LastDirs/ConfFile";
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(SrcSuperBatchEditor, wxDialog)
    EVT_BUTTON(XRCID("ID_BUTTON_ADD"), SrcSuperBatchEditor::OnAdd)
    EVT_BUTTON(XRCID("ID_BUTTON_REMOVE"), SrcSuperBatchEditor::OnRemove)
    EVT_BUTTON(XRCID("ID_BUTTON_REMOVE_ALL"), SrcSuperBatchEditor::OnRemoveAll)
    EVT_BUTTON(wxID_OK, SrcSuperBatchEditor::OnOK)
    EVT_BUTTON(wxID_CANCEL, SrcSuperBatchEditor::OnCancel)
    EVT_CLOSE(SrcSuperBatchEditor::OnClose)
wxEND_EVENT_TABLE()
// clang-format on

wxString SrcSuperBatchRefusal(const wxString& path, int code)
{
    return "Adding configuration \"" + path + "\" failed with \"" + SrcConfigurationSuperBatch::GetErrorText(code) +
           "\"";
}

SrcSuperBatchEditor::SrcSuperBatchEditor() {}

SrcSuperBatchEditor::~SrcSuperBatchEditor() {}

bool SrcSuperBatchEditor::Create(wxWindow* parent, const SrcConfigurationSuperBatch& batch)
{
    // Without the layout there is no list to give a validator: nothing goes on.
    if (!SrcXrc::LoadDialog(this, parent, kLayout))
        return false;
    // The list may sit in a static box: the dialog-wide transfers must reach it (wxWidgets 3.2
    // always recurses; older toolkits need the style).
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    m_list = SrcXrc::Find<wxListCtrl>(this, "ID_LISTCTRL_INPUT", kLayout);
    if (!m_list)
        return false;
    SetDropTarget(new SrcSuperBatchDropTarget(this));
    m_superBatch = batch;
    // The validator points at the member, so each later transfer shows the batch as it then is.
    // The copy is assigned before the first transfer below.
    m_list->SetValidator(SrcConfigurationListValidator(&m_superBatch));
    SrcRestoreWindowPosition(this, kWindowName, true);
    TransferDataToWindow();
    return true;
}

int SrcSuperBatchEditor::AddFile(const wxString& path)
{
    wxString reason;
    const int code = m_superBatch.AddFromFile(wxFileName(path), false, &reason);
    // The caller gets the code for its message box; the log gets the reason, when the batch gave
    // one.
    if (code != SrcConfigurationSuperBatch::NO_ERROR && !reason.empty())
        SrcLogMessage("The configuration \"" + path + "\" was not added: " + reason, SRC_LOG_WARNING);
    return code;
}

void SrcSuperBatchEditor::AddFiles(const wxArrayString& paths)
{
    // Refusals are gathered, one text per file, and captured by value below, because the box opens
    // after this method has returned.
    wxArrayString refused;
    for (const wxString& path : paths)
    {
        const int code = AddFile(path);
        if (code != SrcConfigurationSuperBatch::NO_ERROR)
            refused.Add(SrcSuperBatchRefusal(path, code));
    }
    TransferDataToWindow();
    // A box inside the drop would hold the file manager's drag until it is answered.
    if (!refused.IsEmpty())
        CallAfter([this, refused]
                  { wxMessageBox(wxJoin(refused, '\n', '\0'), "Warning", wxOK | wxCENTRE | wxICON_WARNING, this); });
}

void SrcSuperBatchEditor::OnAdd(wxCommandEvent&)
{
    wxArrayString paths;
    if (!SrcFileChooser::ChooseFiles(this, "Select Configurations", kFolderKey, "Korvane Configurations (*.src)|*.src",
                                     &paths))
        return;
    // From the last to the first: a run, which takes the last entry first, then processes them
    // in the order the dialog gave.
    for (size_t i = paths.GetCount(); i-- > 0;)
    {
        // For A, B, C the batch receives C, B, A, so A is the last entry and runs first. A refused
        // file shows its box at once, and the loop goes on with the next.
        const int code = AddFile(paths[i]);
        if (code != SrcConfigurationSuperBatch::NO_ERROR)
            wxMessageBox(SrcSuperBatchRefusal(paths[i], code), "Error", wxOK | wxCENTRE);
    }
    TransferDataToWindow();
}

void SrcSuperBatchEditor::OnRemove(wxCommandEvent&)
{
    const std::vector<long> indexes = SrcSelectedItemData(m_list);
    // The indexes are ascending, so this removes from the back. With 1 and 3 selected, 3 goes
    // first and 1 still names its entry; the other way round, entry 3 would have moved to 2.
    for (size_t i = indexes.size(); i-- > 0;)
        m_superBatch.Remove((int)indexes[i]);
    TransferDataToWindow();
}

void SrcSuperBatchEditor::OnRemoveAll(wxCommandEvent&)
{
    // Here -1 is no index but asks for all entries to go.
    m_superBatch.Remove(-1);
    TransferDataToWindow();
}

void SrcSuperBatchEditor::End(int code)
{
    // The place is saved before EndDialog hides the window, and after Cancel as well as after OK.
    SrcSaveWindowPosition(this, kWindowName);
    EndDialog(code);
}

void SrcSuperBatchEditor::OnOK(wxCommandEvent&)
{
    // Nothing is transferred from the window: the handlers have already changed m_superBatch
    // itself.
    End(wxID_OK);
}

void SrcSuperBatchEditor::OnCancel(wxCommandEvent&)
{
    End(wxID_CANCEL);
}

void SrcSuperBatchEditor::OnClose(wxCloseEvent&)
{
    // The dialog is a local variable of SrcEditSuperBatch, so closing it ends the modal loop and
    // must not destroy it.
    End(wxID_CANCEL);
}

SrcSuperBatchDropTarget::SrcSuperBatchDropTarget(SrcSuperBatchEditor* target) : m_editor(target) {}

bool SrcSuperBatchDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& paths)
{
    m_editor->AddFiles(paths);
    return true;
}

bool SrcEditSuperBatch(wxWindow* parent, const SrcConfigurationSuperBatch& batch, SrcConfigurationSuperBatch& edited)
{
    SrcSuperBatchEditor editor;
    // A failed Create skips ShowModal, and edited is assigned only after OK.
    if (!editor.Create(parent, batch) || editor.ShowModal() != wxID_OK)
        return false;
    edited = editor.m_superBatch;
    return true;
}
