#pragma once
#include <algorithm>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "SrcCheckBoxValidator.h"
#include "SrcChoiceMappings.h"
#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcFileChooser.h"
#include "SrcGainComboValidator.h"
#include "SrcInputListValidator.h"
#include "SrcListSelection.h"
#include "SrcLogMessage.h"
#include "SrcPreferences.h"
#include "SrcTextFieldValidator.h"
#include "SrcTransferFromWindow.h"
#include "SrcWindowPosition.h"
#include "SrcXrc.h"

// The status text of an editor: "Configuration valid." or the check's error text, then the
// targets that exist ("These files are going to be overwritten:") and the inputs that share a
// target ("Source file collision detected:"), each list from its last entry to its first.
// overwrites holds (source, target) pairs, collisions (earlier source, source, target) triples.
wxString SrcConfigurationStatusText(int code, const wxString& errorText, const wxArrayString& overwrites,
                                    const wxArrayString& collisions);

// "/Settings/col-widths/" + editor name + "-" + column.
wxString SrcColumnWidthKey(const wxString& editorName, int column);
// The width a column of the input list starts with while none is stored, by its heading: wide
// enough for typical names, paths and target names.
int SrcFirstColumnWidth(const wxString& heading);

// The status line of a gain text that gives no usable gain (typed as the user typed it, shown as
// the gain box shows the gain it keeps; empty when that gain has no dB form).
wxString SrcRefusedGainText(const wxString& typed, const wxString& shown);

// The input file dialog's wildcard of the editors whose inputs are PCM files (P2P, P2D).
wxString SrcPcmInputWildcard();

// Why a dropped path did not become an input (added false), or why the multi-mono set it brought
// is incomplete (added true): one line that names the path.
wxString SrcDroppedInputRefusal(const wxString& path, bool added);

// The input record type of a configuration (SrcInputFileInfoPcm or SrcInputFileInfoDsd).
template <typename Input> Input SrcInputRecordOf(const SrcConfigurationBase<Input>&);

// The modal dialog in which a configuration of one mode is edited: it works on a copy, shows
// after every change whether the copy passes the check and which targets would be overwritten
// or collide, and ends with wxID_OK or wxID_CANCEL. The mode editors name the layout, bind their
// own controls and give the four values below. Every control that shows a setting carries a
// validator bound to the copy. GUI thread only.
template <typename T> class SrcConfigurationEditor : public wxDialog
{
public:
    typedef T Configuration;
    typedef decltype(SrcInputRecordOf(std::declval<const T&>())) Input;

    SrcConfigurationEditor() {}
    ~SrcConfigurationEditor() override {}

    // Loads the layout, copies source, finds the controls, binds the events and validators,
    // restores the window place and the column widths and fills the controls. False (logged)
    // when the layout or one of its controls is missing: the dialog must not be shown then.
    bool Create(wxWindow* parent, const T& source, const wxString& layout);

    // Checks the copy (which may normalise its target encoding) and shows the result and the
    // target conflicts in the status text, after the line of a gain the last take refused.
    void UpdateStatus();
    // Takes what the controls show into the copy, each control on its own: what is typed and not
    // yet entered is never lost to a handler that rewrites the controls. A gain that is no number
    // keeps the stored gain and is named in the status; the other controls are taken all the
    // same. False when the gain was refused.
    bool TakeControls();
    // Every control into the copy, the status, the copy back into the controls.
    void OnSettingChanged(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnRemoveAll(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnGeneratePostfix(wxCommandEvent& event);
    // Delete removes, Insert adds; every other key is the list's.
    void OnListKeyDown(wxListEvent& event);
    // Asks before keeping an invalid copy; saves the window place and column widths.
    virtual void OnOK(wxCommandEvent& event);
    // The close box: saves the window place and column widths and cancels.
    void OnClose(wxCloseEvent& event);
    // Dropped names, always added with their multi-mono partners; what could not be added is
    // reported in one box once the drop has ended, the rest stays added.
    void AddDroppedFiles(const wxArrayString& names);

    // Whether every control's value can be taken and the copy would then pass its check; the
    // copy itself is left as it was. (The validators judge nothing, so the toolkit's answer
    // would always be false.)
    bool Validate() override;

    virtual wxString GetInputWildcard() const = 0;
    virtual wxString GetInputDirKey() const = 0;
    virtual wxString GetOutputDirKey() const = 0;
    // The window place and the column widths are stored under this name.
    virtual wxString GetEditorName() const = 0;

    // Files dropped anywhere on the dialog. Owned by the dialog once set.
    class DropTarget : public wxFileDropTarget
    {
    public:
        explicit DropTarget(SrcConfigurationEditor* target) : m_editor(target) {}
        bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override
        {
            m_editor->AddDroppedFiles(names);
            return true;
        }

    private:
        SrcConfigurationEditor* m_editor;
    };

    T m_configuration;                  // the copy under edit; read by the owner after wxID_OK
    wxListCtrl* m_fileList = nullptr;   // ID_LISTCTRL_FILES, a child
    wxTextCtrl* m_statusText = nullptr; // ID_TEXT_STATUS, a child

protected:
    // The control with that XRC id of the loaded layout; null, logged, and the editor marked
    // incomplete when the layout lacks it.
    template <class C> C* FindControl(const char* id)
    {
        C* control = SrcXrc::Find<C>(this, id, m_layoutName);
        if (!control)
            m_complete = false;
        return control;
    }
    // Gives the control with that XRC id the validator; a missing control is logged.
    template <class C> void Attach(const char* id, const wxValidator& validator)
    {
        if (C* control = FindControl<C>(id))
            control->SetValidator(validator);
    }
    // The container, encoding, rate and dither choices of the PCM-target modes (P2P, D2P).
    template <class U = T> void AttachPcmTargetValidators()
    {
        typedef SrcChoiceValidator<U> Choice;
        Attach<wxChoice>("ID_CHOICE_TYPE", Choice(&m_configuration, SrcContainerMapping<U>()));
        Attach<wxChoice>("ID_CHOICE_FORMAT", Choice(&m_configuration, SrcEncodingMapping<U>()));
        Attach<wxChoice>("ID_CHOICE_RATE", Choice(&m_configuration, SrcRateMapping<U, SrcPcmTargetRateTable>()));
        Attach<wxChoice>("ID_CHOICE_DITHER", Choice(&m_configuration, SrcQuantizerMapping<U>()));
    }
    // The mode editor's last step, once its validators are attached: false when a control was
    // missing, else every control shows the copy and the status is computed.
    bool FinishCreate()
    {
        if (!m_complete)
            return false;
        TransferDataToWindow();
        UpdateStatus();
        return true;
    }

private:
    void SaveGeometry();
    void RestoreColumnWidths();
    // Columns without a stored width fit their heading and the texts of the inputs as they
    // are now, as they did when the editor opened.
    void FitColumnsToInputs();
    void FitColumn(int column);

    wxString m_layoutName;
    std::vector<int> m_fittedWidths; // by column: the width fitted last, 0 for a stored one
    bool m_complete = true;
    bool m_gainRefused = false; // by the last take; m_refusedGain is the text as it was typed
    wxString m_refusedGain;
};

template <typename T> bool SrcConfigurationEditor<T>::Create(wxWindow* parent, const T& source, const wxString& layout)
{
    if (!SrcXrc::LoadDialog(this, parent, layout))
        return false;
    m_layoutName = layout;
    // The validated controls sit in static boxes: the dialog-wide transfers must reach them
    // (wxWidgets 3.2 always recurses; older toolkits need the style).
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    m_configuration = source;

    m_fileList = FindControl<wxListCtrl>("ID_LISTCTRL_FILES");
    if (m_fileList)
        if (wxListCtrl* shown = SrcReplaceWithInputList(m_fileList))
            m_fileList = shown;
    m_statusText = FindControl<wxTextCtrl>("ID_TEXT_STATUS");
    wxCheckBox* postfixSwitch = FindControl<wxCheckBox>("ID_CHECKBOX_POSTFIX");
    wxTextCtrl* postfix = FindControl<wxTextCtrl>("ID_TEXTCTRL_POSTFIX");
    wxButton* generate = FindControl<wxButton>("ID_BUTTON_GENERATE");
    wxTextCtrl* folder = FindControl<wxTextCtrl>("ID_TEXTCTRL_FOLDER");
    wxComboBox* gain = FindControl<wxComboBox>("ID_COMBO_GAIN");
    wxChoice* batch = FindControl<wxChoice>("ID_CHOICE_BATCH");
    for (const char* id : {"wxID_OK", "ID_BUTTON_ADD", "ID_BUTTON_REMOVE", "ID_BUTTON_REMOVE_ALL", "ID_BUTTON_BROWSE"})
        FindControl<wxButton>(id);
    FindControl<wxChoice>("ID_CHOICE_RATE");
    if (!m_complete)
        return false;

    SetDropTarget(new DropTarget(this));

    // Bound before the static tables: OK never reaches the toolkit's own handling.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent& event) { OnOK(event); }, wxID_OK);
    Bind(wxEVT_CLOSE_WINDOW, &SrcConfigurationEditor::OnClose, this);
    Bind(wxEVT_BUTTON, &SrcConfigurationEditor::OnAdd, this, XRCID("ID_BUTTON_ADD"));
    Bind(wxEVT_BUTTON, &SrcConfigurationEditor::OnRemove, this, XRCID("ID_BUTTON_REMOVE"));
    Bind(wxEVT_BUTTON, &SrcConfigurationEditor::OnRemoveAll, this, XRCID("ID_BUTTON_REMOVE_ALL"));
    Bind(wxEVT_BUTTON, &SrcConfigurationEditor::OnBrowse, this, XRCID("ID_BUTTON_BROWSE"));
    Bind(wxEVT_TEXT_ENTER, &SrcConfigurationEditor::OnSettingChanged, this, XRCID("ID_TEXTCTRL_FOLDER"));
    Bind(wxEVT_CHOICE, &SrcConfigurationEditor::OnSettingChanged, this, XRCID("ID_CHOICE_RATE"));
    Bind(wxEVT_CHOICE, &SrcConfigurationEditor::OnSettingChanged, this, XRCID("ID_CHOICE_BATCH"));
    Bind(wxEVT_COMBOBOX, &SrcConfigurationEditor::OnSettingChanged, this, XRCID("ID_COMBO_GAIN"));
    Bind(wxEVT_TEXT_ENTER, &SrcConfigurationEditor::OnSettingChanged, this, XRCID("ID_COMBO_GAIN"));
    Bind(wxEVT_LIST_KEY_DOWN, &SrcConfigurationEditor::OnListKeyDown, this, XRCID("ID_LISTCTRL_FILES"));

    postfixSwitch->SetValidator(
        SrcCheckBoxValidator<SrcConfiguration>(&m_configuration, &SrcConfiguration::GetPostfixEnabled,
                                               &SrcConfiguration::SetPostfixEnabled, nullptr, {postfix, generate}));
    postfix->SetValidator(
        SrcTextFieldValidator(&m_configuration, &SrcConfiguration::GetPostfix, &SrcConfiguration::SetPostfix));

    Bind(wxEVT_CHECKBOX, &SrcConfigurationEditor::OnSettingChanged, this, XRCID("ID_CHECKBOX_POSTFIX"));
    Bind(wxEVT_BUTTON, &SrcConfigurationEditor::OnGeneratePostfix, this, XRCID("ID_BUTTON_GENERATE"));
    Bind(wxEVT_TEXT_ENTER, &SrcConfigurationEditor::OnSettingChanged, this, XRCID("ID_TEXTCTRL_POSTFIX"));

    folder->SetValidator(
        SrcTextFieldValidator(&m_configuration, &SrcConfiguration::GetDestination, &SrcConfiguration::SetDestination));
    gain->SetValidator(SrcGainComboValidator(&m_configuration));
    batch->SetValidator(SrcChoiceValidator<SrcConfiguration>(&m_configuration, SrcBatchMapping()));
    gain->SetWindowStyleFlag(gain->GetWindowStyleFlag() | wxTE_PROCESS_ENTER);

    SrcRestoreWindowPosition(this, GetEditorName(), true);
    m_fileList->SetValidator(SrcInputListValidator<Input>(&m_configuration));
    // The list's columns come into being in this first transfer.
    TransferDataToWindow();
    RestoreColumnWidths();
    return true;
}

template <typename T> void SrcConfigurationEditor<T>::UpdateStatus()
{
    const int code = m_configuration.Check(false);
    const wxString errorText = code == SRC_CONFIG_NO_ERROR ? wxString() : wxString(m_configuration.GetErrorText(code));
    wxArrayString overwrites, collisions;
    m_configuration.ListTargetConflicts(overwrites, collisions);
    wxString text = SrcConfigurationStatusText(code, errorText, overwrites, collisions);
    if (m_gainRefused)
        text = SrcRefusedGainText(m_refusedGain, SrcFormatGainDb(m_configuration.GetGain())) + "\n" + text;
    if (m_statusText)
        m_statusText->ChangeValue(text);
}

template <typename T> bool SrcConfigurationEditor<T>::TakeControls()
{
    const wxComboBox* gain = dynamic_cast<wxComboBox*>(FindWindow(XRCID("ID_COMBO_GAIN")));
    const wxString typed = gain ? gain->GetValue() : wxString();
    // Only the gain can refuse: the validators judge nothing else.
    m_gainRefused = !SrcTransferEachFromWindow(*this);
    m_refusedGain = m_gainRefused ? typed : wxString();
    return !m_gainRefused;
}

template <typename T> void SrcConfigurationEditor<T>::OnSettingChanged(wxCommandEvent&)
{
    TakeControls();
    UpdateStatus();
    TransferDataToWindow();
}

template <typename T> void SrcConfigurationEditor<T>::OnAdd(wxCommandEvent&)
{
    wxArrayString paths;
    if (!SrcFileChooser::ChooseFiles(this, "Select input files", GetInputDirKey(), GetInputWildcard(), &paths))
        return;
    TakeControls();
    const wxCheckBox* smartAdd = dynamic_cast<wxCheckBox*>(FindWindow(XRCID("ID_CHECKBOX_SMARTADD")));
    const bool smart = smartAdd && smartAdd->GetValue();
    std::vector<wxFileName> files;
    for (size_t i = paths.GetCount(); i-- > 0;)
        files.push_back(wxFileName(paths[i]));
    std::vector<int> results;
    m_configuration.AddInputFiles(files, smart, &results);
    for (size_t i = paths.GetCount(); i-- > 0;)
        if (results[paths.GetCount() - 1 - i] != SRC_CONFIG_NO_ERROR)
            wxMessageBox("The file \"" + paths[i] + "\" is either corrupt or not supported.", "Error", wxOK | wxCENTRE);
    TransferDataToWindow();
    FitColumnsToInputs();
    UpdateStatus();
}

template <typename T> void SrcConfigurationEditor<T>::OnRemove(wxCommandEvent&)
{
    TakeControls();
    const std::vector<long> indexes = SrcSelectedItemData(m_fileList);
    m_configuration.RemoveInputFiles(std::vector<int>(indexes.begin(), indexes.end()));
    TransferDataToWindow();
    UpdateStatus();
}

template <typename T> void SrcConfigurationEditor<T>::OnRemoveAll(wxCommandEvent&)
{
    TakeControls();
    m_configuration.RemoveInputFile(-1);
    TransferDataToWindow();
    UpdateStatus();
}

template <typename T> void SrcConfigurationEditor<T>::OnBrowse(wxCommandEvent&)
{
    // The dialog starts in the folder last chosen, not at the current destination.
    wxString path;
    if (!SrcFileChooser::ChooseFolder(this, "Select Destination Directory.", GetOutputDirKey(), &path))
        return;
    TakeControls();
    m_configuration.SetDestination(path);
    TransferDataToWindow();
    UpdateStatus();
}

template <typename T> void SrcConfigurationEditor<T>::OnGeneratePostfix(wxCommandEvent&)
{
    // The postfix follows the target as the controls show it now.
    TakeControls();
    m_configuration.GeneratePostfix();
    TransferDataToWindow();
    UpdateStatus();
}

template <typename T> void SrcConfigurationEditor<T>::OnListKeyDown(wxListEvent& event)
{
    wxCommandEvent command;
    switch (event.GetKeyCode())
    {
    case WXK_DELETE: OnRemove(command); break;
    case WXK_INSERT: OnAdd(command); break;
    default: event.Skip(); break;
    }
}

template <typename T> void SrcConfigurationEditor<T>::OnOK(wxCommandEvent&)
{
    const bool taken = TakeControls();
    UpdateStatus();
    TransferDataToWindow();
    // The status names the refused gain; ending now would hand over a gain the user did not mean.
    if (!taken)
        return;
    const int code = m_configuration.Check(false);
    if (code != SRC_CONFIG_NO_ERROR)
    {
        SrcLogMessage("Invalid configuration: " + m_configuration.GetErrorText(code), SRC_LOG_WARNING);
        if (wxMessageBox("Configuration seems to be invalid (see log for further information). \nWould you like to "
                         "keep it all the same?",
                         "Warning", wxOK | wxCANCEL, this) != wxOK)
            return;
    }
    SaveGeometry();
    EndDialog(wxID_OK);
}

template <typename T> void SrcConfigurationEditor<T>::OnClose(wxCloseEvent&)
{
    SaveGeometry();
    EndDialog(wxID_CANCEL);
}

template <typename T> void SrcConfigurationEditor<T>::AddDroppedFiles(const wxArrayString& names)
{
    TakeControls();
    std::vector<wxFileName> files;
    for (size_t i = names.GetCount(); i-- > 0;)
        files.push_back(wxFileName(names[i]));
    std::vector<int> added;
    m_configuration.AddInputFiles(files, true, &added);
    std::vector<int> results(added.rbegin(), added.rend());
    wxArrayString refused;
    for (size_t i = 0; i < names.GetCount(); ++i)
    {
        if (results[i] == SRC_CONFIG_NO_ERROR)
            continue;
        bool listed = false;
        for (const Input& input : m_configuration.GetInputFiles())
            listed = listed || input.GetFile().SameAs(wxFileName(names[i]));
        refused.Add(SrcDroppedInputRefusal(names[i], listed));
    }
    TransferDataToWindow();
    FitColumnsToInputs();
    UpdateStatus();
    // A box inside the drop would hold the file manager's drag until it is answered.
    if (!refused.IsEmpty())
        CallAfter([this, refused]
                  { wxMessageBox(wxJoin(refused, '\n', '\0'), "Warning", wxOK | wxCENTRE | wxICON_WARNING, this); });
}

template <typename T> bool SrcConfigurationEditor<T>::Validate()
{
    const T before = m_configuration;
    const bool valid = SrcTransferEachFromWindow(*this) && m_configuration.Check(false) == SRC_CONFIG_NO_ERROR;
    m_configuration = before;
    return valid;
}

template <typename T> void SrcConfigurationEditor<T>::SaveGeometry()
{
    SrcSaveWindowPosition(this, GetEditorName());
    if (!m_fileList)
        return;
    for (int c = m_fileList->GetColumnCount() - 1; c >= 0; --c)
        SrcThePreferences().Write(SrcColumnWidthKey(GetEditorName(), c), (long)m_fileList->GetColumnWidth(c));
}

template <typename T> void SrcConfigurationEditor<T>::RestoreColumnWidths()
{
    if (!m_fileList)
        return;
    m_fittedWidths.assign((size_t)std::max(m_fileList->GetColumnCount(), 0), 0);
    for (int c = m_fileList->GetColumnCount() - 1; c >= 0; --c)
    {
        long width = 0;
        if (SrcThePreferences().Read(SrcColumnWidthKey(GetEditorName(), c), &width))
            m_fileList->SetColumnWidth(c, (int)width);
        else
            FitColumn(c);
    }
}

template <typename T> void SrcConfigurationEditor<T>::FitColumn(int c)
{
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT);
    m_fileList->GetColumn(c, column);
    const wxString heading = column.GetText();
    const int width = std::max({SrcFirstColumnWidth(heading), m_fileList->GetTextExtent(heading).x + 24,
                                SrcInputListFittingWidth(*m_fileList, c)});
    m_fileList->SetColumnWidth(c, width);
    m_fittedWidths[(size_t)c] = m_fileList->GetColumnWidth(c);
}

template <typename T> void SrcConfigurationEditor<T>::FitColumnsToInputs()
{
    if (!m_fileList)
        return;
    // A column with a stored width, or one the user has set a width of, keeps it.
    for (int c = 0; c < m_fileList->GetColumnCount() && (size_t)c < m_fittedWidths.size(); ++c)
        if (m_fittedWidths[(size_t)c] > 0 && m_fileList->GetColumnWidth(c) == m_fittedWidths[(size_t)c])
            FitColumn(c);
}

// Builds Editor (a mode editor) with parent, runs it modally on a copy of source and, when it
// ends with OK, gives the edited copy in edited. False when it was cancelled or could not be
// built (logged); edited is then untouched.
template <class Editor>
bool SrcRunConfigurationEditor(wxWindow* parent, const typename Editor::Configuration& source,
                               typename Editor::Configuration& edited)
{
    Editor editor;
    if (!editor.Create(parent, source) || editor.ShowModal() != wxID_OK)
        return false;
    edited = editor.m_configuration;
    return true;
}

// The instances the mode editors use, compiled once in the library.
extern template class SrcConfigurationEditor<SrcConfigurationP2P>;
extern template class SrcConfigurationEditor<SrcConfigurationP2D>;
extern template class SrcConfigurationEditor<SrcConfigurationD2P>;
