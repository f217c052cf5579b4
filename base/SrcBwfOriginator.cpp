#include "SrcBwfOriginator.h"

#include "SrcPreferences.h"

void SrcBwfOriginatorDefaults(wxString& facilityCode, wxString& recorderSerial)
{
    SrcThePreferences().Read("/Settings/BwfFacilityCode", &facilityCode);
    facilityCode = (facilityCode + "XXQLM").Left(5);
    recorderSerial = "KORVANExxxxx";
}
