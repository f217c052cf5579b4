#pragma once
#include <memory>
#include <new>
#include <vector>

#include <wx/thread.h>

#include "SrcConversionBase.h"
#include "SrcJobFiles.h"
#include "SrcJobIo.h"
#include "SrcJobLimits.h"

// Jobs side by side on this machine: one a processor, each running on its own, at most 32.
inline int SrcProcessorSideJobs()
{
    const int cores = wxThread::GetCPUCount();
    return cores > 32 ? 32 : cores < 1 ? 1 : cores;
}

// A conversion whose job state lives in objects of type Job, one a slot: slot 0 serves the jobs
// one after another through the job loop's hooks; when the jobs of a batch may run side by
// side (SideBySideWidth), each slot holds one of them on a thread of its own.
//
// Job provides Open(settings, job, files) for what no other job sees, OpenTargets(job, files),
// ChannelCount(), ReadBlock(job), ProcessChannel(c), WriteBlock(job), Failed(), Figures(),
// End(job, ok, stopped), EndLater(job, ok, stopped, done) and LetWorkersGo(), and a Settings
// type of SrcJobSettings<Config>.
//
// A subclass must stop the job loop in its own destructor (StopConversion), since the loop
// calls its hooks.
template <class Job, class Config> class SrcSlotConversion : public SrcConversionBase
{
public:
    // announceGroups and rejectNoChannels: how the job's files are collected (SrcCollectJobFiles).
    SrcSlotConversion(wxEvtHandler* handler, Config* config, bool announceGroups, bool rejectNoChannels)
        : SrcConversionBase(handler, config), m_config(config), m_announceGroups(announceGroups),
          m_rejectNoChannels(rejectNoChannels)
    {
        m_jobs.emplace_back(new (std::nothrow) Job());
    }
    ~SrcSlotConversion() override
    {
        StopConversion();
        // Every job's threads end at once, not one after another as the jobs go.
        for (const std::unique_ptr<Job>& job : m_jobs)
            if (job)
                job->LetWorkersGo();
    }

protected:
    // The jobs at once on this machine, unless SetSideJobs says otherwise.
    virtual int DefaultWidth() const = 0;
    // The SrcJobKind of the jobs, for the memory they hold.
    virtual int JobKind() const = 0;
    // After the files of a job one after another are collected: its processing mode.
    virtual void ChooseProcessingMode(const SrcJobFiles&) {}

    bool BeginJob(int job) override
    {
        SrcJobFiles files;
        if (!m_jobs[0] || !BeginJobFiles(*m_config, job, "", ".", m_announceGroups, m_rejectNoChannels, files))
            return false;
        ChooseProcessingMode(files);
        return m_jobs[0]->Open(JobSettings(), job, files) && m_jobs[0]->OpenTargets(job, files);
    }

    bool ReadBlock(int job) override
    {
        if (m_jobs[0]->ReadBlock(job))
            return true;
        SetFailed(true);
        return false;
    }

    bool ProcessChannel(int, int channel) override { return m_jobs[0]->ProcessChannel(channel); }

    bool WriteBlock(int job) override { return this->WriteJobBlock(*m_jobs[0], job); }

    bool EndJob(int job) override
    {
        const bool ok = !IsFailed();
        if (m_jobs[0]->End(job, ok, ShouldStop()))
            PostJobDone(job);
        return true;
    }

    int SideBySideWidth() override
    {
        int width = m_sideJobs > 0 ? m_sideJobs : DefaultWidth();
        // A slot without a job would only hold memory.
        if (width > GetJobCount())
            width = GetJobCount();
        if (width > 1 && m_config)
            width = SrcSideJobsWithinMemory(JobKind(), SrcMostPlannedChannels(*m_config), m_bufferSize, width,
                                            SrcCurrentMemoryRoom());
        if (width < 2 || !m_config || !SrcJobsStayApart(*m_config, GetJobCount()))
            return 1;
        while (static_cast<int>(m_jobs.size()) < width)
            m_jobs.emplace_back(new (std::nothrow) Job());
        for (const std::unique_ptr<Job>& job : m_jobs)
            if (!job)
                return 1;
        m_sideFiles.resize(m_jobs.size());
        return width;
    }

    bool PrepareSideJob(int job, int slot) override
    {
        SrcJobFiles& files = m_sideFiles[static_cast<size_t>(slot)];
        files = SrcJobFiles();
        return PrepareJobFiles(*m_config, job, "", ".", m_announceGroups, m_rejectNoChannels, files) &&
               m_jobs[static_cast<size_t>(slot)]->Open(JobSettings(), job, files);
    }

    bool BeginSideJob(int job, int slot) override
    {
        return m_jobs[static_cast<size_t>(slot)]->OpenTargets(job, m_sideFiles[static_cast<size_t>(slot)]);
    }

    void RunSideJob(int job, int slot, SrcSideJob& side) override
    {
        SrcRunSideJobBlocks(*m_jobs[static_cast<size_t>(slot)], job, side);
    }

    const Config* m_config;

private:
    typename Job::Settings JobSettings()
    {
        typename Job::Settings settings;
        settings.config = m_config;
        settings.converters = &m_converters;
        settings.bufferSize = m_bufferSize;
        settings.coefficientDir = m_coefficientDir;
        settings.bwfFacilityCode = m_bwfFacilityCode;
        settings.bwfRecorderSerial = m_bwfRecorderSerial;
        return settings;
    }

    const bool m_announceGroups;
    const bool m_rejectNoChannels;
    // One per job that may run at once; the first serves the jobs one after another.
    std::vector<std::unique_ptr<Job>> m_jobs;
    std::vector<SrcJobFiles> m_sideFiles; // by slot, from PrepareSideJob to BeginSideJob
};
