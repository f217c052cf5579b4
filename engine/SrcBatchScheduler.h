#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>

#include "SrcConfigurationBase.h"
#include "SrcJobLimits.h"

// A job's progress after its last written block; written is false before its first.
struct SrcJobFigures
{
    uint32_t framesPerBlock = 0, blocksDone = 0, blocksTotal = 0, sampleRate = 0;
    bool written = false;
};

// What a job that runs beside others sees of the run: the stop, the pause, and its progress.
class SrcSideJob
{
public:
    virtual ~SrcSideJob() = default;
    // Between blocks: waits while the run is paused; false once the run is to stop.
    virtual bool Continue() = 0;
    virtual bool Stopping() = 0;
    virtual void SetFigures(const SrcJobFigures& figures) = 0;
    // The job's end, true when its targets are kept: once, from any thread.
    virtual void Finished(bool done) = 0;
};

// The steps of the jobs that a scheduler runs side by side (see SrcMultiProcessing).
class SrcBatchJobs
{
public:
    virtual ~SrcBatchJobs() = default;
    virtual bool PrepareSideJob(int job, int slot) = 0;
    virtual bool BeginSideJob(int job, int slot) = 0;
    virtual void RunSideJob(int job, int slot, SrcSideJob& side) = 0;
    virtual void ShowSideProgress(int job, const SrcJobFigures& figures) = 0;
    virtual void ReleaseJob(int job, bool done, const SrcJobFigures& figures,
                            std::chrono::steady_clock::duration elapsed) = 0;
    // How many seeds job draws as it begins when it goes well; -1 when not known.
    virtual int SeedsOfJob(int job) = 0;
    // The run's own stop, asked on the scheduler's thread between its turns (may wait out a pause).
    virtual bool RunShouldStop() = 0;
};

// Runs the jobs of a batch side by side: how many at once (Width), a thread a slot, each job
// begun in its turn, released in job order with the lines it logged held back until then, and
// the progress of the first job not yet released. Run belongs to one thread; Pause and Stop
// come from any.
class SrcBatchScheduler
{
public:
    // How many jobs of the kind (SrcConversionMode) of config run at once: asked, or when 0 as many as
    // suit the machine (DefaultWidth), no more than the jobs, as many as fit the memory; 1 (one
    // after another) when a job writes what another one reads or writes.
    template <class Config> static int Width(const Config& config, int kind, int asked, int jobs, int blockFrames);
    // Jobs of the kind, of at most channels channels, at once on this machine, memory aside.
    static int DefaultWidth(int kind, int channels);
    // For tests: DefaultWidth of PCM sources from now on; 0 restores the machine's own.
    static void SetDefaultWidth(int jobs);
    // Whether the jobs of config may run beside each other: never when a job writes what another
    // one reads or writes, which must have ended before that one begins.
    template <typename T> static bool JobsStayApart(const SrcConfigurationBase<T>& config, int jobs);

    // Runs jobs 0 to jobs - 1 of batch on width slots; false when it could not run them side by
    // side (no threads): nothing has run then.
    bool Run(SrcBatchJobs& batch, int jobs, int width);
    void SetPaused(bool paused);
    void Stop();

private:
    struct Record;
    class Context;
    void RunTask(SrcBatchJobs& batch, Record& record);
    void PassBeginTurn(bool& taken);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_paused = false;
    bool m_inTurn = true;    // jobs begin in job order
    int m_beginTurn = 0;     // the job whose turn to begin it is
    unsigned m_finished = 0; // jobs finished so far
};

template <class Config>
int SrcBatchScheduler::Width(const Config& config, int kind, int asked, int jobs, int blockFrames)
{
    const int channels = SrcMostPlannedChannels(config);
    int width = asked > 0 ? asked : DefaultWidth(kind, channels);
    // A slot without a job would only hold memory.
    if (width > jobs)
        width = jobs;
    if (width > 1)
        width = SrcSideJobsWithinMemory(kind, channels, blockFrames, width, SrcCurrentMemoryRoom());
    if (width < 2 || !JobsStayApart(config, jobs))
        return 1;
    return width;
}

template <typename T> bool SrcBatchScheduler::JobsStayApart(const SrcConfigurationBase<T>& config, int jobs)
{
    const SrcOutputPlan& plan = config.GetOutputPlan();
    std::unordered_set<std::string> targets;
    for (int job = 0; job < jobs; ++job)
    {
        const SrcPlannedJob* planned = plan.GetJob(static_cast<unsigned>(job));
        if (!planned)
            continue;
        for (int number : planned->outputs)
            if (!targets.insert(std::string(config.GetTargetPath(plan, number).utf8_str())).second)
                return false;
    }
    for (int job = 0; job < jobs; ++job)
    {
        const SrcPlannedJob* planned = plan.GetJob(static_cast<unsigned>(job));
        if (!planned || planned->inputs.empty())
            continue;
        for (const T* record : config.GetJobInputs(plan, static_cast<unsigned>(job)))
            if (targets.count(std::string(record->GetFullPath().utf8_str())))
                return false;
    }
    return true;
}
