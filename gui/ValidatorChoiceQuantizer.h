#pragma once
#include <wx/validate.h>

#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2P.h"
#include "SrcTargetFormatChoices.h"
#include "SrcValidatorControls.h"

// ID_CHOICE_DITHER of the P2P and D2P editors: the quantizer code. Disabled,
// with no selection, for targets that are not requantised; the code then
// stays what it was.
template <typename T> class ValidatorChoiceQuantizer : public wxValidator
{
public:
    explicit ValidatorChoiceQuantizer(T* configuration) : m_configuration(configuration) {}
    ValidatorChoiceQuantizer(const ValidatorChoiceQuantizer&) = default;
    ~ValidatorChoiceQuantizer() override {}

    wxObject* Clone() const override { return new ValidatorChoiceQuantizer(*this); }
    bool TransferToWindow() override
    {
        wxChoice* choice = ValidatorChoiceControl(*this);
        if (!choice || !m_configuration)
            return false;
        const bool applies = DitherAppliesToFormat(m_configuration->m_targetFormat.format);
        SelectChoiceItem(*choice, applies ? DitherItemForQuantizer(m_configuration->m_quantizer) : wxNOT_FOUND);
        choice->Enable(applies);
        return true;
    }
    bool TransferFromWindow() override
    {
        wxChoice* choice = ValidatorChoiceControl(*this);
        if (!choice || !m_configuration)
            return false;
        m_configuration->m_quantizer = QuantizerForDitherItem(choice->GetSelection(), m_configuration->m_quantizer);
        return true;
    }

private:
    T* m_configuration;
};

// The instances the editors use, compiled once in the library.
extern template class ValidatorChoiceQuantizer<SrcConfigurationP2P>;
extern template class ValidatorChoiceQuantizer<SrcConfigurationD2P>;
