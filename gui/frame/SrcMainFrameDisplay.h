#pragma once
#include <wx/string.h>

#include "SrcWorkspace.h"

// What the main frame's state display is computed from.
struct SrcMainFrameState
{
    bool conversion = false;     // a conversion object exists (also while it is being aborted)
    bool abortRequested = false; // the user confirmed an abort of that conversion
    bool paused = false;         // the conversion's thread reports a pause
    bool superBatch = false;     // the super-batch check box is ticked
    bool valid = false;          // the selected mode's configuration passed its last check
    int mode = SRC_MODE_P2P;     // any other value selects nothing
    wxString configName;         // name of the mode's configuration file, no folder or extension
};

// Which of the main frame's commands are enabled, what the Convert button says, which mode is
// shown as selected and the window title: a plain function of the state, which the frame's
// update-UI pass applies.
//
// Everything that can change a configuration (edit, open, recent files, the super-batch box and
// the modes) stays disabled as long as a conversion object exists, also once an abort was
// confirmed: the stopping conversion still reads its configuration until it is deleted. Convert
// is disabled in that time too, since a click would address the stopping conversion.
struct SrcMainFrameDisplay
{
    bool editButton = false;
    bool convertButton = false;
    bool abortButton = false;
    bool editMenu = false;
    bool openMenu = false;
    bool recentMenu = false;
    bool convertMenu = false;
    bool pauseMenu = false;
    bool abortMenu = false;
    bool superBatchCheck = false;
    bool modeRadios = false;
    bool modeMenus = false;
    wxString convertLabel; // "Convert", "Pause" or "Continue"
    int selectedMode = -1; // the radio button and menu check mark shown; -1 none
    wxString title;

    static SrcMainFrameDisplay Of(const SrcMainFrameState& state);
};
