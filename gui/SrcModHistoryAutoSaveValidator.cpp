/*
 * Shows the autosave switch in its check box, enabled only while GetHistory of the configuration
 * returns true. The value itself is moved by the base class.
 */
#include "SrcModHistoryAutoSaveValidator.h"

SrcModHistoryAutoSaveValidator::SrcModHistoryAutoSaveValidator(SrcConfigurationP2D* configuration, Getter getter,
                                                               Setter setter)
    : SrcCheckBoxValidator<SrcConfigurationP2D>(configuration, getter, setter)
{
}

SrcModHistoryAutoSaveValidator::~SrcModHistoryAutoSaveValidator() {}

wxObject* SrcModHistoryAutoSaveValidator::Clone() const
{
    return new SrcModHistoryAutoSaveValidator(*this);
}

bool SrcModHistoryAutoSaveValidator::TransferToWindow()
{
    wxCheckBox* box = SrcValidatorCheckBoxControl(*this);
    if (!box || !m_configuration)
        return false;
    // Runs at each transfer to the window, so a changed history setting shows at the next one.
    box->Enable(m_configuration->GetHistory());
    return SrcCheckBoxValidator<SrcConfigurationP2D>::TransferToWindow();
}
