/*
 * Shows the channel mode as one of two items and stores the selected one back; either transfer
 * returns false, changing nothing, without a control or a configuration.
 */
#include "SrcChannelModeChoiceValidator.h"

#include "SrcValidatorControls.h"

int SrcChannelModeItemForMode(int mode)
{
    return mode == SRC_CHANNEL_MODE_CUSTOM ? 1 : 0;
}

int SrcChannelModeForItem(int item)
{
    return item == 1 ? SRC_CHANNEL_MODE_CUSTOM : SRC_CHANNEL_MODE_AUTO;
}

SrcChannelModeChoiceValidator::SrcChannelModeChoiceValidator(SrcConfigurationP2D* configuration)
    : m_configuration(configuration)
{
}

// The configuration is not deleted here, since clones point to the same one.
SrcChannelModeChoiceValidator::~SrcChannelModeChoiceValidator() {}

wxObject* SrcChannelModeChoiceValidator::Clone() const
{
    return new SrcChannelModeChoiceValidator(*this);
}

bool SrcChannelModeChoiceValidator::TransferToWindow()
{
    wxChoice* choice = SrcValidatorChoiceControl(*this);
    if (!choice || !m_configuration)
        return false;
    SrcSelectChoiceItem(*choice, SrcChannelModeItemForMode(m_configuration->m_channelMode));
    return true;
}

bool SrcChannelModeChoiceValidator::TransferFromWindow()
{
    wxChoice* choice = SrcValidatorChoiceControl(*this);
    if (!choice || !m_configuration)
        return false;
    // The old mode is not consulted, so an unlisted one is lost: mode 7 shows as item 0 and comes
    // back as 1.
    m_configuration->m_channelMode = SrcChannelModeForItem(choice->GetSelection());
    return true;
}
