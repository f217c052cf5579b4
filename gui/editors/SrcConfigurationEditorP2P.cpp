/*
 * Sets up the dialog for PCM to PCM configurations from parts it shares with the other two modes:
 * the PCM target validators serve the D2P editor too, and the PCM input wildcard serves the P2D
 * editor.
 */
#include "SrcConfigurationEditorP2P.h"

#include <wx/xrc/xmlres.h>

// clang-format off
wxBEGIN_EVENT_TABLE(SrcConfigurationEditorP2P, wxDialog)
    EVT_CHOICE(XRCID("ID_CHOICE_TYPE"), SrcConfigurationEditorP2P::OnSettingChanged)
    EVT_CHOICE(XRCID("ID_CHOICE_DITHER"), SrcConfigurationEditorP2P::OnSettingChanged)
    EVT_CHOICE(XRCID("ID_CHOICE_FORMAT"), SrcConfigurationEditorP2P::OnSettingChanged)
wxEND_EVENT_TABLE()
// clang-format on

SrcConfigurationEditorP2P::SrcConfigurationEditorP2P() {}

SrcConfigurationEditorP2P::~SrcConfigurationEditorP2P() {}

bool SrcConfigurationEditorP2P::Create(wxWindow* parent, const SrcConfigurationP2P& config)
{
    // A failed load ends here, before any validator is attached to a control that is not there.
    if (!SrcConfigurationEditor::Create(parent, config, "CONF_EDIT_P2P"))
        return false;
    AttachPcmTargetValidators();
    return FinishCreate();
}

wxString SrcConfigurationEditorP2P::GetInputWildcard() const
{
    return SrcPcmInputWildcard();
}

wxString SrcConfigurationEditorP2P::GetInputDirKey() const
{
    return "/LastDirs/PcmIn";
}

wxString SrcConfigurationEditorP2P::GetOutputDirKey() const
{
    // The D2P editor writes PCM as well and uses this same key, so the two share their output
    // folder.
    return "/LastDirs/PcmOut";
}

wxString SrcConfigurationEditorP2P::GetEditorName() const
{
    return "p2p-config";
}

bool SrcEditConfiguration(wxWindow* parent, const SrcConfigurationP2P& configuration, SrcConfigurationP2P& edited)
{
    return SrcRunConfigurationEditor<SrcConfigurationEditorP2P>(parent, configuration, edited);
}
