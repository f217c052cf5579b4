#include "SrcConversionP2P.h"

#include <atomic>
#include <new>

#include "SrcBlockSize.h"
#include "SrcConfigurationP2P.h"
#include "SrcJobFiles.h"

namespace
{
std::atomic<int> theSideJobs{0};
} // namespace

SrcConversionP2P::SrcConversionP2P(wxEvtHandler* handler, SrcConfigurationP2P* config)
    : SrcConversionBase(handler, config), m_p2p(config)
{
    m_bufferSize = SRC_DEFAULT_BLOCK_SIZE;
    m_jobs.emplace_back(new (std::nothrow) SrcP2PJob());
}

SrcConversionP2P::~SrcConversionP2P()
{
    // The job loop uses the members below; it must have ended before they go.
    StopConversion();
    // Every job's threads end at once, not one after another as the jobs go.
    for (const std::unique_ptr<SrcP2PJob>& job : m_jobs)
        if (job)
            job->LetWorkersGo();
}

int SrcConversionP2P::DefaultSideJobs()
{
    const int set = theSideJobs.load();
    if (set > 0)
        return set;
    // One job a processor: each runs on its own, and a few blocks each keep the memory small.
    const int cores = wxThread::GetCPUCount();
    return cores > 32 ? 32 : cores < 1 ? 1 : cores;
}

void SrcConversionP2P::SetDefaultSideJobs(int jobs)
{
    theSideJobs.store(jobs > 0 ? jobs : 0);
}

SrcP2PJob::Settings SrcConversionP2P::JobSettings()
{
    SrcP2PJob::Settings settings;
    settings.p2p = m_p2p;
    settings.converters = &m_converters;
    settings.bufferSize = m_bufferSize;
    settings.coefficientDir = m_coefficientDir;
    settings.bwfFacilityCode = m_bwfFacilityCode;
    settings.bwfRecorderSerial = m_bwfRecorderSerial;
    return settings;
}

bool SrcConversionP2P::BeginJob(int job)
{
    SrcJobFiles files;
    if (!m_jobs[0] || !BeginJobFiles(*m_p2p, job, "", ".", true, false, files))
        return false;
    SetProcessingMode(files.inRate == m_p2p->GetTargetRate() ? NO_CHANNEL_STEP : PER_CHANNEL_THREADS);
    return m_jobs[0]->Begin(JobSettings(), job, files);
}

bool SrcConversionP2P::ReadBlock(int job)
{
    if (m_jobs[0]->ReadBlock(job))
        return true;
    SetFailed(true);
    return false;
}

bool SrcConversionP2P::ProcessChannel(int, int channel)
{
    return m_jobs[0]->ProcessChannel(channel);
}

bool SrcConversionP2P::WriteBlock(int job)
{
    SrcP2PJob& current = *m_jobs[0];
    const bool more = current.WriteBlock(job);
    const SrcJobFigures& figures = current.Figures();
    SetProgress(figures.framesPerBlock, figures.blocksDone, figures.blocksTotal, figures.sampleRate,
                static_cast<uint32_t>(job));
    if (current.Failed())
        SetFailed(true);
    return more;
}

bool SrcConversionP2P::EndJob(int job)
{
    const bool ok = !IsFailed();
    if (m_jobs[0]->End(job, ok, ShouldStop()))
        PostJobDone(job);
    return true;
}

int SrcConversionP2P::SideBySideWidth()
{
    const int width = m_sideJobs > 0 ? m_sideJobs : DefaultSideJobs();
    if (width < 2 || !m_p2p || !SrcJobsStayApart(*m_p2p, GetJobCount()))
        return 1;
    while (static_cast<int>(m_jobs.size()) < width)
        m_jobs.emplace_back(new (std::nothrow) SrcP2PJob());
    for (const std::unique_ptr<SrcP2PJob>& job : m_jobs)
        if (!job)
            return 1;
    m_sideFiles.resize(m_jobs.size());
    return width;
}

bool SrcConversionP2P::PrepareSideJob(int job, int slot)
{
    SrcJobFiles& files = m_sideFiles[static_cast<size_t>(slot)];
    files = SrcJobFiles();
    return PrepareJobFiles(*m_p2p, job, "", ".", true, false, files) &&
           m_jobs[static_cast<size_t>(slot)]->Open(JobSettings(), job, files);
}

bool SrcConversionP2P::BeginSideJob(int job, int slot)
{
    return m_jobs[static_cast<size_t>(slot)]->OpenTargets(job, m_sideFiles[static_cast<size_t>(slot)]);
}

void SrcConversionP2P::RunSideJob(int job, int slot, SrcSideJob& side)
{
    SrcP2PJob& current = *m_jobs[static_cast<size_t>(slot)];
    const int channels = current.ConverterCount();
    bool ok = true;
    for (;;)
    {
        if (!current.ReadBlock(job))
        {
            ok = false;
            break;
        }
        for (int c = 0; c < channels && ok; ++c)
            ok = current.ProcessChannel(c);
        if (!ok)
            break;
        const bool more = current.WriteBlock(job);
        side.SetFigures(current.Figures());
        if (current.Failed() || !more || !side.Continue())
            break;
    }
    // The targets' flush to the disk overlaps the slot's next job.
    current.EndLater(job, ok, side.Stopping(), [&side](bool kept) { side.Finished(kept); });
}
