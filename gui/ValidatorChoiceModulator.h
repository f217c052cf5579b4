#pragma once
#include <wx/validate.h>

#include "SrcConfigurationP2D.h"

// Items 0 to 2 are the modulator types 0 to 2; any other type shows item 0
// (and so becomes 0 at the next transfer from the window); no selection keeps the type.
int ModulatorItemForType(int type);
int ModulatorTypeForItem(int item, int type);

// ID_CHOICE_MODULATOR of the P2D editor.
class ValidatorChoiceModulator : public wxValidator
{
public:
    explicit ValidatorChoiceModulator(SrcConfigurationP2D* configuration);
    ValidatorChoiceModulator(const ValidatorChoiceModulator&) = default;
    ~ValidatorChoiceModulator() override;

    wxObject* Clone() const override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    SrcConfigurationP2D* m_configuration;
};
