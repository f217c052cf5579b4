#pragma once
#include <wx/string.h>

// The folder of what ships beside the program (resources, images, manual, coefficient files).
// Looked for beside the binary that holds this code (the program's library, or the executable
// it is linked into): "../share/korvane" (an installation, and the build tree, which is laid out
// the same way), or "data" in its own folder. The first that exists wins; when none does, the
// first candidate is returned. No trailing separator.
wxString SrcDataDir();

// Replaces the search (tests, unusual installs); an empty text restores it.
void SrcSetDataDir(const wxString& dir);
