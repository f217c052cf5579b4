#pragma once
#include <cstdint>

#include <wx/string.h>

// What one tick of the main frame's progress timer is computed from: the conversion's counters
// as copied under its progress mutex, the job's elapsed wall-clock time and the super batch.
struct SrcProgressInput
{
    uint32_t framesPerBlock = 0;
    uint32_t blocksDone = 0;
    uint32_t blocksTotal = 0;
    uint32_t sampleRate = 0; // Hz
    uint32_t jobIndex = 0;   // from 0
    uint32_t jobCount = 0;
    int64_t elapsedMs = 0; // job time, pauses left out
    bool superBatch = false;
    size_t superBatchEntries = 0; // the running entry included
};

// The status-bar texts, the gauge value and the five labels of the progress display: a plain
// function of the input. Totals are taken in 64 bits and durations in double, so long files
// neither overflow nor lose the seconds; the fraction and the gauge stay in their ranges, and a
// rate or an elapsed time of 0 gives a speed and a remaining time of 0.
struct SrcProgressDisplay
{
    double fraction = 0.0;     // of the job done, 0..1
    double audioSeconds = 0.0; // length of the job's audio
    double doneSeconds = 0.0;  // audio processed
    double leftSeconds = 0.0;  // audio still to process
    double speed = 0.0;        // seconds of audio per second
    double remainingSeconds = 0.0;

    wxString jobText;     // status-bar field 0
    wxString percentText; // status-bar field 1
    int gauge = 0;        // 0..GAUGE_RANGE
    wxString elapsed, remaining, speedText, processed, unprocessed;

    enum
    {
        GAUGE_RANGE = 1000
    };

    static SrcProgressDisplay Of(const SrcProgressInput& input);
};
