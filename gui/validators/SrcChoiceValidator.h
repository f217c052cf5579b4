#pragma once
#include <wx/validate.h>

#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcValidatorControls.h"

// How one choice shows and stores one setting of T (SrcConfiguration or a mode's configuration).
// Every choice of the editors is one of these tables around the one validator below, picked where
// the editor builds its controls.
template <typename T> struct SrcChoiceMapping
{
    // The item that shows the setting, -1 for none. It may first fit the choice to the setting
    // (its items, whether it is usable) or replace a setting that no item shows.
    int (*show)(T& configuration, wxChoice& choice);
    // Takes the selected item, or no selection, into the setting.
    void (*store)(T& configuration, const wxChoice& choice);
};

// A choice bound to one setting of the edited configuration through a mapping. The configuration
// is the editor's copy; it is not owned and outlives the dialog's controls.
template <typename T> class SrcChoiceValidator : public wxValidator
{
public:
    SrcChoiceValidator(T* configuration, const SrcChoiceMapping<T>& mapping)
        : m_configuration(configuration), m_mapping(mapping)
    {
    }
    SrcChoiceValidator(const SrcChoiceValidator&) = default;
    ~SrcChoiceValidator() override {}

    wxObject* Clone() const override { return new SrcChoiceValidator(*this); }
    bool TransferToWindow() override
    {
        wxChoice* choice = SrcValidatorChoiceControl(*this);
        if (!choice || !m_configuration || !m_mapping.show)
            return false;
        SrcSelectChoiceItem(*choice, m_mapping.show(*m_configuration, *choice));
        return true;
    }
    bool TransferFromWindow() override
    {
        wxChoice* choice = SrcValidatorChoiceControl(*this);
        if (!choice || !m_configuration || !m_mapping.store)
            return false;
        m_mapping.store(*m_configuration, *choice);
        return true;
    }

private:
    T* m_configuration;
    SrcChoiceMapping<T> m_mapping;
};

// The instances the editors use, compiled once in the library.
extern template class SrcChoiceValidator<SrcConfiguration>;
extern template class SrcChoiceValidator<SrcConfigurationP2P>;
extern template class SrcChoiceValidator<SrcConfigurationP2D>;
extern template class SrcChoiceValidator<SrcConfigurationD2P>;
