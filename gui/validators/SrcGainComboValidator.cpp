/*
 * Converts the gain between its stored linear factor and the dB text of the combo box.
 * TransferToWindow formats the factor; TransferFromWindow compares the text with that same
 * formatting and parses only text that differs, so both directions must keep using
 * SrcFormatGainDb.
 */
#include "SrcGainComboValidator.h"

#include <cmath>

#include "SrcFormatText.h"
#include "SrcValidatorControls.h"

wxString SrcFormatGainDb(double gain)
{
    // NaN fails gain > 0.0 as well, so the negated test catches it along with 0 and negative
    // gains.
    if (!(gain > 0.0) || !std::isfinite(gain))
        return wxString();
    return SrcFormatC("%f", 20.0 * std::log10(gain));
}

bool SrcParseGainDb(const wxString& text, double& gain)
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
    // 20 dB gives the factor 10, and -20 dB gives 0.1.
    const double factor = std::pow(10.0, dB / 20.0);
    // Beyond about +-6000 dB the factor overflows or underflows to 0.
    if (!std::isfinite(factor) || !(factor > 0.0))
        return false;
    gain = factor;
    return true;
}

SrcGainComboValidator::SrcGainComboValidator(SrcConfiguration* configuration) : m_configuration(configuration) {}

SrcGainComboValidator::~SrcGainComboValidator() {}

wxObject* SrcGainComboValidator::Clone() const
{
    return new SrcGainComboValidator(*this);
}

bool SrcGainComboValidator::TransferToWindow()
{
    wxTextEntry* text = SrcValidatorTextControl(*this);
    if (!text || !m_configuration)
        return false;
    text->ChangeValue(SrcFormatGainDb(m_configuration->GetGain()));
    return true;
}

bool SrcGainComboValidator::TransferFromWindow()
{
    wxTextEntry* text = SrcValidatorTextControl(*this);
    if (!text || !m_configuration)
        return false;
    const wxString typed = text->GetValue();
    const wxString shown = SrcFormatGainDb(m_configuration->GetGain());
    // A gain of 0.5 shows as -6.020600, which would parse back to about 0.499999995; returning
    // here avoids that rounding.
    if (typed == shown)
        return true;
    double gain = 0.0;
    if (SrcParseGainDb(typed, gain))
    {
        m_configuration->SetGain(gain);
        return true;
    }
    text->ChangeValue(shown);
    return false;
}
