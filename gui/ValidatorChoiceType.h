#pragma once
#include <wx/validate.h>

#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2P.h"
#include "SrcTargetFormatChoices.h"
#include "SrcValidatorControls.h"

// ID_CHOICE_TYPE of the P2P and D2P editors: the container bits of the target
// format word (T is SrcConfigurationP2P or SrcConfigurationD2P).
template <typename T> class ValidatorChoiceType : public wxValidator
{
public:
    explicit ValidatorChoiceType(T* configuration) : m_configuration(configuration) {}
    ValidatorChoiceType(const ValidatorChoiceType&) = default;
    ~ValidatorChoiceType() override {}

    wxObject* Clone() const override { return new ValidatorChoiceType(*this); }
    bool TransferToWindow() override
    {
        wxChoice* choice = ValidatorChoiceControl(*this);
        if (!choice || !m_configuration)
            return false;
        SelectChoiceItem(*choice, ContainerItemForFormat(m_configuration->m_targetFormat.format));
        return true;
    }
    // The encoding bits stay: the check fits them to the new container.
    bool TransferFromWindow() override
    {
        wxChoice* choice = ValidatorChoiceControl(*this);
        if (!choice || !m_configuration)
            return false;
        int& word = m_configuration->m_targetFormat.format;
        word = FormatWordForContainerItem(word, choice->GetSelection());
        return true;
    }

private:
    T* m_configuration;
};

// The instances the editors use, compiled once in the library.
extern template class ValidatorChoiceType<SrcConfigurationP2P>;
extern template class ValidatorChoiceType<SrcConfigurationD2P>;
