#pragma once
#include <cstdint>

// A conversion's progress counters of one moment, copied together under the conversion's lock.
struct SrcProgressSnapshot
{
    uint32_t framesPerBlock = 0; // frames of the input block
    uint32_t blocksDone = 0;     // input blocks read so far in the job
    uint32_t blocksTotal = 0;    // input blocks of the job
    uint32_t sampleRate = 0;     // input rate in Hz
    uint32_t jobIndex = 0;       // from 0
    uint32_t jobCount = 0;
};

// How far a job is and how fast it goes, from a snapshot and the job's elapsed time; the window's
// display and the command line's progress lines both use it. Totals are taken in 64 bits and
// durations in double, so long files neither overflow nor lose the seconds; the fraction and the
// gauge stay in their ranges, and a rate or an elapsed time of 0 gives a speed and a remaining
// time of 0.
struct SrcProgressFigures
{
    enum
    {
        GAUGE_RANGE = 1000
    };

    double fraction = 0.0;     // of the job done, 0..1
    double audioSeconds = 0.0; // length of the job's audio
    double doneSeconds = 0.0;  // audio processed
    double leftSeconds = 0.0;  // audio still to process
    double speed = 0.0;        // seconds of audio per second
    double remainingSeconds = 0.0;
    int gauge = 0; // 0..GAUGE_RANGE

    static SrcProgressFigures Of(const SrcProgressSnapshot& progress, double elapsedSeconds);
};
