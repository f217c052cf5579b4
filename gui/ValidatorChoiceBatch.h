#pragma once
#include <wx/validate.h>

#include "SrcConfiguration.h"

// Items 0 to 3 are the batch modes 0 to 3 (Normal, Smart Interleave,
// Interleave All, Split). Any other mode selects nothing (-1); any other
// selection keeps the mode, so an invalid mode stays for the check to report.
int BatchItemForMode(int mode);
int BatchModeForItem(int item, int mode);

// ID_CHOICE_BATCH: the batch mode of every mode.
class ValidatorChoiceBatch : public wxValidator
{
public:
    explicit ValidatorChoiceBatch(SrcConfiguration* configuration);
    ValidatorChoiceBatch(const ValidatorChoiceBatch&) = default;
    ~ValidatorChoiceBatch() override;

    wxObject* Clone() const override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    SrcConfiguration* m_configuration;
};
