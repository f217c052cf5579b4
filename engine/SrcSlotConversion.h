#pragma once
#include <memory>
#include <new>
#include <vector>

#include "SrcConversionBase.h"
#include "SrcJob.h"
#include "SrcJobFiles.h"
#include "SrcJobIo.h"
#include "SrcJobLimits.h"

// A conversion whose job state lives in objects of type Job (an SrcJob, SrcIsJob), one a slot:
// slot 0 serves the jobs one after another through the job loop's hooks; when the jobs of a
// batch may run side by side (SideBySideWidth), each slot holds one of them on a thread of its
// own.
//
// A subclass must stop the job loop in its own destructor (StopConversion), since the loop
// calls its hooks.
template <class Job, class Config> class SrcSlotConversion : public SrcConversionBase
{
    static_assert(SrcIsJob<Job>::value, "a job type implements SrcJob and has Settings and Open");

public:
    // kind: the SrcConversionMode of the jobs, which picks their SrcJobMode.
    SrcSlotConversion(wxEvtHandler* handler, Config* config, int kind)
        : SrcConversionBase(handler, config), m_config(config), m_mode(SrcJobMode::Of(kind))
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
    // After the files of a job one after another are collected: its processing mode.
    virtual void ChooseProcessingMode(const SrcJobFiles&) {}
    // The history hook: true while a job's history is followed, one job at a time; settings gets
    // what a job records into, sideJob for a job beside others.
    virtual bool FollowsOneJob() const { return false; }
    virtual void CompleteSettings(typename Job::Settings&, bool /*sideJob*/) {}

    bool BeginJob(int job) override
    {
        SrcJobFiles files;
        if (!m_jobs[0] || !BeginJobFiles(*m_config, job, m_mode, files))
            return false;
        ChooseProcessingMode(files);
        return m_jobs[0]->Open(JobSettings(false), job, files) && m_jobs[0]->OpenTargets(job, files);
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
        if (!m_config || FollowsOneJob())
            return 1;
        const int width = SrcBatchScheduler::Width(*m_config, m_mode.kind, m_sideJobs, GetJobCount(), m_bufferSize);
        if (width < 2)
            return 1;
        while (static_cast<int>(m_jobs.size()) < width)
            m_jobs.emplace_back(new (std::nothrow) Job());
        for (const std::unique_ptr<Job>& job : m_jobs)
            if (!job)
                return 1;
        m_sideFiles.resize(m_jobs.size());
        m_sideWidth = width;
        return width;
    }

    bool PrepareSideJob(int job, int slot) override
    {
        SrcJobFiles& files = m_sideFiles[static_cast<size_t>(slot)];
        files = SrcJobFiles();
        return PrepareJobFiles(*m_config, job, m_mode, files) &&
               m_jobs[static_cast<size_t>(slot)]->Open(JobSettings(true), job, files);
    }

    bool BeginSideJob(int job, int slot) override
    {
        return m_jobs[static_cast<size_t>(slot)]->OpenTargets(job, m_sideFiles[static_cast<size_t>(slot)]);
    }

    void RunSideJob(int job, int slot, SrcSideJob& side) override
    {
        SrcRunSideJobBlocks(*m_jobs[static_cast<size_t>(slot)], job, m_sideWidth, side);
    }

    const Config* m_config;

private:
    typename Job::Settings JobSettings(bool sideJob)
    {
        typename Job::Settings settings;
        settings.config = m_config;
        settings.mode = &m_mode;
        settings.converters = &m_converters;
        settings.bufferSize = m_bufferSize;
        settings.coefficientDir = m_coefficientDir;
        settings.bwfFacilityCode = m_bwfFacilityCode;
        settings.bwfRecorderSerial = m_bwfRecorderSerial;
        CompleteSettings(settings, sideJob);
        return settings;
    }

    const SrcJobMode& m_mode;
    // One per job that may run at once; the first serves the jobs one after another.
    std::vector<std::unique_ptr<Job>> m_jobs;
    std::vector<SrcJobFiles> m_sideFiles; // by slot, from PrepareSideJob to BeginSideJob
    int m_sideWidth = 1;
};
