#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

// The resource files that a resource location (/Settings/XrcDir) names: one file, or a file mask
// such as "/usr/share/korvane/xrc/*.xrc". The location must be an absolute path: an empty or
// relative one names nothing, so the working folder is never searched. Fills files in sorted
// order and returns whether there is at least one.
bool SrcListResourceFiles(const wxString& location, wxArrayString& files);

// Registers the toolkit's resource handlers and loads every file the location names. True when
// there is at least one and all of them load; each that does not is logged. GUI thread, once.
bool SrcLoadResourceFiles(const wxString& location);
