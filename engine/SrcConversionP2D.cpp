#include "SrcConversionP2D.h"

#include <algorithm>
#include <new>

#include "SrcConfigurationP2D.h"
#include "SrcConversionP2P.h"
#include "SrcJobIo.h"
#include "SrcJobLimits.h"

SrcConversionP2D::SrcConversionP2D(wxEvtHandler* handler, SrcConfigurationP2D* config)
    : SrcConversionBase(handler, config), m_report(nullptr), m_history(nullptr), m_p2d(config)
{
    m_jobs.emplace_back(new (std::nothrow) SrcP2DJob());
}

SrcConversionP2D::~SrcConversionP2D()
{
    // The job loop uses the members below; it must have ended before they go.
    StopConversion();
    // Every job's workers end at once, not one after another as the jobs go.
    for (const std::unique_ptr<SrcP2DJob>& job : m_jobs)
        if (job)
            job->LetWorkersGo();
}

int SrcConversionP2D::Run()
{
    // The run keeps the answer it started with, whatever the creator does with its report later.
    m_history = m_p2d->m_history && m_report && m_report->RunStarted(m_p2d->m_historyAutoSave) ? m_report : nullptr;
    const int result = SrcConversionBase::Run();
    // No thread runs, so no end of the run would be reported.
    if (result != SrcThreadResult::OK && m_history)
        m_history->RunEnded();
    return result;
}

void SrcConversionP2D::NotifyDone()
{
    if (m_history)
        m_history->RunEnded();
    SrcConversionBase::NotifyDone();
}

SrcP2DJob::Settings SrcConversionP2D::JobSettings(bool history)
{
    SrcP2DJob::Settings settings;
    settings.p2d = m_p2d;
    settings.converters = &m_converters;
    settings.bufferSize = m_bufferSize;
    settings.coefficientDir = m_coefficientDir;
    settings.history = history ? m_history : nullptr;
    return settings;
}

bool SrcConversionP2D::BeginJob(int job)
{
    // In list order, as the other conversions read theirs: channel c of the job is channel c
    // of the target, whatever the batch mode.
    SrcJobFiles files;
    if (!m_jobs[0] || !BeginJobFiles(*m_p2d, job, " - aborting job.", " - aborting job.", false, true, files))
        return false;
    // A thread that modulates and one that converts, per channel.
    SetChannelCount(2 * files.channels);
    SetProcessingMode(PER_CHANNEL_THREADS);
    return m_jobs[0]->Open(JobSettings(true), job, files) && m_jobs[0]->OpenTargets(files);
}

bool SrcConversionP2D::ReadBlock(int job)
{
    if (m_jobs[0]->ReadBlock(job))
        return true;
    SetFailed(true);
    return false;
}

bool SrcConversionP2D::ProcessChannel(int, int thread)
{
    return m_jobs[0]->ProcessChannel(thread);
}

bool SrcConversionP2D::WriteBlock(int job)
{
    return WriteJobBlock(*m_jobs[0], job);
}

bool SrcConversionP2D::EndJob(int job)
{
    if (m_jobs[0]->End(job, !IsFailed(), ShouldStop()))
        PostJobDone(job);
    return true;
}

int SrcConversionP2D::SideBySideWidth()
{
    // The history follows one job at a time.
    if (!m_p2d || m_history)
        return 1;
    int width = m_sideJobs > 0 ? m_sideJobs : SrcConversionP2P::DefaultSideJobs();
    const int wanted = std::min(width, GetJobCount());
    if (wanted > 1)
    {
        // Memory may take the batch down towards one job after another.
        const int fit = SrcSideJobsWithinMemory(SRC_JOB_PCM_TO_DSD, SrcMostPlannedChannels(*m_p2d), m_bufferSize,
                                                wanted, SrcCurrentMemoryRoom());
        if (fit < wanted)
            width = fit;
    }
    if (width < 2 || !SrcJobsStayApart(*m_p2d, GetJobCount()))
        return 1;
    while (static_cast<int>(m_jobs.size()) < width)
        m_jobs.emplace_back(new (std::nothrow) SrcP2DJob());
    for (const std::unique_ptr<SrcP2DJob>& job : m_jobs)
        if (!job)
            return 1;
    m_sideFiles.resize(m_jobs.size());
    m_sideWidth = std::min(width, GetJobCount());
    return width;
}

int SrcConversionP2D::SeedsOfJob(int job)
{
    // Two for each channel's modulator, one for the targets' broadcast record.
    const std::vector<SrcPlannedJob>& jobs = m_p2d->GetOutputPlan().GetJobs();
    if (job < 0 || static_cast<size_t>(job) >= jobs.size())
        return -1;
    return 2 * jobs[static_cast<size_t>(job)].channels + 1;
}

bool SrcConversionP2D::PrepareSideJob(int job, int slot)
{
    SrcJobFiles& files = m_sideFiles[static_cast<size_t>(slot)];
    files = SrcJobFiles();
    return PrepareJobFiles(*m_p2d, job, " - aborting job.", " - aborting job.", false, true, files) &&
           m_jobs[static_cast<size_t>(slot)]->Open(JobSettings(false), job, files);
}

bool SrcConversionP2D::BeginSideJob(int, int slot)
{
    return m_jobs[static_cast<size_t>(slot)]->OpenTargets(m_sideFiles[static_cast<size_t>(slot)]);
}

void SrcConversionP2D::RunSideJob(int job, int slot, SrcSideJob& side)
{
    SrcP2DJob& current = *m_jobs[static_cast<size_t>(slot)];
    // Up to two threads a processor over the jobs at once: a job's channels then still share the
    // processors of the jobs that end first, which one thread a processor leaves idle.
    const int cores = std::max(1, wxThread::GetCPUCount());
    const int threads = (2 * cores + m_sideWidth - 1) / std::max(1, m_sideWidth);
    bool ok = true;
    for (;;)
    {
        if (!current.ReadBlock(job) || !current.ProcessBlock(threads))
        {
            ok = false;
            break;
        }
        const bool more = current.WriteBlock(job);
        side.SetFigures(current.Figures());
        if (current.Failed() || !more || !side.Continue())
            break;
    }
    side.Finished(current.End(job, ok, side.Stopping()));
}
