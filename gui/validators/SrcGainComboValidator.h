#pragma once
#include <wx/validate.h>

#include "SrcConfiguration.h"

// The gain as the user sees it: dB in the text, a linear factor in the field.
// "%f" of 20 log10(gain) in the C locale (-0.200000 for 0.9772372209558107);
// empty for a gain that has no dB form (0, negative, not finite), which only a
// hand-edited configuration file can hold.
wxString SrcFormatGainDb(double gain);

// Reads the text as dB (the whole text a number, else a base-10 integer) and
// gives the factor 10^(dB/20). False, gain untouched, for text that is no
// number and for any value that is not finite or gives no finite positive
// factor (nan, inf, 1e999, 7000), so nothing of the sort reaches a configuration.
bool SrcParseGainDb(const wxString& text, double& gain);

// ID_COMBO_GAIN: the gain of every mode.
class SrcGainComboValidator : public wxValidator
{
public:
    explicit SrcGainComboValidator(SrcConfiguration* configuration);
    SrcGainComboValidator(const SrcGainComboValidator&) = default;
    ~SrcGainComboValidator() override;

    wxObject* Clone() const override;
    bool TransferToWindow() override;
    // Text the gain already shows keeps the stored factor as it is (no drift
    // through six decimals, and a gain without dB form survives). Refused
    // text is replaced by the stored gain and the answer is false.
    bool TransferFromWindow() override;

private:
    SrcConfiguration* m_configuration;
};
