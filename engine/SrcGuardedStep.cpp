/*
 * Reports a job that broke off unexpectedly and moves the fixed seeds past it.
 */
#include "SrcGuardedStep.h"

#include <wx/string.h>

#include "QDspRandomSeed.h"
#include "SrcLogMessage.h"

void SrcLogUnexpectedError(int job)
{
    try
    {
        SrcLogMessage(wxString::Format("Job %i ended on an unexpected error.", job + 1), SRC_LOG_ERROR);
    }
    catch (...)
    {
        SrcLogErrorNow("A job ended on an unexpected error.");
    }
}

void SrcSkipSeedsOfFailedJob(int seeds, unsigned begun)
{
    // With 4 seeds begun at 10 the position becomes 14.
    if (QDspHasFixedSeeds() && seeds >= 0)
        QDspSetSeedPosition(begun + static_cast<unsigned>(seeds));
}
