/*
 * Shows a check box value through the base class, then applies the same value to two dependent
 * windows as their enabled state.
 */
#include "SrcValidatorCheckWWindow.h"

SrcValidatorCheckWWindow::SrcValidatorCheckWWindow(SrcConfiguration* configuration, Getter getter, Setter setter,
                                                   wxWindow* first, wxWindow* second)
    : ValidatorCheck<SrcConfiguration>(configuration, getter, setter), m_first(first), m_second(second)
{
}

SrcValidatorCheckWWindow::~SrcValidatorCheckWWindow() {}

wxObject* SrcValidatorCheckWWindow::Clone() const
{
    return new SrcValidatorCheckWWindow(*this);
}

bool SrcValidatorCheckWWindow::TransferToWindow()
{
    // A failed base transfer returns here and leaves both dependent windows as they were.
    if (!ValidatorCheck<SrcConfiguration>::TransferToWindow())
        return false;
    const bool on = (m_configuration->*m_getter)();
    if (m_first)
        m_first->Enable(on);
    if (m_second)
        m_second->Enable(on);
    return true;
}
