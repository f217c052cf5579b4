#pragma once
#include "SrcConfiguration.h"
#include "ValidatorCheck.h"

// The postfix switch: a check box whose value also enables two other controls
// of the dialog (the postfix text and the Generate button), so they are
// disabled exactly while the switch is off, whatever the layout said.
class SrcValidatorCheckWWindow : public ValidatorCheck<SrcConfiguration>
{
public:
    // The dependent windows are not owned; either may be null.
    SrcValidatorCheckWWindow(SrcConfiguration* configuration, Getter getter, Setter setter, wxWindow* first,
                             wxWindow* second);
    SrcValidatorCheckWWindow(const SrcValidatorCheckWWindow&) = default;
    ~SrcValidatorCheckWWindow() override;

    wxObject* Clone() const override;
    bool TransferToWindow() override;

private:
    wxWindow* m_first;
    wxWindow* m_second;
};
