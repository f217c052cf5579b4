/*
 * Builds a live wxWidgets dialog around a private copy of a configuration, so that tests can act
 * on the controls and then look at the copy. The configuration type selects the controls and
 * validators at compile time; controls of the other mode stay null. A change event moves the
 * controls' values into the copy, has the copy checked, shows it again and lastly raises a
 * counter. The typing and clicking helpers wait on that counter, so when they return true the
 * whole reaction is over. ShownDialog ties the dialog's life to a scope, and tests reach the
 * controls and the copy through it.
 */
#pragma once
// Window tests of the validators: inputs written in the test, a small dialog
// that binds every validator of a mode the way an editor does, and a person's
// typing, clicks and key presses through the toolkit's UI simulator.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <type_traits>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "ConversionTestSupport.h"
#include "DffFixture.h"
#include "GuiTestSupport.h"
#include "PcmFile.h"
#include "SrcChannelStringsValidator.h"
#include "SrcCheckBoxValidator.h"
#include "SrcChoiceMappings.h"
#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcGainComboValidator.h"
#include "SrcInputListValidator.h"
#include "SrcTextFieldValidator.h"
#include "SrcTransferFromWindow.h"

namespace valtest
{

// frames frames of a quiet ramp; false when libsndfile refuses the format.
inline bool WritePcm(const std::string& path, int rate, int channels, int frames,
                     int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
{
    return WriteRampFile(path, rate, channels, frames, format);
}

using ::WriteDff;

// The texts of a string array, for readable expectations.
inline std::vector<std::string> Strings(const wxArrayString& strings)
{
    // A plain vector lets googletest compare the elements and print them when they differ.
    std::vector<std::string> out;
    for (const wxString& s : strings)
        out.push_back(s.ToStdString());
    return out;
}

// Labels of the layouts' choices: only the positions matter to the validators.
inline wxArrayString Labels(std::initializer_list<const char*> labels)
{
    wxArrayString out;
    for (const char* l : labels)
        out.Add(l);
    return out;
}

// An editor's controls for configuration type T, bound by the validators of
// that mode to the dialog's own copy, and the editor's reaction to a change:
// transfer every control into the copy (all or nothing), check it, show it again.
template <typename T> class ValidatorTestDialog : public wxDialog
{
public:
    // True for P2P and D2P, which write PCM files and so share the container, encoding and dither
    // controls; false for P2D.
    static constexpr bool kPcmTarget = !std::is_same<T, SrcConfigurationP2D>::value;
    // The input side splits differently from the target side: D2P alone reads DSD files, the other
    // two read PCM.
    typedef typename std::conditional<std::is_same<T, SrcConfigurationD2P>::value, SrcInputFileInfoDsd,
                                      SrcInputFileInfoPcm>::type Input;

    // The order of the steps matters: controls first, then validators, which need pointers to
    // them, then the first transfer and check, and the event bindings last.
    explicit ValidatorTestDialog(const T& source, const wxString& title = "Validators")
        : wxDialog(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
          configuration(source)
    {
        // The validated controls sit in static boxes, as in the editors' layouts.
        SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
        wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);

        // XRCID turns a layout name into the numeric id that a control loaded from an XRC layout
        // of that name would have.
        list = new wxListCtrl(this, XRCID("ID_LISTCTRL_FILES"), wxDefaultPosition, wxSize(1180, 170),
                              wxLC_REPORT | wxBORDER_SUNKEN);
        top->Add(list, 1, wxEXPAND | wxALL, 6);

        wxStaticBoxSizer* common = new wxStaticBoxSizer(wxHORIZONTAL, this, "Output");
        // The controls below take the static box as parent and are thus not direct children of the
        // dialog; the recursive style set above is there so that transfers go down to them.
        wxWindow* box = common->GetStaticBox();
        wxFlexGridSizer* grid = new wxFlexGridSizer(2, 4, 12);
        // The order of the labels is the batch mode's numbering, 0 to 3.
        batch = AddChoice(box, grid, "Batch mode", "ID_CHOICE_BATCH",
                          Labels({"Normal", "Smart Interleave", "Interleave All", "Split"}));
        folder = AddText(box, grid, "Destination", "ID_TEXTCTRL_FOLDER", 420);
        postfixSwitch = new wxCheckBox(box, XRCID("ID_CHECKBOX_POSTFIX"), "Postfix");
        wxBoxSizer* postfixRow = new wxBoxSizer(wxHORIZONTAL);
        // Without wxTE_PROCESS_ENTER the box would send no wxEVT_TEXT_ENTER, and Enter would not
        // reach OnSettingChanged.
        postfix = new wxTextCtrl(box, XRCID("ID_TEXTCTRL_POSTFIX"), "", wxDefaultPosition, wxSize(240, -1),
                                 wxTE_PROCESS_ENTER);
        generate = new wxButton(box, XRCID("ID_BUTTON_GENERATE"), "Generate");
        postfixRow->Add(postfix, 0, wxRIGHT, 6);
        postfixRow->Add(generate);
        grid->Add(postfixSwitch, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(postfixRow);
        // After the postfix in the child order: a refused gain comes after a stored postfix.
        grid->Add(new wxStaticText(box, wxID_ANY, "Gain (dB)"), 0, wxALIGN_CENTER_VERTICAL);
        gain = new wxComboBox(box, XRCID("ID_COMBO_GAIN"), "", wxDefaultPosition, wxSize(160, -1),
                              Labels({"0.0", "-0.2", "6.0"}), wxTE_PROCESS_ENTER);
        grid->Add(gain);
        // The labels must keep the order of the rate tables, because the rate is looked up by item
        // position and the label is not read.
        rate =
            AddChoice(box, grid, "Rate", "ID_CHOICE_RATE",
                      kPcmTarget ? Labels({"44100", "48000", "88200", "96000", "176400", "192000", "352800", "384000"})
                                 : Labels({"2822400", "5644800"}));
        common->Add(grid, 1, wxALL, 6);
        top->Add(common, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

        wxStaticBoxSizer* mode = new wxStaticBoxSizer(wxHORIZONTAL, this, "Target");
        wxWindow* modeBox = mode->GetStaticBox();
        wxFlexGridSizer* modeGrid = new wxFlexGridSizer(4, 4, 12);
        if constexpr (kPcmTarget)
        {
            type = AddChoice(modeBox, modeGrid, "Container", "ID_CHOICE_TYPE",
                             Labels({"WAV", "AIFF", "AU", "RAW", "W64", "SD2", "CAF", "MAT4", "MAT5", "WAVEX", "PAF",
                                     "RF64", "FLAC", "OGG"}));
            // Starts without items: the encodings depend on the container, and the validator fills
            // them in on each transfer to the window.
            format = AddChoice(modeBox, modeGrid, "Encoding", "ID_CHOICE_FORMAT", wxArrayString());
            // The choice is still empty when the dialog is fitted to its contents, so it needs a
            // width of its own for the long encoding names.
            format->SetMinSize(wxSize(300, -1));
            // "Truncate" comes first although its quantizer code is 4; the mapping relies on this
            // order.
            dither = AddChoice(modeBox, modeGrid, "Dither", "ID_CHOICE_DITHER",
                               Labels({"Truncate", "TPDF", "POWr1", "POWr2", "POWr3"}));
        }
        else
        {
            type = AddChoice(modeBox, modeGrid, "File type", "ID_CHOICE_TYPE", Labels({"DSDIFF", "Raw DSD"}));
            modulator = AddChoice(modeBox, modeGrid, "Modulator", "ID_CHOICE_MODULATOR",
                                  Labels({"Type 0", "Type 1", "Type 2"}));
            channelMode =
                AddChoice(modeBox, modeGrid, "Channels", "ID_CHOICE_CHANNEL_MODE", Labels({"Automatic", "Custom"}));
            channelStrings = AddText(modeBox, modeGrid, "Channel IDs", "ID_TEXTCTRL_CHANNEL_STRINGS", 300);
            stabilizer = AddCheck(modeBox, modeGrid, "Stabilizer", "ID_CHECKBOX_STABILIZER");
            ditherBox = AddCheck(modeBox, modeGrid, "Dither", "ID_CHECKBOX_DITHER");
            history = AddCheck(modeBox, modeGrid, "History", "ID_CHECKBOX_HISTORY");
            autosave = AddCheck(modeBox, modeGrid, "Autosave history", "ID_CHECKBOX_AUTOSAVE_HISTORY");
        }
        mode->Add(modeGrid, 1, wxALL, 6);
        top->Add(mode, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

        // Has no validator, so transfers leave it alone; UpdateStatus writes it.
        status = new wxTextCtrl(this, XRCID("ID_TEXT_STATUS"), "", wxDefaultPosition, wxSize(-1, 70),
                                wxTE_MULTILINE | wxTE_READONLY);
        top->Add(status, 0, wxEXPAND | wxALL, 6);
        SetSizerAndFit(top);

        // Must come before the transfer, which does nothing for a control without a validator.
        AttachValidators();
        TransferDataToWindow();
        // Column widths as an editor restores them after its first transfer.
        const std::vector<int> widths = kPcmTarget && !std::is_same<Input, SrcInputFileInfoDsd>::value
                                            ? std::vector<int>{110, 75, 125, 70, 320, 300, 150}
                                            : std::vector<int>{90, 80, 110, 70, 270, 120, 250, 160};
        // Stops at the shorter of the two counts, so a list with fewer columns than widths is not
        // addressed past its end.
        for (size_t c = 0; c < widths.size() && (int)c < list->GetColumnCount(); ++c)
            list->SetColumnWidth((int)c, widths[c]);
        UpdateStatus();

        // What re-checks the copy at once, as in the editors.
        Bind(wxEVT_CHOICE, &ValidatorTestDialog::OnSettingChanged, this);
        // Command events travel up from the controls to the dialog, so one binding per kind is
        // enough. Plain typing is not bound: text in a box reaches the copy with Enter, with the
        // next change of another control, or with an explicit transfer.
        Bind(wxEVT_CHECKBOX, &ValidatorTestDialog::OnSettingChanged, this);
        Bind(wxEVT_TEXT_ENTER, &ValidatorTestDialog::OnSettingChanged, this);
        Bind(wxEVT_COMBOBOX, &ValidatorTestDialog::OnSettingChanged, this);
    }

    // Runs the editor's full reaction to one event. If a control refuses its value, the copy stays
    // as it was, lastTransfer turns false, and the check and display go on with the old values.
    void OnSettingChanged(wxCommandEvent&)
    {
        lastTransfer = SrcTransferAllOrNoneFromWindow(*this, configuration);
        UpdateStatus();
        // Must follow the check, which may itself change the copy: with a readable input, a 32-bit
        // target moved from RF64 to FLAC is fitted to 16 bit, and the controls have to show that.
        TransferDataToWindow();
        // Raised last, so that a test waiting for it finds the copy, the status and the controls
        // up to date.
        ++changes;
    }

    // Checks the copy and shows the result; code 0 means valid, while code 29, for example, reads
    // "Illegal quantizer." The check is not const in effect and may adjust the target format.
    void UpdateStatus()
    {
        const int code = configuration.Check(false);
        lastCheck = code;
        // ChangeValue sets the text without sending a text event, which SetValue would do.
        status->ChangeValue(code == 0 ? wxString("Configuration valid.") : configuration.GetErrorText(code));
    }

    // The validators hold this member's address, so it must stay in place as long as they are
    // used. Tests also write to it directly to see what a transfer restores.
    T configuration;
    // Counts handled events and never goes down, so a helper can note it, act, and wait for a
    // higher value.
    int changes = 0;
    // Result of the latest transfer from the window; true until the first change.
    bool lastTransfer = true;
    // Code of the latest check, set for the first time in the constructor.
    int lastCheck = 0;
    wxListCtrl* list = nullptr;
    wxChoice* batch = nullptr;
    wxTextCtrl* folder = nullptr;
    wxCheckBox* postfixSwitch = nullptr;
    wxTextCtrl* postfix = nullptr;
    wxButton* generate = nullptr;
    wxComboBox* gain = nullptr;
    wxChoice* rate = nullptr;
    // Present in all modes, but with containers for PCM targets and DSD file types for P2D.
    wxChoice* type = nullptr;
    // This one and dither stay null in a P2D dialog.
    wxChoice* format = nullptr;
    wxChoice* dither = nullptr;
    // From here to autosave the controls exist in a P2D dialog and are null in the others.
    wxChoice* modulator = nullptr;
    wxChoice* channelMode = nullptr;
    wxTextCtrl* channelStrings = nullptr;
    wxCheckBox* stabilizer = nullptr;
    wxCheckBox* ditherBox = nullptr;
    wxCheckBox* history = nullptr;
    wxCheckBox* autosave = nullptr;
    wxTextCtrl* status = nullptr;

private:
    // Adds two cells, label and control, so a grid needs an even number of columns: two in the
    // output box, four in the target box.
    wxChoice* AddChoice(wxWindow* parent, wxSizer* grid, const char* label, const char* id, const wxArrayString& items)
    {
        grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        wxChoice* choice = new wxChoice(parent, XRCID(id), wxDefaultPosition, wxDefaultSize, items);
        grid->Add(choice, 0, wxEXPAND);
        return choice;
    }
    wxTextCtrl* AddText(wxWindow* parent, wxSizer* grid, const char* label, const char* id, int width)
    {
        grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        wxTextCtrl* text =
            new wxTextCtrl(parent, XRCID(id), "", wxDefaultPosition, wxSize(width, -1), wxTE_PROCESS_ENTER);
        grid->Add(text, 0, wxEXPAND);
        return text;
    }
    // A check box carries its own label and fills one cell; the empty spacer takes the second, so
    // that the pairs after it stay aligned.
    wxCheckBox* AddCheck(wxWindow* parent, wxSizer* grid, const char* label, const char* id)
    {
        wxCheckBox* check = new wxCheckBox(parent, XRCID(id), label);
        grid->Add(check, 0, wxALIGN_CENTER_VERTICAL);
        grid->AddSpacer(0);
        return check;
    }

    // SetValidator stores a clone, so the temporaries may go at once; what the clones share is the
    // address of the configuration.
    void AttachValidators()
    {
        typedef SrcChoiceValidator<T> Choice;
        // The two windows in braces are enabled and disabled with the box, so they must already
        // have been created here.
        postfixSwitch->SetValidator(
            SrcCheckBoxValidator<SrcConfiguration>(&configuration, &SrcConfiguration::GetPostfixEnabled,
                                                   &SrcConfiguration::SetPostfixEnabled, nullptr, {postfix, generate}));
        postfix->SetValidator(
            SrcTextFieldValidator(&configuration, &SrcConfiguration::GetPostfix, &SrcConfiguration::SetPostfix));
        folder->SetValidator(SrcTextFieldValidator(&configuration, &SrcConfiguration::GetDestination,
                                                   &SrcConfiguration::SetDestination));
        gain->SetValidator(SrcGainComboValidator(&configuration));
        batch->SetValidator(SrcChoiceValidator<SrcConfiguration>(&configuration, SrcBatchMapping()));
        // Shows the inputs and never writes them back, so a transfer from the window cannot change
        // the file list.
        list->SetValidator(SrcInputListValidator<Input>(&configuration));
        // The branch has to be chosen at compile time: the mappings and member pointers of one
        // mode do not fit the configuration type of the other.
        if constexpr (kPcmTarget)
        {
            // Container and encoding are two parts of one stored format value, such as
            // SF_FORMAT_FLAC | SF_FORMAT_PCM_24, so changing the container can leave an encoding
            // it does not offer.
            type->SetValidator(Choice(&configuration, SrcContainerMapping<T>()));
            format->SetValidator(Choice(&configuration, SrcEncodingMapping<T>()));
            rate->SetValidator(Choice(&configuration, SrcRateMapping<T, SrcPcmTargetRateTable>()));
            dither->SetValidator(Choice(&configuration, SrcQuantizerMapping<T>()));
        }
        else
        {
            type->SetValidator(Choice(&configuration, SrcDsdFileTypeMapping()));
            modulator->SetValidator(Choice(&configuration, SrcModulatorMapping()));
            rate->SetValidator(Choice(&configuration, SrcRateMapping<T, SrcDsdTargetRateTable>()));
            channelMode->SetValidator(Choice(&configuration, SrcChannelModeMapping()));
            stabilizer->SetValidator(SrcCheckBoxValidator<SrcConfigurationP2D>(
                &configuration, &SrcConfigurationP2D::GetStabilizer, &SrcConfigurationP2D::SetStabilizer));
            ditherBox->SetValidator(SrcCheckBoxValidator<SrcConfigurationP2D>(
                &configuration, &SrcConfigurationP2D::GetDither, &SrcConfigurationP2D::SetDither));
            history->SetValidator(SrcCheckBoxValidator<SrcConfigurationP2D>(
                &configuration, &SrcConfigurationP2D::GetHistory, &SrcConfigurationP2D::SetHistory));
            // The extra getter decides whether the box is enabled: autosave is usable while the
            // history is on, yet its value is stored either way.
            autosave->SetValidator(SrcCheckBoxValidator<SrcConfigurationP2D>(
                &configuration, &SrcConfigurationP2D::GetHistoryAutoSave, &SrcConfigurationP2D::SetHistoryAutoSave,
                &SrcConfigurationP2D::GetHistory));
            channelStrings->SetValidator(SrcChannelStringsValidator(&configuration));
        }
    }
};

// Shows a dialog and waits until it is on the screen; destroyed with the test.
template <typename T> struct ShownDialog
{
    // The simulator acts on the real screen and keyboard focus, so the dialog is raised and given
    // time to settle before a test touches it.
    explicit ShownDialog(const T& source, const wxString& title = "Validators")
        : dialog(new ValidatorTestDialog<T>(source, title))
    {
        dialog->Show();
        dialog->Raise();
        guitest::Settle(dialog);
    }
    ~ShownDialog()
    {
        // Destroy puts a top-level window on a list for later deletion; events are then pumped so
        // that it does not linger into the next test.
        dialog->Destroy();
        guitest::Pump();
    }
    // Lets a test write dlg->rate for the dialog's members; helpers that take the dialog itself
    // get *dlg.dialog.
    ValidatorTestDialog<T>* operator->() const { return dialog; }
    ValidatorTestDialog<T>* dialog;
};

inline bool SaveDialogScreenshot(wxDialog* dialog, const wxString& name)
{
    return guitest::SaveScreenshot(dialog, name);
}

using guitest::FocusOn;
using guitest::PickItem;
using guitest::TypeInto;

// Types text and presses Enter, which the editor takes as a change of the setting.
template <typename T> inline bool TypeAndEnter(ValidatorTestDialog<T>& dialog, wxWindow* control, const wxString& text)
{
    // Text that could not be typed ends the attempt before Enter is pressed, so a half-filled box
    // is not stored.
    if (!TypeInto(control, text))
        return false;
    // Read after the typing, so that the change waited for is the one Enter causes.
    const int before = dialog.changes;
    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
    return guitest::WaitFor([&dialog, before] { return dialog.changes > before; }, 10000);
}

// Clicks the box of a check box.
template <typename T> inline bool ClickCheck(ValidatorTestDialog<T>& dialog, wxCheckBox* box)
{
    // Both values are noted before the click, because the wait compares against them.
    const bool before = box->GetValue();
    const int changes = dialog.changes;
    // The box flips before the dialog has reacted, so its value alone is not enough; the counter
    // shows that the copy has been updated and shown again. A box set back by that last step makes
    // the wait fail.
    return guitest::Click(
        box, [&] { return box->GetValue() != before && dialog.changes > changes; }, guitest::ClickAt::Mark);
}

} // namespace valtest
