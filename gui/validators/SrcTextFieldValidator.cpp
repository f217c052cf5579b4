/*
 * Binds one text setting of a configuration to a text control through a pair of member function
 * pointers, so the class itself names no setting.
 */
#include "SrcTextFieldValidator.h"

#include "SrcValidatorControls.h"

SrcTextFieldValidator::SrcTextFieldValidator(SrcConfiguration* configuration, Getter get, Setter set)
    : m_configuration(configuration), m_get(get), m_set(set)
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
    text->ChangeValue((m_configuration->*m_get)());
    return true;
}

// The setter gets the text as typed; false means that the control or the configuration is absent,
// not that the text was refused.
bool SrcTextFieldValidator::TransferFromWindow()
{
    wxTextEntry* text = SrcValidatorTextControl(*this);
    if (!text || !m_configuration)
        return false;
    (m_configuration->*m_set)(text->GetValue());
    return true;
}
