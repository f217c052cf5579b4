#pragma once
#include "SrcCheckBoxValidator.h"
#include "SrcConfigurationP2D.h"

// The history autosave switch: usable only while the history is recorded. A
// disabled box keeps its value, and every transfer from the window still stores it.
class SrcModHistoryAutoSaveValidator : public SrcCheckBoxValidator<SrcConfigurationP2D>
{
public:
    SrcModHistoryAutoSaveValidator(SrcConfigurationP2D* configuration, Getter getter, Setter setter);
    SrcModHistoryAutoSaveValidator(const SrcModHistoryAutoSaveValidator&) = default;
    ~SrcModHistoryAutoSaveValidator() override;

    wxObject* Clone() const override;
    bool TransferToWindow() override;
};
