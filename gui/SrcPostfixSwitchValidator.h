#pragma once
#include "SrcCheckBoxValidator.h"
#include "SrcConfiguration.h"

// The postfix switch: a check box whose value also enables two other controls
// of the dialog (the postfix text and the Generate button), so they are
// disabled exactly while the switch is off, whatever the layout said.
class SrcPostfixSwitchValidator : public SrcCheckBoxValidator<SrcConfiguration>
{
public:
    // The dependent windows are not owned; either may be null.
    SrcPostfixSwitchValidator(SrcConfiguration* configuration, Getter getter, Setter setter, wxWindow* first,
                              wxWindow* second);
    SrcPostfixSwitchValidator(const SrcPostfixSwitchValidator&) = default;
    ~SrcPostfixSwitchValidator() override;

    wxObject* Clone() const override;
    bool TransferToWindow() override;

private:
    wxWindow* m_first;
    wxWindow* m_second;
};
