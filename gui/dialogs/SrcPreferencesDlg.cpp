/*
 * Edits the settings store through controls that the constructor finds, fills and ranges.
 * Templates and colours go to the store from their own handlers, while block sizes and the
 * facility code wait in their controls until OnOK has checked the code. The three conversion modes
 * share one code path: small handlers pass a mode, and helpers turn it into a key, a control or a
 * configuration type. OK, Cancel and the close box all end in Leave, which saves the window
 * position and ends the dialog.
 */
#include "SrcPreferencesDlg.h"

#include <wx/clrpicker.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/valtext.h>
#include <wx/xrc/xmlres.h>

#include "SrcBlockSize.h"
#include "SrcBwfOriginator.h"
#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcFileChooser.h"
#include "SrcFrameLog.h"
#include "SrcLogMessage.h"
#include "SrcPreferences.h"
#include "SrcSimpleConversion.h"
#include "SrcWindowPosition.h"
#include "SrcXrc.h"

namespace
{
const char* const kResource = "Preferences";
// Name under which the window position is kept; restoring and saving must use the same one.
const char* const kPlace = "preferences";
const char* const kFacilityKey = "/Settings/BwfFacilityCode";
const char* const kBackgroundKey = "/Settings/ColorBack";
const char* const kTextKey = "/Settings/ColorText";
const char* const kLastFolderKey = "/LastDirs/ConfFile";

wxString TemplateKey(SrcConversionMode mode)
{
    // SRC_MODE_P2P gives "/Settings/TemplateP2P", so the names SrcModeName returns are part of the
    // stored settings: changing one orphans the values saved under it.
    return wxString("/Settings/Template") + SrcModeName(mode);
}

wxString BufferSizeKey(SrcConversionMode mode)
{
    return wxString("/Settings/BufferSize") + SrcModeName(mode);
}

template <class Configuration> bool LoadsAsTemplate(const wxString& path)
{
    // The configuration is a throwaway: only whether the file loads (result 0) matters here.
    Configuration configuration;
    return configuration.LoadFromFile(path) == 0;
}

template <class Configuration> wxString CheckedTemplatePath(const wxString& key)
{
    wxString path;
    SrcThePreferences().Read(key, &path);
    // No template set is a normal state and ends here, before anything is loaded or logged.
    if (path.empty())
        return wxString();
    if (LoadsAsTemplate<Configuration>(path))
        return path;
    // Emptying the key means the same bad file is reported once, not again at each later check.
    SrcThePreferences().Write(key, wxString());
    SrcLogMessage("Invalid template \"" + path + "\". Removing it from the preferences.", SRC_LOG_ERROR);
    return wxString();
}

bool LoadsAsTemplateOf(SrcConversionMode mode, const wxString& path)
{
    // A mode other than the first two is treated as D2P, as it is in TemplateCtrl, BufferSlider
    // and BufferLabel.
    switch (mode)
    {
    case SRC_MODE_P2P: return LoadsAsTemplate<SrcConfigurationP2P>(path);
    case SRC_MODE_P2D: return LoadsAsTemplate<SrcConfigurationP2D>(path);
    default: return LoadsAsTemplate<SrcConfigurationD2P>(path);
    }
}
} // namespace

wxString SrcCheckedTemplatePathP2P(const wxString& key)
{
    // The template function is local to this file; these three wrappers make it callable from
    // elsewhere, one for each configuration type.
    return CheckedTemplatePath<SrcConfigurationP2P>(key);
}

wxString SrcCheckedTemplatePathP2D(const wxString& key)
{
    return CheckedTemplatePath<SrcConfigurationP2D>(key);
}

wxString SrcCheckedTemplatePathD2P(const wxString& key)
{
    return CheckedTemplatePath<SrcConfigurationD2P>(key);
}

// clang-format off
wxBEGIN_EVENT_TABLE(SrcPreferencesDlg, wxDialog)
    EVT_BUTTON(wxID_OK, SrcPreferencesDlg::OnOK)
    EVT_BUTTON(XRCID("ID_BUTTON_OK"), SrcPreferencesDlg::OnOK)
    EVT_BUTTON(wxID_CANCEL, SrcPreferencesDlg::OnCancel)
    EVT_BUTTON(XRCID("ID_BUTTON_CANCEL"), SrcPreferencesDlg::OnCancel)
    EVT_BUTTON(XRCID("ID_BUTTON_SET_TMPL_P2P"), SrcPreferencesDlg::OnSetTemplateP2P)
    EVT_BUTTON(XRCID("ID_BUTTON_SET_TMPL_P2D"), SrcPreferencesDlg::OnSetTemplateP2D)
    EVT_BUTTON(XRCID("ID_BUTTON_SET_TMPL_D2P"), SrcPreferencesDlg::OnSetTemplateD2P)
    EVT_BUTTON(XRCID("ID_BUTTON_DEL_TMPL_P2P"), SrcPreferencesDlg::OnDeleteTemplateP2P)
    EVT_BUTTON(XRCID("ID_BUTTON_DEL_TMPL_P2D"), SrcPreferencesDlg::OnDeleteTemplateP2D)
    EVT_BUTTON(XRCID("ID_BUTTON_DEL_TMPL_D2P"), SrcPreferencesDlg::OnDeleteTemplateD2P)
    // Every way a slider moves (keys, page clicks, dragging, the wheel) updates its label: OK
    // stores the slider's value, so the label must show it.
    EVT_COMMAND_SCROLL(wxID_ANY, SrcPreferencesDlg::OnBufferSizeScroll)
    EVT_SLIDER(wxID_ANY, SrcPreferencesDlg::OnBufferSizeChange)
    EVT_COLOURPICKER_CHANGED(XRCID("ID_COLOURCTRL_BACKGROUND"), SrcPreferencesDlg::OnBackgroundColour)
    EVT_COLOURPICKER_CHANGED(XRCID("ID_COLOURCTRL_TEXT"), SrcPreferencesDlg::OnTextColour)
    // Without this the toolkit would click OK for the close box when no Cancel button is found.
    EVT_CLOSE(SrcPreferencesDlg::OnCloseWindow)
wxEND_EVENT_TABLE()
// clang-format on

SrcPreferencesDlg::SrcPreferencesDlg(wxWindow* parent)
{
    // Both early returns leave m_loaded false, which ShowModal tests.
    if (!SrcXrc::LoadDialog(this, parent, kResource))
        return;
    // All controls are looked up before any is tested, so one attempt logs everything the resource
    // lacks instead of stopping at the first gap.
    m_templateCtrlP2P = SrcXrc::Find<wxTextCtrl>(this, "ID_TEXTCTRL_TMPL_P2P", kResource);
    m_templateCtrlP2D = SrcXrc::Find<wxTextCtrl>(this, "ID_TEXTCTRL_TMPL_P2D", kResource);
    m_templateCtrlD2P = SrcXrc::Find<wxTextCtrl>(this, "ID_TEXTCTRL_TMPL_D2P", kResource);
    m_bufferSliderP2P = SrcXrc::Find<wxSlider>(this, "ID_SLIDER_BUF_SIZE_P2P", kResource);
    m_bufferLabelP2P = SrcXrc::Find<wxStaticText>(this, "ID_TEXT_BUF_SIZE_CUR_P2P", kResource);
    m_bufferSliderP2D = SrcXrc::Find<wxSlider>(this, "ID_SLIDER_BUF_SIZE_P2D", kResource);
    m_bufferLabelP2D = SrcXrc::Find<wxStaticText>(this, "ID_TEXT_BUF_SIZE_CUR_P2D", kResource);
    m_bufferSliderD2P = SrcXrc::Find<wxSlider>(this, "ID_SLIDER_BUF_SIZE_D2P", kResource);
    m_bufferLabelD2P = SrcXrc::Find<wxStaticText>(this, "ID_TEXT_BUF_SIZE_CUR_D2P", kResource);
    // These three are needed just to be filled here, so they are not kept as members; OnOK looks
    // the facility field up again.
    wxColourPickerCtrl* background = SrcXrc::Find<wxColourPickerCtrl>(this, "ID_COLOURCTRL_BACKGROUND", kResource);
    wxColourPickerCtrl* text = SrcXrc::Find<wxColourPickerCtrl>(this, "ID_COLOURCTRL_TEXT", kResource);
    wxTextCtrl* facility = SrcXrc::Find<wxTextCtrl>(this, "ID_TEXT_EBU_FACILITY", kResource);
    m_loaded = m_templateCtrlP2P && m_templateCtrlP2D && m_templateCtrlD2P && m_bufferSliderP2P && m_bufferLabelP2P &&
               m_bufferSliderP2D && m_bufferLabelP2D && m_bufferSliderD2P && m_bufferLabelD2P && background && text &&
               facility;
    if (!m_loaded)
        return;

    background->SetColour(SrcFrameLog::ReadColour(kBackgroundKey, SrcFrameLog::DEFAULT_BACK));
    text->SetColour(SrcFrameLog::ReadColour(kTextKey, SrcFrameLog::DEFAULT_TEXT));

    // The check can change the store: opening the dialog empties the key of a template that no
    // longer loads. ChangeValue, unlike SetValue, sends no text event.
    m_templateCtrlP2P->ChangeValue(SrcCheckedTemplatePathP2P(TemplateKey(SRC_MODE_P2P)));
    m_templateCtrlP2D->ChangeValue(SrcCheckedTemplatePathP2D(TemplateKey(SRC_MODE_P2D)));
    m_templateCtrlD2P->ChangeValue(SrcCheckedTemplatePathD2P(TemplateKey(SRC_MODE_D2P)));

    for (SrcConversionMode mode : {SRC_MODE_P2P, SRC_MODE_P2D, SRC_MODE_D2P})
    {
        wxSlider* slider = BufferSlider(mode);
        // The range has to be set before the value, because a slider holds its value within the
        // range it has at that moment.
        slider->SetRange(SRC_MIN_BLOCK_SIZE, SRC_MAX_BLOCK_SIZE);
        slider->SetValue(ShownBlockSize(SrcModeName(mode)));
        // Setting the value from code is not relied on to send an event, so the label is brought
        // up to date by hand.
        ShowBufferSize(slider->GetId());
    }

    // Shown when Read puts nothing in its place; its five letters satisfy the length check in
    // OnOK.
    wxString code = "XXQLM";
    SrcThePreferences().Read(kFacilityKey, &code);
    facility->ChangeValue(code);
    // Typed characters an originator reference cannot hold never reach the field.
    wxTextValidator ascii(wxFILTER_INCLUDE_CHAR_LIST);
    wxArrayString printable;
    // Covers blank to tilde, 95 characters. The largest value c takes is 0x7F, which still fits a
    // signed char, so the loop ends.
    for (char c = 0x20; c <= 0x7E; ++c)
        printable.Add(wxString(c));
    ascii.SetIncludes(printable);
    // The window keeps its own copy of the validator, so the local one may go out of scope.
    facility->SetValidator(ascii);

    // Escape, like the close box, must never mean OK.
    SetEscapeId(wxID_CANCEL);
    // Comes last, when the controls have their final contents.
    SrcRestoreWindowPosition(this, kPlace, true);
}

SrcPreferencesDlg::~SrcPreferencesDlg() {}

int SrcPreferencesDlg::ShowModal()
{
    if (!m_loaded)
    {
        wxMessageBox("The preferences could not be shown: their resource \"Preferences\" is missing or incomplete.",
                     "Error", wxOK | wxICON_ERROR, GetParent());
        return wxID_CANCEL;
    }
    return wxDialog::ShowModal();
}

int SrcPreferencesDlg::ShownBlockSize(const wxString& module)
{
    // Asking the conversion's own reader, rather than reading the key here, keeps the slider and
    // the conversions in agreement about missing or odd values.
    return SrcSimpleConversion::ReadBlockSize(module);
}

wxString SrcPreferencesDlg::ColourText(const wxColour& colour)
{
    // Both flags together mean name first, CSS form second: an unnamed colour of 1, 2, 3 becomes
    // "rgb(1, 2, 3)".
    return colour.GetAsString(wxC2S_NAME | wxC2S_CSS_SYNTAX);
}

wxTextCtrl* SrcPreferencesDlg::TemplateCtrl(SrcConversionMode mode) const
{
    // Null until the constructor has found the controls, so SetTemplate and DeleteTemplate need a
    // loaded dialog.
    return mode == SRC_MODE_P2P ? m_templateCtrlP2P : mode == SRC_MODE_P2D ? m_templateCtrlP2D : m_templateCtrlD2P;
}

wxSlider* SrcPreferencesDlg::BufferSlider(SrcConversionMode mode) const
{
    return mode == SRC_MODE_P2P ? m_bufferSliderP2P : mode == SRC_MODE_P2D ? m_bufferSliderP2D : m_bufferSliderD2P;
}

wxStaticText* SrcPreferencesDlg::BufferLabel(SrcConversionMode mode) const
{
    return mode == SRC_MODE_P2P ? m_bufferLabelP2P : mode == SRC_MODE_P2D ? m_bufferLabelP2D : m_bufferLabelD2P;
}

void SrcPreferencesDlg::ShowBufferSize(int sliderId)
{
    // Events carry just a window id, so the mode is found by comparing it with each slider's. An
    // id that belongs to none of them changes nothing, which matters because the event table
    // listens to wxID_ANY.
    for (SrcConversionMode mode : {SRC_MODE_P2P, SRC_MODE_P2D, SRC_MODE_D2P})
    {
        wxSlider* slider = BufferSlider(mode);
        if (slider && slider->GetId() == sliderId && BufferLabel(mode))
            BufferLabel(mode)->SetLabel(wxString::Format("%i", slider->GetValue()));
    }
}

void SrcPreferencesDlg::OnBufferSizeScroll(wxScrollEvent& event)
{
    ShowBufferSize(event.GetId());
    // One movement may arrive both here and in OnBufferSizeChange; the second merely writes the
    // same number again. Skip lets other handlers see the event too.
    event.Skip();
}

void SrcPreferencesDlg::OnBufferSizeChange(wxCommandEvent& event)
{
    ShowBufferSize(event.GetId());
    event.Skip();
}

void SrcPreferencesDlg::SetTemplate(SrcConversionMode mode)
{
    wxString folder;
    SrcThePreferences().Read(kLastFolderKey, &folder);
    const SrcFileChoice chosen =
        SrcFileChooser::ChooseFile(this, "Load Configuration", folder, wxString(), "Configurations (*.src)|*.src;",
                                   wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Cancel leaves the template and the remembered folder as they were.
    if (chosen.result != wxID_OK)
        return;
    const wxString& path = chosen.path;
    // The file is test-loaded as the button's own mode before it is stored, so a configuration
    // that does not load for that mode never replaces the current template.
    if (LoadsAsTemplateOf(mode, path))
    {
        SrcThePreferences().Write(TemplateKey(mode), path);
        TemplateCtrl(mode)->ChangeValue(path);
    }
    else
        SrcLogMessage("Invalid template \"" + path + "\". Ignored.", SRC_LOG_ERROR);
    // Done for a refused file too, so the next attempt starts where the user was looking:
    // "/a/b.src" stores "/a".
    SrcThePreferences().Write(kLastFolderKey, wxFileName(path).GetPath());
}

void SrcPreferencesDlg::DeleteTemplate(SrcConversionMode mode)
{
    // Field and store change together and at once, with no question asked; an empty value is what
    // CheckedTemplatePath takes as no template.
    TemplateCtrl(mode)->ChangeValue(wxString());
    SrcThePreferences().Write(TemplateKey(mode), wxString());
}

void SrcPreferencesDlg::OnSetTemplateP2P(wxCommandEvent&)
{
    SetTemplate(SRC_MODE_P2P);
}

void SrcPreferencesDlg::OnSetTemplateP2D(wxCommandEvent&)
{
    SetTemplate(SRC_MODE_P2D);
}

void SrcPreferencesDlg::OnSetTemplateD2P(wxCommandEvent&)
{
    SetTemplate(SRC_MODE_D2P);
}

void SrcPreferencesDlg::OnDeleteTemplateP2P(wxCommandEvent&)
{
    DeleteTemplate(SRC_MODE_P2P);
}

void SrcPreferencesDlg::OnDeleteTemplateP2D(wxCommandEvent&)
{
    DeleteTemplate(SRC_MODE_P2D);
}

void SrcPreferencesDlg::OnDeleteTemplateD2P(wxCommandEvent&)
{
    DeleteTemplate(SRC_MODE_D2P);
}

void SrcPreferencesDlg::StoreColour(const wxString& key, const wxColour& colour, bool background)
{
    // Stored first, so the choice is kept even when no log window exists to show it.
    SrcThePreferences().Write(key, ColourText(colour));
    // Searches all windows of the program by id, as the log control does not belong to this
    // dialog.
    wxWindow* log = wxWindow::FindWindowById(XRCID("ID_TEXTCTRL_LOG"));
    if (!log)
        return;
    if (background)
        log->SetBackgroundColour(colour);
    else
        log->SetForegroundColour(colour);
    // Asks for a repaint so that text already in the log takes the new colour.
    log->Refresh();
}

void SrcPreferencesDlg::OnBackgroundColour(wxColourPickerEvent& event)
{
    StoreColour(kBackgroundKey, event.GetColour(), true);
}

void SrcPreferencesDlg::OnTextColour(wxColourPickerEvent& event)
{
    StoreColour(kTextKey, event.GetColour(), false);
}

void SrcPreferencesDlg::OnOK(wxCommandEvent&)
{
    // Every check comes before the first Write, so a refused OK leaves the store untouched and the
    // dialog open. The event is not skipped, which keeps the toolkit's own OK handling from
    // closing the dialog.
    wxTextCtrl* facility = SrcXrc::Find<wxTextCtrl>(this, "ID_TEXT_EBU_FACILITY", kResource);
    if (!facility)
        return;
    const wxString code = facility->GetValue();
    // Broadcast-wave originator references are ASCII; what a paste brings in is not stored.
    if (!SrcIsBwfFieldText(code))
    {
        wxMessageBox("The EBU facility string may hold printable ASCII characters only.", "Warning",
                     wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    // The question appears only for a length other than 5. With "ABC", Yes goes back to the dialog
    // to correct it and No stores "ABC" as it is.
    if (code.length() != 5 &&
        wxMessageBox("The EBU facility string should be exactly 5 characters long.\nWould you like to correct this?",
                     "Warning", wxYES_NO | wxICON_EXCLAMATION, nullptr) == wxYES)
        return;
    SrcThePreferences().Write(kFacilityKey, code);
    // Slider values need no check, being held within the range the constructor set.
    for (SrcConversionMode mode : {SRC_MODE_P2P, SRC_MODE_P2D, SRC_MODE_D2P})
        SrcThePreferences().Write(BufferSizeKey(mode), static_cast<long>(BufferSlider(mode)->GetValue()));
    Leave(wxID_OK);
}

void SrcPreferencesDlg::OnCancel(wxCommandEvent&)
{
    Leave(wxID_CANCEL);
}

void SrcPreferencesDlg::OnCloseWindow(wxCloseEvent&)
{
    // Handled without Skip, so the toolkit's default close handling does not run as well.
    Leave(wxID_CANCEL);
}

void SrcPreferencesDlg::Leave(int result)
{
    // Every way out passes here, while the window still has its position.
    SrcSaveWindowPosition(this, kPlace);
    // EndModal is valid only inside ShowModal; a dialog shown otherwise gets its return code and
    // is hidden, not destroyed.
    if (IsModal())
        EndModal(result);
    else
    {
        SetReturnCode(result);
        Hide();
    }
}
