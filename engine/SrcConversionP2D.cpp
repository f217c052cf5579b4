#include "SrcConversionP2D.h"

SrcConversionP2D::SrcConversionP2D(wxEvtHandler* handler, SrcConfigurationP2D* config)
    : SrcSlotConversion(handler, config, SRC_JOB_PCM_TO_DSD), m_historySlot(nullptr), m_historyWindow(nullptr),
      m_p2d(config)
{
}

SrcConversionP2D::~SrcConversionP2D()
{
    // The job loop uses the members below; it must have ended before they go.
    StopConversion();
}

int SrcConversionP2D::Run()
{
    if (m_p2d->m_history && m_historySlot)
    {
        if (!*m_historySlot)
            if (SrcModHistoryLink::Factory make = SrcModHistoryLink::WindowFactory())
                *m_historySlot = make(m_eventHandler, "Korvane MLW", -1, -1, -1, -1);
        if (SrcModHistoryLink* window = *m_historySlot)
        {
            window->Show(true);
            window->SetFileMenuBusy(true);
        }
    }
    // The creator's field may change on the GUI thread while the run goes on: the run keeps the
    // window it started with.
    m_historyWindow = m_historySlot ? *m_historySlot : nullptr;
    const int result = SrcConversionBase::Run();
    // No thread runs, so no job end would give the file commands back.
    if (result != SrcThreadResult::OK && m_historyWindow && m_p2d->m_history)
        m_historyWindow->SetFileMenuBusy(false);
    return result;
}

void SrcConversionP2D::RefreshHistory()
{
    SrcModHistoryLink* window = HistoryWindow();
    if (window && m_p2d->m_history)
        window->UpdateLive();
}

void SrcConversionP2D::NotifyDone()
{
    if (m_p2d->m_history)
        if (SrcModHistoryLink* window = HistoryWindow())
            window->SetFileMenuBusy(false);
    SrcConversionBase::NotifyDone();
}

void SrcConversionP2D::ChooseProcessingMode(const SrcJobFiles& files)
{
    SetChannelCount(2 * files.channels);
}

bool SrcConversionP2D::FollowsOneJob() const
{
    return m_p2d->m_history && HistoryWindow();
}

void SrcConversionP2D::CompleteSettings(SrcP2DJob::Settings& settings, bool sideJob)
{
    settings.historyWindow = sideJob ? nullptr : HistoryWindow();
}

int SrcConversionP2D::SideBySideWidth()
{
    const int width = SrcSlotConversion::SideBySideWidth();
    if (width > 1)
        m_sideBegan.assign(static_cast<size_t>(GetJobCount()), 0);
    return width;
}

bool SrcConversionP2D::BeginSideJob(int job, int slot)
{
    if (!SrcSlotConversion::BeginSideJob(job, slot))
        return false;
    m_sideBegan[static_cast<size_t>(job)] = 1;
    return true;
}

void SrcConversionP2D::ReleaseJob(int job, bool done, const SrcJobFigures& figures,
                                  std::chrono::steady_clock::duration elapsed)
{
    // As the end of a job that began does one after another, on this thread rather than the job's.
    if (SrcModHistoryLink* window = HistoryWindow())
        if (static_cast<size_t>(job) < m_sideBegan.size() && m_sideBegan[static_cast<size_t>(job)])
            window->SetFileMenuBusy(false);
    SrcConversionBase::ReleaseJob(job, done, figures, elapsed);
}
