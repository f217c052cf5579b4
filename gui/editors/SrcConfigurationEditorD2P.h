#pragma once
#include "SrcConfigurationEditor.h"

// The editor of DSD to PCM configurations: layout "CONF_EDIT_D2P", its mode's controls bound to the
// copy, and the mode's folder keys and editor name. GUI thread only.
class SrcConfigurationEditorD2P : public SrcConfigurationEditor<SrcConfigurationD2P>
{
public:
    SrcConfigurationEditorD2P();
    ~SrcConfigurationEditorD2P() override;

    // Copies configuration (never changed) into the editor and sets the dialog up; false (logged)
    // when the layout or one of its controls is missing: the editor is then only destroyed.
    bool Create(wxWindow* parent, const SrcConfigurationD2P& configuration);

    wxString GetInputWildcard() const override;
    wxString GetInputDirKey() const override;
    wxString GetOutputDirKey() const override;
    wxString GetEditorName() const override;

private:
    wxDECLARE_EVENT_TABLE();
};

// Runs the D2P editor modally on a copy of configuration, with parent as its owner. True when
// the user confirmed with OK: edited then holds the edited copy. False after Cancel or the close
// box, and when the editor could not be built (logged); edited is then untouched.
bool SrcEditConfiguration(wxWindow* parent, const SrcConfigurationD2P& configuration, SrcConfigurationD2P& edited);
