#pragma once
#include <wx/validate.h>

#include "SrcConfiguration.h"

// Items 0 to 3 are the batch modes 0 to 3 (Normal, Smart Interleave,
// Interleave All, Split). Any other mode selects nothing (-1); any other
// selection keeps the mode, so an invalid mode stays for the check to report.
int SrcBatchItemForMode(int mode);
int SrcBatchModeForItem(int item, int mode);

// ID_CHOICE_BATCH: the batch mode of every mode.
class SrcBatchChoiceValidator : public wxValidator
{
public:
    explicit SrcBatchChoiceValidator(SrcConfiguration* configuration);
    SrcBatchChoiceValidator(const SrcBatchChoiceValidator&) = default;
    ~SrcBatchChoiceValidator() override;

    wxObject* Clone() const override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    SrcConfiguration* m_configuration;
};
