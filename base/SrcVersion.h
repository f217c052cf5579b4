#pragma once
#include <wx/string.h>

// The product's version text, "01.61-27" for version 1.61.27 (KORVANE_VERSION_TEXT of QDspVersion.h), as the
// banners and the about box show it.
wxString SrcVersionText();

// The build's date and time as the compiler wrote them: "Mmm dd yyyy, hh:mm:ss".
wxString SrcBuildStamp();

// The start banner: a line feed, " Korvane ", the version text, the build stamp in parentheses,
// a line feed.
wxString SrcBanner();
