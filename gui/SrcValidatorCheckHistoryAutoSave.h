#pragma once
#include "SrcConfigurationP2D.h"
#include "ValidatorCheck.h"

// The history autosave switch: usable only while the history is recorded. A
// disabled box keeps its value, and every transfer from the window still stores it.
class SrcValidatorCheckHistoryAutoSave : public ValidatorCheck<SrcConfigurationP2D>
{
public:
    SrcValidatorCheckHistoryAutoSave(SrcConfigurationP2D* configuration, Getter getter, Setter setter);
    SrcValidatorCheckHistoryAutoSave(const SrcValidatorCheckHistoryAutoSave&) = default;
    ~SrcValidatorCheckHistoryAutoSave() override;

    wxObject* Clone() const override;
    bool TransferToWindow() override;
};
