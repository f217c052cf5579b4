#include "SrcConfigurationEditorD2P.h"

#include <wx/xrc/xmlres.h>

// The encoding choice re-checks at once, as in the P2P editor: the status and the dither choice
// follow a new encoding without waiting for the next other change.
// clang-format off
wxBEGIN_EVENT_TABLE(SrcConfigurationEditorD2P, wxDialog)
    EVT_CHOICE(XRCID("ID_CHOICE_TYPE"), SrcConfigurationEditorD2P::OnSettingChanged)
    EVT_CHOICE(XRCID("ID_CHOICE_DITHER"), SrcConfigurationEditorD2P::OnSettingChanged)
    EVT_CHOICE(XRCID("ID_CHOICE_FORMAT"), SrcConfigurationEditorD2P::OnSettingChanged)
wxEND_EVENT_TABLE()
// clang-format on

SrcConfigurationEditorD2P::SrcConfigurationEditorD2P() {}

SrcConfigurationEditorD2P::~SrcConfigurationEditorD2P() {}

bool SrcConfigurationEditorD2P::Create(wxWindow* parent, const SrcConfigurationD2P& config)
{
    if (!SrcConfigurationEditor::Create(parent, config, "CONF_EDIT_D2P"))
        return false;
    AttachPcmTargetValidators();
    return FinishCreate();
}

wxString SrcConfigurationEditorD2P::GetInputWildcard() const
{
    return "DSD Audio Files (*.dff)|*.dff|All Files (*.*)|*.*";
}

wxString SrcConfigurationEditorD2P::GetInputDirKey() const
{
    return "/LastDirs/DsdIn";
}

wxString SrcConfigurationEditorD2P::GetOutputDirKey() const
{
    return "/LastDirs/PcmOut";
}

wxString SrcConfigurationEditorD2P::GetEditorName() const
{
    return "d2p-config";
}

bool SrcEditConfiguration(wxWindow* parent, const SrcConfigurationD2P& configuration, SrcConfigurationD2P& edited)
{
    return SrcRunConfigurationEditor<SrcConfigurationEditorD2P>(parent, configuration, edited);
}
