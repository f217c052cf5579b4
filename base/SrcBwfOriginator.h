#pragma once
#include <wx/string.h>

// Defaults of the broadcast-wave originator reference of a conversion's targets. facilityCode
// becomes the first 5 printable ASCII characters of /Settings/BwfFacilityCode (the caller's value
// when the key is missing) followed by "XXQLM"; recorderSerial becomes "KORVANExxxxx". Reads
// ThePreferences(), so call it where the settings store may be used.
void SrcBwfOriginatorDefaults(wxString& facilityCode, wxString& recorderSerial);

// Whether text holds printable ASCII only (space to tilde), as the originator fields require.
bool SrcIsBwfFieldText(const wxString& text);
// text without the characters an originator field cannot hold.
wxString SrcBwfFieldText(const wxString& text);
