/*
 * Builds the version and banner texts from the build's numbers and this file's compile time.
 */
#include "SrcVersion.h"

#ifndef KORVANE_VERSION_MAJOR
#error "the build defines KORVANE_VERSION_MAJOR, _MINOR and _PATCH"
#endif

wxString SrcVersionText()
{
    // Numbers 1, 2 and 3 give "01.02-03".
    return wxString::Format("%02d.%02d-%02d", KORVANE_VERSION_MAJOR, KORVANE_VERSION_MINOR, KORVANE_VERSION_PATCH);
}

wxString SrcBuildStamp()
{
    return wxString(__DATE__) + ", " + __TIME__;
}

wxString SrcBanner()
{
    return "\n Korvane " + SrcVersionText() + " (" + SrcBuildStamp() + ")\n";
}
