#pragma once
#include <functional>
#include <type_traits>
#include <utility>

#include "SrcBatchScheduler.h"
#include "SrcJobFiles.h"

// One job's state, from its opened inputs to its finished targets, as every conversion's jobs
// keep it: a conversion holds one per job that may run at once and uses it again for the next.
// Besides these, a job type has a Settings type, what every job of a run is made with, and
// Open(settings, job, files), which opens what no other job sees (SrcIsJob checks both).
//
// OpenTargets, ReadBlock, WriteBlock and End belong to one thread. Between a block's ReadBlock
// and WriteBlock its channels are processed by ProcessChannel, each on its own thread all at
// once or one after another, or by ProcessSideBlock while the job runs beside others.
class SrcJob
{
public:
    virtual ~SrcJob() = default;

    // The targets, and what goes over to them; draws the dither seeds. False (logged, the
    // targets made so far removed) when the job cannot begin.
    virtual bool OpenTargets(int job, const SrcJobFiles& files) = 0;
    // The channels that ProcessChannel takes one after another.
    virtual int ChannelCount() const = 0;
    // Fills the next input block; false (logged, the job failed) when reading fails.
    virtual bool ReadBlock(int job) = 0;
    virtual bool ProcessChannel(int channel) = 0;
    // The block's channels while jobsAtOnce jobs run side by side, one after another on the
    // calling thread unless the job has threads of its own for them.
    virtual bool ProcessSideBlock(int jobsAtOnce);
    // Writes the block; false after the last block, or when writing failed (Failed).
    virtual bool WriteBlock(int job) = 0;
    // Finishes the targets (SrcFinishTargets), kept only when ok, not stopped and not failed,
    // and lets the job's state go. True when the targets are kept.
    virtual bool End(int job, bool ok, bool stopped) = 0;
    // End, perhaps with the targets finished on a worker of their own while the caller goes
    // on; done(kept) comes from that worker. Here on the calling thread.
    virtual void EndLater(int job, bool ok, bool stopped, std::function<void(bool)> done);
    virtual bool Failed() const = 0;
    // The progress as of the last WriteBlock.
    virtual const SrcJobFigures& Figures() const = 0;
    // After the last job: the job's threads end (SrcBlockWorker::LetGo).
    virtual void LetWorkersGo() = 0;
};

// Whether Job is a job: an SrcJob with a Settings type and its Open.
template <class Job> struct SrcIsJob
{
private:
    template <class J>
    static auto Check(int) -> std::is_same<decltype(std::declval<J&>().Open(std::declval<const typename J::Settings&>(),
                                                                            0, std::declval<const SrcJobFiles&>())),
                                           bool>;
    template <class> static std::false_type Check(...);

public:
    static constexpr bool value = std::is_base_of<SrcJob, Job>::value && decltype(Check<Job>(0))::value;
};

// The blocks of a job that runs beside jobsAtOnce - 1 others, on its slot's thread, and its
// end, which reaches side.Finished.
void SrcRunSideJobBlocks(SrcJob& current, int job, int jobsAtOnce, SrcSideJob& side);
