/*
 * Carries a conversion from its summary in the log to the events that report its end. BeginJob
 * marks the time and prepares the folder, SetProgress takes the counters as blocks are written,
 * and a job's end copies them to a second snapshot, logs a line and queues SrcEvtJobDone. One
 * mutex guards both snapshots, since other threads may read them while the conversion goes on.
 * Jobs run side by side end through ReleaseJob, which brings its own elapsed time instead of using
 * the clock of BeginJob.
 */
#include "SrcConversionBase.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include <wx/datetime.h>
#include <wx/filefn.h>

#include "SrcBwfOriginator.h"
#include "SrcConfiguration.h"
#include "SrcJobIo.h"
#include "SrcJobTiming.h"
#include "SrcLogMessage.h"
#include "SrcMultiBytePath.h"

// Registered when the program is loaded, in this order.
wxDEFINE_EVENT(SrcEvtAllJobsDone, wxThreadEvent);
wxDEFINE_EVENT(SrcEvtJobDone, wxThreadEvent);

SrcConversionBase::SrcConversionBase(wxEvtHandler* handler, SrcConfiguration* config)
    : m_eventHandler(handler), m_configuration(config), m_bufferSize(0)
{
    SetJobCount(m_configuration ? static_cast<int>(m_configuration->GetJobCount()) : 0);
    if (m_configuration)
    {
        wxString summary;
        // Index -1 asks for the description of the whole run; PrepareJob passes a job's own index.
        m_configuration->Describe(summary, -1);
        SrcLogMessage("==== Conversion summary: ====\n" + summary, SRC_LOG_INFO);
    }
    SetProcessingMode(PER_CHANNEL_THREADS);
    SrcBwfOriginatorDefaults(m_bwfFacilityCode, m_bwfRecorderSerial);
}

SrcConversionBase::~SrcConversionBase()
{
    StopConversion();
}

bool SrcConversionBase::BeginJob(int job)
{
    // Both marks are taken before the preparation, so making the folder and logging the summary
    // count as the job's time.
    m_jobStart = std::chrono::steady_clock::now();
    m_waitedAtJobStart = WaitedInShouldStop();
    return PrepareJob(job);
}

bool SrcConversionBase::PrepareJob(int job) const
{
    if (!m_configuration)
        return false;
    // The resolved form is the folder the configuration checked and its target paths name.
    wxString destination = m_configuration->GetResolvedDestination();
    if (!wxDirExists(destination))
    {
        SrcMultiBytePath path;
        // POSIX directly: the toolkit's own call would add a log line of its own.
        // Another run may have made it meanwhile.
        if (mkdir(path.Convert(destination), 0777) != 0 && !(errno == EEXIST && wxDirExists(destination)))
        {
            // mkdir makes just the last folder of a path, so a missing parent folder also ends
            // here and fails the job.
            SrcLogMessage("Can not create target directory (\"" + destination + "\").", SRC_LOG_ERROR);
            return false;
        }
    }
    wxString summary;
    m_configuration->Describe(summary, job);
    SrcLogMessage(wxString::Format("---- Summary for job %i: ----\n", job + 1) + summary, SRC_LOG_INFO);
    return true;
}

void SrcConversionBase::NotifyDone()
{
    if (m_eventHandler)
        wxQueueEvent(m_eventHandler, new wxThreadEvent(SrcEvtAllJobsDone));
}

void SrcConversionBase::PostJobDone(int job)
{
    // Pauses are the growth of WaitedInShouldStop since BeginJob: a job that ends 60 s after its
    // start and waited 12 s of them is reported with 48 s.
    PostJobDone(job, std::chrono::steady_clock::now() - m_jobStart - (WaitedInShouldStop() - m_waitedAtJobStart));
}

void SrcConversionBase::ShowSideProgress(int job, const SrcJobFigures& figures)
{
    SetProgress(figures.framesPerBlock, figures.blocksDone, figures.blocksTotal, figures.sampleRate,
                static_cast<uint32_t>(job));
}

void SrcConversionBase::ReleaseJob(int job, bool done, const SrcJobFigures& figures,
                                   std::chrono::steady_clock::duration elapsed)
{
    // The counters must be set before PostJobDone, which tells by their job index whether they
    // belong to this job.
    if (figures.written)
        ShowSideProgress(job, figures);
    if (done)
        PostJobDone(job, elapsed);
}

void SrcConversionBase::PostJobDone(int job, std::chrono::steady_clock::duration elapsed)
{
    // Without a receiver the finished snapshot and the log line are left out along with the event.
    if (!m_eventHandler)
        return;
    bool ownFigures = false;
    SrcProgressSnapshot finished;
    {
        wxMutexLocker lock(m_progressMutex);
        // A job that wrote no block left the counters of the one before.
        ownFigures = m_progress.jobIndex == static_cast<uint32_t>(job);
        m_finishedJob = ownFigures ? job : -1;
        m_finished = m_progress;
        m_finishedElapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
        // The local copy lets the log line be built and written after the lock is released.
        finished = m_finished;
    }
    // Logged here rather than by the event's handler, so that it comes before the next job's lines.
    LogJobDone(job, ownFigures, finished, elapsed);
    wxThreadEvent* event = new wxThreadEvent(SrcEvtJobDone);
    event->SetInt(job);
    // The queue takes ownership of the event, so it must not be used or deleted here afterwards.
    wxQueueEvent(m_eventHandler, event);
}

void SrcConversionBase::LogJobDone(int job, bool ownFigures, const SrcProgressSnapshot& figures,
                                   std::chrono::steady_clock::duration elapsed)
{
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // Fractions of a second are cut off: 3725900 ms is shown as 01:02:05.
    const wxString clock = wxTimeSpan::Milliseconds(wxLongLong(ms > 0 ? ms : 0)).Format("%H:%M:%S");
    wxString line = wxString::Format("Job %i of %i processed.", job + 1, GetJobCount()) + " Elapsed time: " + clock;
    if (m_jobDoneSpeed)
    {
        // Stays 0.00 when the job has no figures of its own or took less than a millisecond.
        double speed = 0.0;
        if (ownFigures && figures.sampleRate > 0 && figures.blocksTotal > 0 && ms > 0)
        {
            const uint32_t done = std::min(figures.blocksDone, figures.blocksTotal);
            // The product is taken in 64 bits, as a long job's frames can exceed 32. For example,
            // 100 blocks of 4096 frames at 44100 Hz are 9.29 s of signal; done in 2000 ms, that is
            // a speed of 4.64.
            const double seconds = static_cast<double>(static_cast<uint64_t>(done) * figures.framesPerBlock) /
                                   static_cast<double>(figures.sampleRate);
            speed = seconds / (static_cast<double>(ms) * 0.001);
        }
        line += ", conversion speed: " + wxString::Format("%.2f", speed);
    }
    SrcLogMessage(line, SRC_LOG_INFO);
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

int SrcConversionBase::GetFinishedJob(SrcProgressSnapshot& figures, int64_t* elapsedMs) const
{
    // Index, figures and time are read under one lock, so they describe the same job even if
    // another one ends meanwhile.
    wxMutexLocker lock(m_progressMutex);
    figures = m_finished;
    if (elapsedMs)
        *elapsedMs = m_finishedElapsedMs;
    // The count is the run's, whatever job the figures are of.
    figures.jobCount = m_progress.jobCount;
    return m_finishedJob;
}
