/*
 * Builds the dialog that edits a PCM to DSD configuration and ties its controls to the editor's
 * own copy of it. Create loads the layout through the base class, attaches a validator to each
 * control it names, and lets FinishCreate complete the setup. The event table then sends changes
 * of the listed controls to the inherited OnSettingChanged. SrcEditConfiguration runs the whole
 * dialog.
 */
#include "SrcConfigurationEditorP2D.h"

#include <wx/xrc/xmlres.h>

#include "SrcChannelStringsValidator.h"
#include "SrcCheckBoxValidator.h"
#include "SrcChoiceMappings.h"

// clang-format off
wxBEGIN_EVENT_TABLE(SrcConfigurationEditorP2D, wxDialog)
    EVT_CHOICE(XRCID("ID_CHOICE_TYPE"), SrcConfigurationEditorP2D::OnSettingChanged)
    EVT_CHOICE(XRCID("ID_CHOICE_MODULATOR"), SrcConfigurationEditorP2D::OnSettingChanged)
    EVT_CHOICE(XRCID("ID_CHOICE_CHANNEL_MODE"), SrcConfigurationEditorP2D::OnSettingChanged)
    EVT_CHECKBOX(XRCID("ID_CHECKBOX_STABILIZER"), SrcConfigurationEditorP2D::OnSettingChanged)
    EVT_CHECKBOX(XRCID("ID_CHECKBOX_DITHER"), SrcConfigurationEditorP2D::OnSettingChanged)
    EVT_CHECKBOX(XRCID("ID_CHECKBOX_HISTORY"), SrcConfigurationEditorP2D::OnSettingChanged)
    EVT_CHECKBOX(XRCID("ID_CHECKBOX_AUTOSAVE_HISTORY"), SrcConfigurationEditorP2D::OnSettingChanged)
    EVT_TEXT_ENTER(XRCID("ID_TEXTCTRL_CHANNEL_STRINGS"), SrcConfigurationEditorP2D::OnSettingChanged)
wxEND_EVENT_TABLE()
// clang-format on

SrcConfigurationEditorP2D::SrcConfigurationEditorP2D() {}

SrcConfigurationEditorP2D::~SrcConfigurationEditorP2D() {}

bool SrcConfigurationEditorP2D::Create(wxWindow* parent, const SrcConfigurationP2D& config)
{
    // The layout has to be loaded first: the Attach calls below name controls that exist only once
    // it is there.
    if (!SrcConfigurationEditor::Create(parent, config, "CONF_EDIT_P2D"))
        return false;
    typedef SrcCheckBoxValidator<SrcConfigurationP2D> Check;
    typedef SrcChoiceValidator<SrcConfigurationP2D> Choice;
    // The validators get the address of the editor's member, not of config, so the caller's
    // configuration stays as it was while the user edits.
    SrcConfigurationP2D* copy = &this->m_configuration;
    Attach<wxChoice>("ID_CHOICE_TYPE", Choice(copy, SrcDsdFileTypeMapping()));
    Attach<wxChoice>("ID_CHOICE_MODULATOR", Choice(copy, SrcModulatorMapping()));
    Attach<wxChoice>("ID_CHOICE_RATE", Choice(copy, SrcRateMapping<SrcConfigurationP2D, SrcDsdTargetRateTable>()));
    Attach<wxChoice>("ID_CHOICE_CHANNEL_MODE", Choice(copy, SrcChannelModeMapping()));
    Attach<wxCheckBox>("ID_CHECKBOX_STABILIZER",
                       Check(copy, &SrcConfigurationP2D::GetStabilizer, &SrcConfigurationP2D::SetStabilizer));
    Attach<wxCheckBox>("ID_CHECKBOX_DITHER",
                       Check(copy, &SrcConfigurationP2D::GetDither, &SrcConfigurationP2D::SetDither));
    Attach<wxCheckBox>("ID_CHECKBOX_HISTORY",
                       Check(copy, &SrcConfigurationP2D::GetHistory, &SrcConfigurationP2D::SetHistory));
    // Alone among the four check boxes, this one also passes GetHistory, so its validator has the
    // history setting at hand besides its own value.
    Attach<wxCheckBox>("ID_CHECKBOX_AUTOSAVE_HISTORY",
                       Check(copy, &SrcConfigurationP2D::GetHistoryAutoSave, &SrcConfigurationP2D::SetHistoryAutoSave,
                             &SrcConfigurationP2D::GetHistory));
    // Typing alone triggers no handler of the event table; only Enter does, and the control
    // reports Enter only with the style set below.
    Attach<wxTextCtrl>("ID_TEXTCTRL_CHANNEL_STRINGS", SrcChannelStringsValidator(copy));
    // Enter in the channel strings re-checks the copy.
    if (wxWindow* strings = FindWindow(XRCID("ID_TEXTCTRL_CHANNEL_STRINGS")))
        strings->SetWindowStyleFlag(strings->GetWindowStyleFlag() | wxTE_PROCESS_ENTER);
    return FinishCreate();
}

wxString SrcConfigurationEditorP2D::GetInputWildcard() const
{
    return SrcPcmInputWildcard();
}

wxString SrcConfigurationEditorP2D::GetInputDirKey() const
{
    // The P2P editor uses the same key, so both modes share one remembered input folder.
    return "/LastDirs/PcmIn";
}

wxString SrcConfigurationEditorP2D::GetOutputDirKey() const
{
    return "/LastDirs/DsdOut";
}

wxString SrcConfigurationEditorP2D::GetEditorName() const
{
    return "p2d-config";
}

bool SrcEditConfiguration(wxWindow* parent, const SrcConfigurationP2D& configuration, SrcConfigurationP2D& edited)
{
    return SrcRunConfigurationEditor<SrcConfigurationEditorP2D>(parent, configuration, edited);
}
