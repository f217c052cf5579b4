/*
 * Reduces the state to run phases, then derives the enabled commands, Convert label, selected mode
 * and title from those and the remaining fields.
 */
#include "SrcMainFrameDisplay.h"

SrcMainFrameDisplay SrcMainFrameDisplay::Of(const SrcMainFrameState& state)
{
    const bool running = state.conversion && !state.abortRequested;
    const bool paused = running && state.paused;
    const bool aborting = state.conversion && state.abortRequested;
    const bool idle = !state.conversion;
    const bool startable = state.valid || state.superBatch;

    SrcMainFrameDisplay d;
    d.editButton = idle;
    // Stays enabled while paused, unlike convertMenu, because this one button also pauses and
    // continues the run.
    d.convertButton = startable && !aborting;
    d.convertLabel = paused ? "Continue" : running ? "Pause" : "Convert";
    d.abortButton = running;
    d.editMenu = idle;
    d.openMenu = idle;
    d.recentMenu = idle;
    d.convertMenu = startable && !paused && !aborting;
    d.pauseMenu = running && !paused;
    d.abortMenu = running;
    d.superBatchCheck = idle;
    d.modeRadios = idle && !state.superBatch;
    d.modeMenus = d.modeRadios;

    // Indexed by mode, so the order must follow the SRC_MODE_ values; known guards the lookup.
    static const char* const prefixes[] = {"[p2p] ", "[p2d] ", "[d2p] "};
    const bool known = state.mode >= SRC_MODE_P2P && state.mode <= SRC_MODE_D2P;
    d.selectedMode = known ? state.mode : -1;
    const wxString name = state.superBatch ? wxString("Super Batch")
                                           : (known ? wxString(prefixes[state.mode]) : wxString()) + state.configName;
    // P2P with configName "a" gives "Korvane - [p2p] a"; a known mode's prefix alone already makes
    // name non-empty.
    d.title = name.empty() ? wxString("Korvane") : "Korvane - " + name;
    return d;
}
