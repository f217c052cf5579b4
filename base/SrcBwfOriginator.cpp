#include "SrcBwfOriginator.h"

#include "SrcPreferences.h"

void BwfOriginatorDefaults(wxString& facilityCode, wxString& recorderSerial)
{
    ThePreferences().Read("/Settings/BwfFacilityCode", &facilityCode);
    facilityCode = (facilityCode + "XXQLM").Left(5);
    recorderSerial = "KORVANExxxxx";
}
