#pragma once
#include "SrcTextFieldValidator.h"

// ID_TEXTCTRL_POSTFIX: the postfix of the target names.
class SrcPostfixValidator : public SrcTextFieldValidator
{
public:
    explicit SrcPostfixValidator(SrcConfiguration* configuration);
    SrcPostfixValidator(const SrcPostfixValidator&) = default;
    ~SrcPostfixValidator() override;

    wxObject* Clone() const override;
};
