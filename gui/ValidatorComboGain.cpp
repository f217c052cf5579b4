/*
 * Shows a linear gain factor as decibels in a text entry and turns typed decibels back into a
 * factor. Refused text is replaced by the stored gain's text, and the transfer fails.
 */
#include "ValidatorComboGain.h"

#include <cmath>

#include "SrcFormatText.h"
#include "SrcValidatorControls.h"

wxString FormatGainDb(double gain)
{
    // The negated comparison also catches NaN. Zero and negative gains have no decibel value.
    if (!(gain > 0.0) || !std::isfinite(gain))
        return wxString();
    return SrcFormatC("%f", 20.0 * std::log10(gain));
}

bool ParseGainDb(const wxString& text, double& gain)
{
    double dB = 0.0;
    if (!text.ToCDouble(&dB))
    {
        long whole = 0;
        if (!text.ToLong(&whole, 10))
            return false;
        dB = (double)whole;
    }
    if (!std::isfinite(dB))
        return false;
    // 20 dB gives a factor of 10, and -20 dB gives 0.1.
    const double factor = std::pow(10.0, dB / 20.0);
    // Beyond about +-6000 dB the factor overflows or underflows to 0.
    if (!std::isfinite(factor) || !(factor > 0.0))
        return false;
    // Written only after every check has passed, so the caller's gain survives a refused text.
    gain = factor;
    return true;
}

ValidatorComboGain::ValidatorComboGain(SrcConfiguration* configuration) : m_configuration(configuration) {}

ValidatorComboGain::~ValidatorComboGain() {}

wxObject* ValidatorComboGain::Clone() const
{
    return new ValidatorComboGain(*this);
}

bool ValidatorComboGain::TransferToWindow()
{
    wxTextEntry* text = ValidatorTextControl(*this);
    if (!text || !m_configuration)
        return false;
    text->ChangeValue(FormatGainDb(m_configuration->m_gain));
    return true;
}

bool ValidatorComboGain::TransferFromWindow()
{
    wxTextEntry* text = ValidatorTextControl(*this);
    if (!text || !m_configuration)
        return false;
    const wxString typed = text->GetValue();
    const wxString shown = FormatGainDb(m_configuration->m_gain);
    // The shown text is rounded to six decimals, so parsing it again could shift an untouched gain
    // slightly.
    if (typed == shown)
        return true;
    if (ParseGainDb(typed, m_configuration->m_gain))
        return true;
    text->ChangeValue(shown);
    return false;
}
