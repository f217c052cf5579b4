#pragma once
#include <vector>

#include <wx/arrstr.h>
#include <wx/confbase.h>
#include <wx/filename.h>

// The input list's keys in a .src document: INPUT_COUNT, then INPUT_%i from the highest index
// down. False when a write fails.
bool SrcSaveInputKeys(wxConfigBase& config, const wxArrayString& paths);
// The listed paths, highest index first: 22 when INPUT_COUNT is missing or not a number, or an
// INPUT_ key lies beyond it (nothing is read then). A missing INPUT_%i ends the list and sets
// readFailed, so that a file before it that fails can still be reported first.
int SrcLoadInputKeys(wxConfigBase& config, std::vector<wxFileName>& paths, bool& readFailed);
