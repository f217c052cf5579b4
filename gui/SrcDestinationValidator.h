/*
 * Binds the inherited text field validator to one configuration member, and adds only the
 * constructor and the Clone override.
 */
#pragma once
#include "SrcTextFieldValidator.h"

// ID_TEXTCTRL_FOLDER: the destination folder.
class SrcDestinationValidator : public SrcTextFieldValidator
{
public:
    explicit SrcDestinationValidator(SrcConfiguration* configuration);
    SrcDestinationValidator(const SrcDestinationValidator&) = default;
    ~SrcDestinationValidator() override;

    wxObject* Clone() const override;
};
