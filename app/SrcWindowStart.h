#pragma once
#include <wx/chartype.h>

// A start that asks for the main window: the GUI application object on the display. Without a
// display it says so in one line and fails, never asking the toolkit to show anything. Returns
// the exit status.
int SrcRunWindowStart(int& argc, wxChar** argv);
