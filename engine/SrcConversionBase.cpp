#include "SrcConversionBase.h"

#include <sys/stat.h>

#include <cerrno>

#include <wx/filefn.h>

#include "SrcBwfOriginator.h"
#include "SrcConfiguration.h"
#include "SrcConversionUtil.h"
#include "SrcLogMessage.h"
#include "SrcMultiBytePath.h"

// Registered when the program is loaded, in this order.
wxDEFINE_EVENT(SrcEvtAllJobsDone, wxThreadEvent);
wxDEFINE_EVENT(SrcEvtJobDone, wxThreadEvent);

SrcConversionBase::SrcConversionBase(wxEvtHandler* handler, SrcConfiguration* config)
    : eventHandler(handler), configuration(config), bufferSize(0)
{
    SetJobCount(configuration ? static_cast<int>(configuration->GetJobCount()) : 0);
    if (configuration)
    {
        wxString summary;
        configuration->Describe(summary, -1);
        SrcLogMessage("==== Conversion summary: ====\n" + summary, SRC_LOG_INFO);
    }
    SetProcessingMode(PerChannelThreads);
    BwfOriginatorDefaults(bwfFacilityCode, bwfRecorderSerial);
}

SrcConversionBase::~SrcConversionBase()
{
    StopConversion();
}

bool SrcConversionBase::BeginJob(int job)
{
    if (!configuration)
        return false;
    // The resolved form is the folder the configuration checked and its target paths name.
    wxString destination = configuration->GetResolvedDestination();
    if (!wxDirExists(destination))
    {
        SrcMultiBytePath path;
        // POSIX directly: the toolkit's own call would add a log line of its own.
        // Another run may have made it meanwhile.
        if (mkdir(path.Convert(destination), 0777) != 0 && !(errno == EEXIST && wxDirExists(destination)))
        {
            SrcLogMessage("Can not create target directory (\"" + destination + "\").", SRC_LOG_ERROR);
            return false;
        }
    }
    wxString summary;
    configuration->Describe(summary, job);
    SrcLogMessage(wxString::Format("---- Summary for job %i: ----\n", job + 1) + summary, SRC_LOG_INFO);
    return true;
}

void SrcConversionBase::NotifyDone()
{
    if (eventHandler)
        wxQueueEvent(eventHandler, new wxThreadEvent(SrcEvtAllJobsDone));
}

void SrcConversionBase::PostJobDone(int job)
{
    if (!eventHandler)
        return;
    {
        wxMutexLocker lock(m_progressMutex);
        // A job that wrote no block left the counters of the one before.
        m_finishedJob = m_progress.jobIndex == static_cast<uint32_t>(job) ? job : -1;
        m_finished = m_progress;
    }
    wxThreadEvent* event = new wxThreadEvent(SrcEvtJobDone);
    event->SetInt(job);
    wxQueueEvent(eventHandler, event);
}

bool SrcConversionBase::CheckSinkWrite(bool written, int job)
{
    if (written)
        return true;
    SrcLogMessage(wxString::Format("Writing the targets of job %i failed.", job), SRC_LOG_ERROR);
    SetFailed(true);
    return false;
}

void SrcConversionBase::SetProgress(uint32_t frames, uint32_t done, uint32_t total, uint32_t rate, uint32_t job)
{
    wxMutexLocker lock(m_progressMutex);
    m_progress.framesPerBlock = frames;
    m_progress.blocksDone = done;
    m_progress.blocksTotal = total;
    m_progress.sampleRate = rate;
    m_progress.jobIndex = job;
    m_progress.jobCount = static_cast<uint32_t>(GetJobCount());
}

SrcProgressSnapshot SrcConversionBase::GetProgress() const
{
    wxMutexLocker lock(m_progressMutex);
    return m_progress;
}

int SrcConversionBase::GetFinishedJob(SrcProgressSnapshot& figures) const
{
    wxMutexLocker lock(m_progressMutex);
    figures = m_finished;
    // The count is the run's, whatever job the figures are of.
    figures.jobCount = m_progress.jobCount;
    return m_finishedJob;
}

void SrcConversionBase::SetSourceProgress(const QDspSource& source, int job)
{
    SetProgress(
        SrcCut32(source.GetBlock().Frames()), SrcCut32(source.GetBlocksRead()), SrcCut32(source.GetBlockCount()),
        static_cast<uint32_t>(source.GetSampleRate() > 0 ? source.GetSampleRate() : 0), static_cast<uint32_t>(job));
}

bool SrcConversionBase::ReadSourceBlock(QDspSource& source, int job)
{
    if (source.ReadBlock())
        return true;
    SrcLogReadFailed(job);
    SetFailed(true);
    return false;
}
