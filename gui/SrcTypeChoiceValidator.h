#pragma once
#include <wx/validate.h>

#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2P.h"
#include "SrcTargetFormatChoices.h"
#include "SrcValidatorControls.h"

// ID_CHOICE_TYPE of the P2P and D2P editors: the container bits of the target
// format word (T is SrcConfigurationP2P or SrcConfigurationD2P).
template <typename T> class SrcTypeChoiceValidator : public wxValidator
{
public:
    explicit SrcTypeChoiceValidator(T* configuration) : m_configuration(configuration) {}
    SrcTypeChoiceValidator(const SrcTypeChoiceValidator&) = default;
    ~SrcTypeChoiceValidator() override {}

    wxObject* Clone() const override { return new SrcTypeChoiceValidator(*this); }
    bool TransferToWindow() override
    {
        wxChoice* choice = SrcValidatorChoiceControl(*this);
        if (!choice || !m_configuration)
            return false;
        SrcSelectChoiceItem(*choice, SrcContainerItemForFormat(m_configuration->m_targetFormat.format));
        return true;
    }
    // The encoding bits stay: the check fits them to the new container.
    bool TransferFromWindow() override
    {
        wxChoice* choice = SrcValidatorChoiceControl(*this);
        if (!choice || !m_configuration)
            return false;
        int& word = m_configuration->m_targetFormat.format;
        word = SrcFormatWordForContainerItem(word, choice->GetSelection());
        return true;
    }

private:
    T* m_configuration;
};

// The instances the editors use, compiled once in the library.
extern template class SrcTypeChoiceValidator<SrcConfigurationP2P>;
extern template class SrcTypeChoiceValidator<SrcConfigurationD2P>;
