/*
 * Shows a check box value and enables or disables two dependent windows to match. Clones share the
 * same window pointers.
 */
#include "SrcPostfixSwitchValidator.h"

SrcPostfixSwitchValidator::SrcPostfixSwitchValidator(SrcConfiguration* configuration, Getter getter, Setter setter,
                                                     wxWindow* first, wxWindow* second)
    : SrcCheckBoxValidator<SrcConfiguration>(configuration, getter, setter), m_first(first), m_second(second)
{
}

SrcPostfixSwitchValidator::~SrcPostfixSwitchValidator() {}

wxObject* SrcPostfixSwitchValidator::Clone() const
{
    return new SrcPostfixSwitchValidator(*this);
}

bool SrcPostfixSwitchValidator::TransferToWindow()
{
    // The base transfer goes first; if it fails, neither dependent window is touched.
    if (!SrcCheckBoxValidator<SrcConfiguration>::TransferToWindow())
        return false;
    // Read from the configuration, not from the box.
    const bool on = (m_configuration->*m_getter)();
    if (m_first)
        m_first->Enable(on);
    if (m_second)
        m_second->Enable(on);
    return true;
}
