/*
 * Maps the channel mode to a two-item choice and back. The mapping loses information: a mode that
 * is neither custom nor automatic shows as item 0, and the next transfer from the window stores
 * automatic in its place.
 */
#include "ValidatorChannelMode.h"

#include "SrcValidatorControls.h"

int ChannelModeItemForMode(int mode)
{
    return mode == ChannelModeCustom ? 1 : 0;
}

int ChannelModeForItem(int item)
{
    return item == 1 ? ChannelModeCustom : ChannelModeAuto;
}

ValidatorChannelMode::ValidatorChannelMode(SrcConfigurationP2D* configuration) : m_configuration(configuration) {}

ValidatorChannelMode::~ValidatorChannelMode() {}

wxObject* ValidatorChannelMode::Clone() const
{
    return new ValidatorChannelMode(*this);
}

bool ValidatorChannelMode::TransferToWindow()
{
    // A missing control or configuration fails the transfer before anything is changed.
    wxChoice* choice = ValidatorChoiceControl(*this);
    if (!choice || !m_configuration)
        return false;
    SelectChoiceItem(*choice, ChannelModeItemForMode(m_configuration->m_channelMode));
    return true;
}

bool ValidatorChannelMode::TransferFromWindow()
{
    wxChoice* choice = ValidatorChoiceControl(*this);
    if (!choice || !m_configuration)
        return false;
    m_configuration->m_channelMode = ChannelModeForItem(choice->GetSelection());
    return true;
}
