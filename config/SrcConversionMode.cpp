/*
 * Translates between conversion modes and their names through one table, so that both directions
 * agree on the spelling.
 */
#include "SrcConversionMode.h"

namespace
{
// Indexed by the enum value, so the order must follow SrcConversionMode.
const char* const kNames[] = {"P2P", "P2D", "D2P"};
}

const char* SrcModeName(int mode)
{
    return mode >= SRC_MODE_P2P && mode <= SRC_MODE_D2P ? kNames[mode] : "";
}

bool SrcModeFromName(const wxString& name, SrcConversionMode& mode)
{
    for (int m = SRC_MODE_P2P; m <= SRC_MODE_D2P; ++m)
        if (name == kNames[m])
        {
            mode = static_cast<SrcConversionMode>(m);
            return true;
        }
    return false;
}
