#pragma once
#include <utility>
#include <vector>

#include <wx/validate.h>

#include "SrcConfigurationP2D.h"
#include "SrcValidatorControls.h"

// Binds a check box to a bool of the edited configuration through its getter
// and setter (T is SrcConfiguration or SrcConfigurationP2D). The configuration
// is the editor's copy; it is not owned and outlives the dialog's controls.
// With usable, the box is enabled only while that getter holds (the history
// autosave switch while the history is recorded); a disabled box keeps its
// value, and every transfer from the window still stores it. The followers
// (not owned; null entries are skipped) are enabled exactly while the box is
// on, whatever the layout said (the postfix text and the Generate button).
template <typename T> class SrcCheckBoxValidator : public wxValidator
{
public:
    typedef bool (T::*Getter)() const;
    typedef void (T::*Setter)(bool);

    SrcCheckBoxValidator(T* configuration, Getter getter, Setter setter, Getter usable = nullptr,
                         std::vector<wxWindow*> followers = {})
        : m_configuration(configuration), m_getter(getter), m_setter(setter), m_usable(usable),
          m_followers(std::move(followers))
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
        if (m_usable)
            box->Enable((m_configuration->*m_usable)());
        const bool on = (m_configuration->*m_getter)();
        box->SetValue(on);
        for (wxWindow* follower : m_followers)
            if (follower)
                follower->Enable(on);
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

private:
    T* m_configuration;
    Getter m_getter;
    Setter m_setter;
    Getter m_usable;
    std::vector<wxWindow*> m_followers;
};

// The instances the editors use, compiled once in the library.
extern template class SrcCheckBoxValidator<SrcConfiguration>;
extern template class SrcCheckBoxValidator<SrcConfigurationP2D>;
