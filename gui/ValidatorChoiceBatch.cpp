/*
 * Maps batch modes to choice items one to one and back, with the stored mode as the fallback. A
 * mode of 7 selects nothing, and the transfer back then keeps 7.
 */
#include "ValidatorChoiceBatch.h"

#include "SrcValidatorControls.h"

int BatchItemForMode(int mode)
{
    // Works without a table because each mode's number is also its item's position; the modes must
    // stay consecutive.
    return mode >= BatchNormal && mode <= BatchSplit ? mode : wxNOT_FOUND;
}

int BatchModeForItem(int item, int mode)
{
    // No selection is -1, which lies below BatchNormal and so returns the old mode.
    return item >= BatchNormal && item <= BatchSplit ? item : mode;
}

ValidatorChoiceBatch::ValidatorChoiceBatch(SrcConfiguration* configuration) : m_configuration(configuration) {}

ValidatorChoiceBatch::~ValidatorChoiceBatch() {}

wxObject* ValidatorChoiceBatch::Clone() const
{
    return new ValidatorChoiceBatch(*this);
}

bool ValidatorChoiceBatch::TransferToWindow()
{
    wxChoice* choice = ValidatorChoiceControl(*this);
    if (!choice || !m_configuration)
        return false;
    SelectChoiceItem(*choice, BatchItemForMode(m_configuration->m_batchMode));
    return true;
}

bool ValidatorChoiceBatch::TransferFromWindow()
{
    wxChoice* choice = ValidatorChoiceControl(*this);
    if (!choice || !m_configuration)
        return false;
    m_configuration->m_batchMode = BatchModeForItem(choice->GetSelection(), m_configuration->m_batchMode);
    return true;
}
