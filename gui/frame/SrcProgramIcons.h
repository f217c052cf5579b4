#pragma once
#include <wx/iconbndl.h>

// The program's icon in every size it ships (the data folder's images/korvane-N.png), for the
// main, log and history windows. A size whose file is missing or unreadable is logged and left
// out; the window then shows the toolkit's own icon.
wxIconBundle SrcProgramIcons();
