#include "SrcTextFieldValidator.h"

#include "SrcValidatorControls.h"

SrcTextFieldValidator::SrcTextFieldValidator(SrcConfiguration* configuration, Field field)
    : m_configuration(configuration), m_field(field)
{
}

SrcTextFieldValidator::~SrcTextFieldValidator() {}

wxObject* SrcTextFieldValidator::Clone() const
{
    return new SrcTextFieldValidator(*this);
}

bool SrcTextFieldValidator::TransferToWindow()
{
    wxTextEntry* text = SrcValidatorTextControl(*this);
    if (!text || !m_configuration)
        return false;
    // No text event: showing a value is no edit.
    text->ChangeValue(m_configuration->*m_field);
    return true;
}

bool SrcTextFieldValidator::TransferFromWindow()
{
    wxTextEntry* text = SrcValidatorTextControl(*this);
    if (!text || !m_configuration)
        return false;
    m_configuration->*m_field = text->GetValue();
    return true;
}
