/*
 * Ties the check box's enabled state to the history setting whenever the value is shown, then
 * leaves the value itself to the base class.
 */
#include "SrcValidatorCheckHistoryAutoSave.h"

SrcValidatorCheckHistoryAutoSave::SrcValidatorCheckHistoryAutoSave(SrcConfigurationP2D* configuration, Getter getter,
                                                                   Setter setter)
    : ValidatorCheck<SrcConfigurationP2D>(configuration, getter, setter)
{
}

SrcValidatorCheckHistoryAutoSave::~SrcValidatorCheckHistoryAutoSave() {}

wxObject* SrcValidatorCheckHistoryAutoSave::Clone() const
{
    return new SrcValidatorCheckHistoryAutoSave(*this);
}

bool SrcValidatorCheckHistoryAutoSave::TransferToWindow()
{
    wxCheckBox* box = ValidatorCheckBoxControl(*this);
    if (!box || !m_configuration)
        return false;
    // Set before the base transfer, so the box follows GetHistory even if that transfer then
    // fails.
    box->Enable(m_configuration->GetHistory());
    return ValidatorCheck<SrcConfigurationP2D>::TransferToWindow();
}
