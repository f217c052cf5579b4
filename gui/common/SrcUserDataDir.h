#pragma once
#include <wx/string.h>

// The user's data folder: the settings folder ~/.Korvane (HOME as it is now), which also holds
// the log files of window runs. No trailing separator.
wxString SrcUserDataDir();
