#pragma once
#include <wx/validate.h>

#include "SrcConfigurationP2D.h"
#include "SrcValidatorControls.h"

// Binds a check box to a bool of the edited configuration through its getter
// and setter (T is SrcConfiguration or SrcConfigurationP2D). The configuration
// is the editor's copy; it is not owned and outlives the dialog's controls.
template <typename T> class SrcCheckBoxValidator : public wxValidator
{
public:
    typedef bool (T::*Getter)() const;
    typedef void (T::*Setter)(bool);

    SrcCheckBoxValidator(T* configuration, Getter getter, Setter setter)
        : m_configuration(configuration), m_getter(getter), m_setter(setter)
    {
    }
    SrcCheckBoxValidator(const SrcCheckBoxValidator&) = default;
    ~SrcCheckBoxValidator() override {}

    wxObject* Clone() const override { return new SrcCheckBoxValidator(*this); }
    bool TransferToWindow() override
    {
        wxCheckBox* box = SrcValidatorCheckBoxControl(*this);
        if (!box || !m_configuration || !m_getter)
            return false;
        box->SetValue((m_configuration->*m_getter)());
        return true;
    }
    bool TransferFromWindow() override
    {
        wxCheckBox* box = SrcValidatorCheckBoxControl(*this);
        if (!box || !m_configuration || !m_setter)
            return false;
        (m_configuration->*m_setter)(box->GetValue());
        return true;
    }

protected:
    T* m_configuration;
    Getter m_getter;
    Setter m_setter;
};

// The instances the editors use, compiled once in the library.
extern template class SrcCheckBoxValidator<SrcConfiguration>;
extern template class SrcCheckBoxValidator<SrcConfigurationP2D>;
