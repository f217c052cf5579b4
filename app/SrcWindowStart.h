#pragma once
#include <wx/chartype.h>

// A start that asks for the main window. The main window is not part of this build yet, so the
// start says so and fails; it needs no display for that. Returns the exit status.
int SrcRunWindowStart(int& argc, wxChar** argv);

// Logs why no window opens and returns the exit status of that failed start.
int SrcRefuseWindowStart();
