/*
 * Takes the folder part of the default settings file's path, worked out on each call.
 */
#include "SrcUserDataDir.h"

#include <wx/filename.h>

#include "SrcPreferences.h"

wxString SrcUserDataDir()
{
    return wxFileName(SrcPreferences::DefaultUserFile()).GetPath();
}
