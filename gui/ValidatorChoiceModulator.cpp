/*
 * Shows the modulator type as a choice item and stores the selection back. The two helpers fall
 * back differently: an unknown type shows as item 0, while an unusable selection keeps the stored
 * type.
 */
#include "ValidatorChoiceModulator.h"

#include "SrcValidatorControls.h"

int ModulatorItemForType(int type)
{
    // Type 5 gives item 0, and passing that item back with type 5 returns 0, so the 5 is lost.
    return type == 1 || type == 2 ? type : 0;
}

int ModulatorTypeForItem(int item, int type)
{
    return item >= 0 && item <= 2 ? item : type;
}

ValidatorChoiceModulator::ValidatorChoiceModulator(SrcConfigurationP2D* configuration) : m_configuration(configuration)
{
}

ValidatorChoiceModulator::~ValidatorChoiceModulator() {}

wxObject* ValidatorChoiceModulator::Clone() const
{
    return new ValidatorChoiceModulator(*this);
}

bool ValidatorChoiceModulator::TransferToWindow()
{
    wxChoice* choice = ValidatorChoiceControl(*this);
    if (!choice || !m_configuration)
        return false;
    SelectChoiceItem(*choice, ModulatorItemForType(m_configuration->m_modulatorType));
    return true;
}

bool ValidatorChoiceModulator::TransferFromWindow()
{
    wxChoice* choice = ValidatorChoiceControl(*this);
    if (!choice || !m_configuration)
        return false;
    m_configuration->m_modulatorType = ModulatorTypeForItem(choice->GetSelection(), m_configuration->m_modulatorType);
    return true;
}
