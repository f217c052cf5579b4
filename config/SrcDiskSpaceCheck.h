#pragma once
#include <cstdint>

#include <wx/string.h>

// need bytes against the free space of destination's drive (a folder that does not exist yet
// is measured on its parent): 20 when the space cannot be asked, 21 (logged with the figures)
// when it is too small, else 0, with the figures logged when verbose.
int SrcCheckDiskSpace(const wxString& destination, uint64_t need, bool verbose);
