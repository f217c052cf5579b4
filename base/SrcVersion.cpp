/*
 * Supplies the version and banner texts; the stamp tells when this source was compiled, not
 * linked.
 */
#include "SrcVersion.h"

#include "QDspVersion.h"

wxString SrcVersionText()
{
    return KORVANE_VERSION_TEXT;
}

wxString SrcBuildStamp()
{
    return wxString(__DATE__) + ", " + __TIME__;
}

wxString SrcBanner()
{
    return "\n Korvane " + SrcVersionText() + " (" + SrcBuildStamp() + ")\n";
}
