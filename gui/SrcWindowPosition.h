#pragma once
#include <wx/string.h>
#include <wx/window.h>

// A window's place on the screen under "winpos/" + name + "-x", "-y", "-dx", "-dy" in the
// settings store (client size for -dx and -dy). GUI thread only.

// Writes the window's position and client size, each value below 0 stored as 0.
void SaveWindowPosition(wxWindow* window, const wxString& name);

// Moves the window to its stored place when both "-x" and "-y" exist, kept on the screen (a value
// at or beyond the screen's width or height comes back 100 pixels inside it). withSize: fits the
// window, makes that its minimum size and gives it its stored client size, never below that.
void RestoreWindowPosition(wxWindow* window, const wxString& name, bool withSize);
