#include "SrcConversionP2D.h"

SrcConversionP2D::SrcConversionP2D(wxEvtHandler* handler, SrcConfigurationP2D* config)
    : SrcSlotConversion(handler, config, SRC_MODE_P2D), m_report(nullptr), m_history(nullptr), m_p2d(config)
{
}

SrcConversionP2D::~SrcConversionP2D()
{
    // The job loop uses the members below; it must have ended before they go.
    StopConversion();
}

int SrcConversionP2D::Run()
{
    // The run keeps the answer it started with, whatever the creator does with its report later.
    m_history =
        m_p2d->GetHistory() && m_report && m_report->RunStarted(m_p2d->GetHistoryAutoSave()) ? m_report : nullptr;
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

void SrcConversionP2D::ChooseProcessingMode(const SrcJobFiles& files)
{
    SetChannelCount(2 * files.channels);
}

bool SrcConversionP2D::FollowsOneJob() const
{
    return m_history != nullptr;
}

void SrcConversionP2D::CompleteSettings(SrcP2DJob::Settings& settings, bool sideJob)
{
    settings.history = sideJob ? nullptr : m_history;
}

int SrcConversionP2D::SeedsOfJob(int job)
{
    // Two for each channel's modulator, one for the targets' broadcast record.
    const std::vector<SrcPlannedJob>& jobs = m_p2d->GetOutputPlan().GetJobs();
    if (job < 0 || static_cast<size_t>(job) >= jobs.size())
        return -1;
    return 2 * jobs[static_cast<size_t>(job)].channels + 1;
}
