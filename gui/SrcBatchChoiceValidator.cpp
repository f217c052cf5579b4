/*
 * Carries the batch mode between the configuration and a choice control, with the two free
 * functions mapping mode to item and back; either transfer returns false without a control or a
 * configuration.
 */
#include "SrcBatchChoiceValidator.h"

#include "SrcValidatorControls.h"

int SrcBatchItemForMode(int mode)
{
    return mode >= SRC_BATCH_NORMAL && mode <= SRC_BATCH_SPLIT ? mode : wxNOT_FOUND;
}

int SrcBatchModeForItem(int item, int mode)
{
    return item >= SRC_BATCH_NORMAL && item <= SRC_BATCH_SPLIT ? item : mode;
}

SrcBatchChoiceValidator::SrcBatchChoiceValidator(SrcConfiguration* configuration) : m_configuration(configuration) {}

SrcBatchChoiceValidator::~SrcBatchChoiceValidator() {}

wxObject* SrcBatchChoiceValidator::Clone() const
{
    // The copy holds the same configuration pointer, so a clone edits the same object.
    return new SrcBatchChoiceValidator(*this);
}

bool SrcBatchChoiceValidator::TransferToWindow()
{
    wxChoice* choice = SrcValidatorChoiceControl(*this);
    if (!choice || !m_configuration)
        return false;
    SrcSelectChoiceItem(*choice, SrcBatchItemForMode(m_configuration->m_batchMode));
    return true;
}

bool SrcBatchChoiceValidator::TransferFromWindow()
{
    wxChoice* choice = SrcValidatorChoiceControl(*this);
    if (!choice || !m_configuration)
        return false;
    // The current mode is the fallback: mode 7 selects nothing, the selection reads -1, and 7 is
    // stored again.
    m_configuration->m_batchMode = SrcBatchModeForItem(choice->GetSelection(), m_configuration->m_batchMode);
    return true;
}
