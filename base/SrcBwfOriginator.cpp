/*
 * Fills the originator defaults and filters text down to printable ASCII.
 */
#include "SrcBwfOriginator.h"

#include "SrcPreferences.h"

namespace
{
bool IsBwfChar(wxUniChar c)
{
    return c >= 0x20 && c <= 0x7E;
}
} // namespace

void SrcBwfOriginatorDefaults(wxString& facilityCode, wxString& recorderSerial)
{
    SrcThePreferences().Read("/Settings/BwfFacilityCode", &facilityCode);
    // The added characters fill up a short or empty code: "AB" gives "ABXXQLM", cut to "ABXXQ". A
    // code of five or more characters shows none of them.
    facilityCode = (SrcBwfFieldText(facilityCode) + "XXQLM").Left(5);
    recorderSerial = "KORVANExxxxx";
}

bool SrcIsBwfFieldText(const wxString& text)
{
    for (wxUniChar c : text)
        if (!IsBwfChar(c))
            return false;
    return true;
}

wxString SrcBwfFieldText(const wxString& text)
{
    wxString kept;
    for (wxUniChar c : text)
        if (IsBwfChar(c))
            kept += c;
    return kept;
}
