/*
 * Gives jobs their default side processing and ending, and drives a side job from its first block
 * to its end.
 */
#include "SrcJob.h"

bool SrcJob::ProcessSideBlock(int)
{
    const int channels = ChannelCount();
    for (int c = 0; c < channels; ++c)
        if (!ProcessChannel(c))
            return false;
    return true;
}

void SrcJob::EndLater(int job, bool ok, bool stopped, std::function<void(bool)> done)
{
    done(End(job, ok, stopped));
}

void SrcRunSideJobBlocks(SrcJob& current, int job, int jobsAtOnce, SrcSideJob& side)
{
    bool ok = true;
    for (;;)
    {
        if (!current.ReadBlock(job) || !current.ProcessSideBlock(jobsAtOnce))
        {
            ok = false;
            break;
        }
        const bool more = current.WriteBlock(job);
        side.SetFigures(current.Figures());
        // A failed write leaves ok true; the job's own failed state rejects its targets.
        if (current.Failed() || !more || !side.Continue())
            break;
    }
    // side is held by reference and must outlive the call of done.
    current.EndLater(job, ok, side.Stopping(), [&side](bool kept) { side.Finished(kept); });
}
