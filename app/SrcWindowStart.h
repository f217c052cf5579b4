#pragma once
#include <wx/chartype.h>
#include <wx/string.h>

// A start that asks for the main window: the GUI application object on the display. Without a
// display it says so in one line and fails, never asking the toolkit to show anything. Returns
// the exit status.
int SrcRunWindowStart(int& argc, wxChar** argv);

// The line a window start without a display writes, naming the display it could not open
// (display is $DISPLAY, empty when unset).
wxString SrcNoDisplayText(const wxString& display);
