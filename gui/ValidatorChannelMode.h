#pragma once
#include <wx/validate.h>

#include "SrcConfigurationP2D.h"

// Item 1 is Custom (2); item 0 is Automatic (1) and shows every other mode,
// and item 0 or no selection store Automatic.
int ChannelModeItemForMode(int mode);
int ChannelModeForItem(int item);

// ID_CHOICE_CHANNEL_MODE of the P2D editor.
class ValidatorChannelMode : public wxValidator
{
public:
    explicit ValidatorChannelMode(SrcConfigurationP2D* configuration);
    ValidatorChannelMode(const ValidatorChannelMode&) = default;
    ~ValidatorChannelMode() override;

    wxObject* Clone() const override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    SrcConfigurationP2D* m_configuration;
};
