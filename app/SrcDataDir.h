#pragma once
#include <wx/string.h>

// The folder of what ships beside the program (resources, images, manual, coefficient files).
// Looked for beside the binary that holds this code (the program's library, or the executable
// it is linked into): "data" in its folder, "data" in the folder above (a build tree), or
// "../share/korvane" (an installed layout). The first that exists wins; when none does, the
// first candidate is returned. No trailing separator.
wxString SrcDataDir();

// Replaces the search (tests, unusual installs); an empty text restores it.
void SrcSetDataDir(const wxString& dir);
