#pragma once
#include <wx/validate.h>

#include "SrcConfiguration.h"

// A text control bound to one text field of the edited configuration, taken
// as typed: whether the text is usable is the configuration check's verdict.
class SrcTextFieldValidator : public wxValidator
{
public:
    typedef wxString SrcConfiguration::*Field;

    SrcTextFieldValidator(SrcConfiguration* configuration, Field field);
    SrcTextFieldValidator(const SrcTextFieldValidator&) = default;
    ~SrcTextFieldValidator() override;

    wxObject* Clone() const override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    SrcConfiguration* m_configuration;
    Field m_field;
};
