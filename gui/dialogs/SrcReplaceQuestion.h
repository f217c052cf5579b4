#pragma once
#include <wx/string.h>
#include <wx/window.h>

// Asks, in a Yes/No warning box over parent, whether the existing file at path may be replaced;
// true for Yes. GUI thread only.
bool SrcConfirmReplace(wxWindow* parent, const wxString& path);
