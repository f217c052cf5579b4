#pragma once
#include <wx/validate.h>

#include "SrcConfigurationP2D.h"

// Items 0 to 2 are the modulator types 0 to 2; any other type shows item 0
// (and so becomes 0 at the next transfer from the window); no selection keeps the type.
int SrcModulatorItemForType(int type);
int SrcModulatorTypeForItem(int item, int type);

// ID_CHOICE_MODULATOR of the P2D editor.
class SrcModulatorChoiceValidator : public wxValidator
{
public:
    explicit SrcModulatorChoiceValidator(SrcConfigurationP2D* configuration);
    SrcModulatorChoiceValidator(const SrcModulatorChoiceValidator&) = default;
    ~SrcModulatorChoiceValidator() override;

    wxObject* Clone() const override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    SrcConfigurationP2D* m_configuration;
};
