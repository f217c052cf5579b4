#pragma once
#include <wx/validate.h>

#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2P.h"
#include "SrcTargetFormatChoices.h"
#include "SrcValidatorControls.h"

// ID_CHOICE_DITHER of the P2P and D2P editors: the quantizer code. Disabled,
// with no selection, for targets that are not requantised; the code then
// stays what it was.
template <typename T> class SrcQuantizerChoiceValidator : public wxValidator
{
public:
    explicit SrcQuantizerChoiceValidator(T* configuration) : m_configuration(configuration) {}
    SrcQuantizerChoiceValidator(const SrcQuantizerChoiceValidator&) = default;
    ~SrcQuantizerChoiceValidator() override {}

    wxObject* Clone() const override { return new SrcQuantizerChoiceValidator(*this); }
    bool TransferToWindow() override
    {
        wxChoice* choice = SrcValidatorChoiceControl(*this);
        if (!choice || !m_configuration)
            return false;
        const bool applies = SrcDitherAppliesToFormat(m_configuration->m_targetFormat.format);
        SrcSelectChoiceItem(*choice, applies ? SrcDitherItemForQuantizer(m_configuration->m_quantizer) : wxNOT_FOUND);
        choice->Enable(applies);
        return true;
    }
    bool TransferFromWindow() override
    {
        wxChoice* choice = SrcValidatorChoiceControl(*this);
        if (!choice || !m_configuration)
            return false;
        m_configuration->m_quantizer = SrcQuantizerForDitherItem(choice->GetSelection(), m_configuration->m_quantizer);
        return true;
    }

private:
    T* m_configuration;
};

// The instances the editors use, compiled once in the library.
extern template class SrcQuantizerChoiceValidator<SrcConfigurationP2P>;
extern template class SrcQuantizerChoiceValidator<SrcConfigurationD2P>;
