#pragma once
#include <wx/string.h>

// The three conversions: the window's mode, which indexes the per-mode state, and the kind of
// a conversion's jobs. Any other int is no mode (fixed type: such a value is still a valid one
// of the enum).
enum SrcConversionMode : int
{
    SRC_MODE_P2P = 0,
    SRC_MODE_P2D = 1,
    SRC_MODE_D2P = 2,
};

// The mode's name as configurations, .src files, settings keys and log lines spell it: "P2P",
// "P2D", "D2P"; empty for a value that is no mode.
const char* SrcModeName(int mode);
// The mode that name spells exactly; false (mode unchanged) for any other text.
bool SrcModeFromName(const wxString& name, SrcConversionMode& mode);
