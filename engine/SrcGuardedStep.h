#pragma once
#include "SrcJobLimits.h"

// Nothing the job loops call is meant to throw; should it (out of memory, say), the job fails
// and the run still reaches its end instead of losing the thread that reports it.

// Logs that job (an index from 0) ended on an unexpected error, counted from 1 as every added
// job line is, also when logging it throws.
void SrcLogUnexpectedError(int job);

// A step that took the reserve fails when reserveFails, for a step that leaves nothing to undo
// (no target open yet); any other step goes on with what the reserve served, and only an
// exception fails it.
template <typename Step> bool SrcGuarded(int job, Step step, bool reserveFails = false)
{
    bool ok = false;
    try
    {
        ok = step();
        if (reserveFails && SrcTakeReserveUse())
        {
            // Memory ran out on the way: the step went on on the reserve, the job goes no further.
            SrcLogUnexpectedError(job);
            ok = false;
        }
    }
    catch (...)
    {
        SrcLogUnexpectedError(job);
    }
    // What the step let go of serves the next failure.
    SrcArmMemoryReserve();
    return ok;
}

// With fixed seeds, a job that failed on its way to drawing its seeds (seeds of them when it goes
// well, -1 when not known) leaves the place of the seeds of the jobs after it where a run in which
// it went well has them; begun is the place when it began.
void SrcSkipSeedsOfFailedJob(int seeds, unsigned begun);
