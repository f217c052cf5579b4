#pragma once
#include "SrcJobLimits.h"

// Nothing the job loops call is meant to throw; should it (out of memory, say), the job fails
// and the run still reaches its end instead of losing the thread that reports it.

// Logs that job ended on an unexpected error, also when logging it throws.
void SrcLogUnexpectedError(int job);

// A step that took the reserve fails when reserveFails, for a step that leaves nothing to undo
// (no target open yet); any other step goes on with what the reserve served, and only an
// exception fails it.
template <typename Step> bool SrcGuarded(int job, Step step, bool reserveFails = false)
{
    try
    {
        const bool ok = step();
        if (!reserveFails || !SrcTakeReserveUse())
            return ok;
        // Memory ran out on the way: the step went on on the reserve, the job goes no further.
        SrcLogUnexpectedError(job);
        return false;
    }
    catch (...)
    {
        SrcLogUnexpectedError(job);
        return false;
    }
}
