#include "SrcConversionD2P.h"

#include <new>

#include "SrcConfigurationD2P.h"
#include "SrcJobFiles.h"

SrcConversionD2P::SrcConversionD2P(wxEvtHandler* handler, SrcConfigurationD2P* config)
    : SrcConversionBase(handler, config), m_d2p(config)
{
    m_jobs.emplace_back(new (std::nothrow) SrcD2PJob());
}

SrcConversionD2P::~SrcConversionD2P()
{
    // The job loop uses the members below; it must have ended before they go.
    StopConversion();
    // Every job's threads end at once, not one after another as the jobs go.
    for (const std::unique_ptr<SrcD2PJob>& job : m_jobs)
        if (job)
            job->LetWorkersGo();
}

int SrcConversionD2P::DefaultSideJobs()
{
    const int cores = wxThread::GetCPUCount();
    return cores > 32 ? 32 : cores < 1 ? 1 : cores;
}

SrcD2PJob::Settings SrcConversionD2P::JobSettings()
{
    SrcD2PJob::Settings settings;
    settings.d2p = m_d2p;
    settings.converters = &m_converters;
    settings.bufferSize = m_bufferSize;
    settings.coefficientDir = m_coefficientDir;
    settings.bwfFacilityCode = m_bwfFacilityCode;
    settings.bwfRecorderSerial = m_bwfRecorderSerial;
    return settings;
}

bool SrcConversionD2P::BeginJob(int job)
{
    SrcJobFiles files;
    if (!m_jobs[0] || !BeginJobFiles(*m_d2p, job, "", ".", false, true, files))
        return false;
    SrcD2PJob& current = *m_jobs[0];
    return current.Open(JobSettings(), job, files) && current.OpenTargets(job, files);
}

bool SrcConversionD2P::ReadBlock(int job)
{
    if (m_jobs[0]->ReadBlock(job))
        return true;
    SetFailed(true);
    return false;
}

bool SrcConversionD2P::ProcessChannel(int, int channel)
{
    return m_jobs[0]->ProcessChannel(channel);
}

bool SrcConversionD2P::WriteBlock(int job)
{
    SrcD2PJob& current = *m_jobs[0];
    const bool more = current.WriteBlock(job);
    const SrcJobFigures& figures = current.Figures();
    SetProgress(figures.framesPerBlock, figures.blocksDone, figures.blocksTotal, figures.sampleRate,
                static_cast<uint32_t>(job));
    if (current.Failed())
        SetFailed(true);
    return more;
}

bool SrcConversionD2P::EndJob(int job)
{
    const bool ok = !IsFailed();
    if (m_jobs[0]->End(job, ok, ShouldStop()))
        PostJobDone(job);
    return true;
}

int SrcConversionD2P::SideBySideWidth()
{
    int width = m_sideJobs > 0 ? m_sideJobs : DefaultSideJobs();
    // A slot without a job would only hold memory.
    if (width > GetJobCount())
        width = GetJobCount();
    if (width < 2 || !m_d2p || !SrcJobsStayApart(*m_d2p, GetJobCount()))
        return 1;
    while (static_cast<int>(m_jobs.size()) < width)
        m_jobs.emplace_back(new (std::nothrow) SrcD2PJob());
    for (const std::unique_ptr<SrcD2PJob>& job : m_jobs)
        if (!job)
            return 1;
    m_sideFiles.resize(m_jobs.size());
    return width;
}

bool SrcConversionD2P::PrepareSideJob(int job, int slot)
{
    SrcJobFiles& files = m_sideFiles[static_cast<size_t>(slot)];
    files = SrcJobFiles();
    return PrepareJobFiles(*m_d2p, job, "", ".", false, true, files) &&
           m_jobs[static_cast<size_t>(slot)]->Open(JobSettings(), job, files);
}

bool SrcConversionD2P::BeginSideJob(int job, int slot)
{
    return m_jobs[static_cast<size_t>(slot)]->OpenTargets(job, m_sideFiles[static_cast<size_t>(slot)]);
}

void SrcConversionD2P::RunSideJob(int job, int slot, SrcSideJob& side)
{
    SrcD2PJob& current = *m_jobs[static_cast<size_t>(slot)];
    SrcRunSideJobBlocks(current, job, current.ChannelCount(), side);
}
