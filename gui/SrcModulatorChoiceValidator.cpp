/*
 * Moves the modulator type between the configuration and a choice control. The two free functions
 * hold the mapping, so the validator only finds its control and passes values through them.
 */
#include "SrcModulatorChoiceValidator.h"

#include "SrcValidatorControls.h"

int SrcModulatorItemForType(int type)
{
    return type == 1 || type == 2 ? type : 0;
}

int SrcModulatorTypeForItem(int item, int type)
{
    // Item 1 with type 2 gives 1; item -1 (no selection) with type 2 leaves 2.
    return item >= 0 && item <= 2 ? item : type;
}

SrcModulatorChoiceValidator::SrcModulatorChoiceValidator(SrcConfigurationP2D* configuration)
    : m_configuration(configuration)
{
}

SrcModulatorChoiceValidator::~SrcModulatorChoiceValidator() {}

wxObject* SrcModulatorChoiceValidator::Clone() const
{
    return new SrcModulatorChoiceValidator(*this);
}

bool SrcModulatorChoiceValidator::TransferToWindow()
{
    wxChoice* choice = SrcValidatorChoiceControl(*this);
    if (!choice || !m_configuration)
        return false;
    SrcSelectChoiceItem(*choice, SrcModulatorItemForType(m_configuration->m_modulatorType));
    return true;
}

bool SrcModulatorChoiceValidator::TransferFromWindow()
{
    wxChoice* choice = SrcValidatorChoiceControl(*this);
    if (!choice || !m_configuration)
        return false;
    // The old type goes in as the fallback, so an empty selection writes back the same value.
    m_configuration->m_modulatorType =
        SrcModulatorTypeForItem(choice->GetSelection(), m_configuration->m_modulatorType);
    return true;
}
