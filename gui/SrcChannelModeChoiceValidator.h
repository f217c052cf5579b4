#pragma once
#include <wx/validate.h>

#include "SrcConfigurationP2D.h"

// Item 1 is Custom (2); item 0 is Automatic (1) and shows every other mode,
// and item 0 or no selection store Automatic.
int SrcChannelModeItemForMode(int mode);
int SrcChannelModeForItem(int item);

// ID_CHOICE_CHANNEL_MODE of the P2D editor.
class SrcChannelModeChoiceValidator : public wxValidator
{
public:
    explicit SrcChannelModeChoiceValidator(SrcConfigurationP2D* configuration);
    SrcChannelModeChoiceValidator(const SrcChannelModeChoiceValidator&) = default;
    ~SrcChannelModeChoiceValidator() override;

    wxObject* Clone() const override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    SrcConfigurationP2D* m_configuration;
};
