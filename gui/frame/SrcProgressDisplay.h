#pragma once
#include <cstdint>

#include <wx/string.h>

#include "SrcProgressSnapshot.h"

// What one tick of the main frame's progress timer is computed from: the conversion's counters
// as taken under its lock, the job's elapsed wall-clock time and the super batch.
struct SrcProgressInput : SrcProgressSnapshot
{
    int64_t elapsedMs = 0; // job time, pauses left out
    bool superBatch = false;
    size_t superBatchEntries = 0; // the running entry included
};

// The status-bar texts, the gauge value and the five labels of the progress display: a plain
// function of the input, its figures those of SrcProgressFigures.
struct SrcProgressDisplay : SrcProgressFigures
{
    wxString jobText;     // status-bar field 0
    wxString percentText; // status-bar field 1
    wxString elapsed, remaining, speedText, processed, unprocessed;

    static SrcProgressDisplay Of(const SrcProgressInput& input);
};
