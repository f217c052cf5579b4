#pragma once
#include <chrono>
#include <cstdint>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "SrcBlockSize.h"
#include "SrcBwfOriginator.h"
#include "SrcJobConverter.h"
#include "SrcJobFiles.h"
#include "SrcJobIo.h"
#include "SrcMultiProcessing.h"
#include "SrcProgressSnapshot.h"

class QDspSource;
class SrcConfiguration;
class SrcModHistoryReport;

// Posted to a conversion's event handler as pending events (wxThreadEvent, id wxID_ANY), so
// they are handled on the handler's own thread, with a window or without one.
// SrcEvtJobDone: one job has been finished; GetInt() is that job's index (from 0), since the
// progress counters may already belong to the next job when the event is handled.
// SrcEvtAllJobsDone: the run has ended (after the last job, after a stop, after failures);
// GetInt() is 0. Its handler deletes the conversion.
wxDECLARE_EVENT(SrcEvtAllJobsDone, wxThreadEvent);
wxDECLARE_EVENT(SrcEvtJobDone, wxThreadEvent);

// The common base of the three conversions: binds a job loop to one configuration and one
// receiver of its events, holds the progress counters, and prepares what every job needs
// first (its destination folder and its summary in the log).
//
// The owner constructs it on its own thread (which logs the conversion summary), sets the
// block size and coefficient directory, then calls Create and Run. The configuration must stay alive
// and unchanged until the conversion is deleted; the conversion does not own it.
class SrcConversionBase : public SrcMultiProcessing
{
public:
    SrcConversionBase(wxEvtHandler* eventHandler, SrcConfiguration* configuration);
    // Stops the thread first (a subclass must do so in its own destructor too: StopConversion).
    ~SrcConversionBase() override;

    // The current job's counters, taken under the conversion's lock. They are written together
    // after every written block by the conversion thread and keep the last block's values until
    // the next job's first written block.
    SrcProgressSnapshot GetProgress() const;
    // The counters as the last job that posted SrcEvtJobDone left them, jobCount included, and
    // that job's index (-1 before any, or when that job wrote no block): the end of a job can
    // show its own figures when the counters already belong to the next one. elapsedMs, when
    // given, gets that job's own time measured by the conversion, pauses left out.
    int GetFinishedJob(SrcProgressSnapshot& figures, int64_t* elapsedMs = nullptr) const;

    // Set by the creator after construction and before Create.
    void SetBlockSize(int frames) { m_bufferSize = frames; }
    void SetCoefficientDirectory(const wxString& dir) { m_coefficientDir = dir; }
    // Parts of new EBU originator references of the targets: 5 and 12 characters, printable
    // ASCII only (others are dropped).
    void SetBwfOriginator(const wxString& facilityCode, const wxString& recorderSerial)
    {
        m_bwfFacilityCode = SrcBwfFieldText(facilityCode);
        m_bwfRecorderSerial = SrcBwfFieldText(recorderSerial);
    }
    // The conversion thread logs "Job N of M processed." itself as each job ends, before the
    // next job's lines; true adds the job's conversion speed, as the window shows it.
    void SetJobDoneSpeed(bool shown) { m_jobDoneSpeed = shown; }
    // At most this many jobs at once where a conversion can run them side by side; 0: as many
    // as suit the machine.
    void SetSideJobs(int jobs) { m_sideJobs = jobs; }

    // Where a PCM-to-DSD conversion reports its modulation history (GUI thread, before Run).
    // Nothing for the other modes.
    virtual void SetHistoryReport(SrcModHistoryReport* report) { (void)report; }

protected:
    // Creates the destination folder when missing and logs the job's summary. Every
    // conversion's BeginJob calls it first (through BeginJobFiles) and returns its false at once.
    bool BeginJob(int job) override;
    // The first steps of every conversion's BeginJob, in this order: BeginJob above, the block
    // size (SrcCheckBlockSize), the job's files (SrcCollectJobFiles), both as the mode's jobs
    // check them, then the job's channel count and one thread per channel.
    template <typename T>
    bool BeginJobFiles(const SrcConfigurationBase<T>& config, int job, const SrcJobMode& mode, SrcJobFiles& files);
    // Posts SrcEvtAllJobsDone; the conversion thread's last action.
    void NotifyDone() override;
    // BeginJob without the job's clock, and BeginJobFiles without the channel threads: for a
    // job that runs beside others, on any thread.
    bool PrepareJob(int job) const;
    template <typename T>
    bool PrepareJobFiles(const SrcConfigurationBase<T>& config, int job, const SrcJobMode& mode,
                         SrcJobFiles& files) const;
    // Jobs side by side: the first running job's progress, and each job's end in job order.
    void ShowSideProgress(int job, const SrcJobFigures& figures) override;
    void ReleaseJob(int job, bool done, const SrcJobFigures& figures,
                    std::chrono::steady_clock::duration elapsed) override;

    // For the conversions' EndJob, once the job's outputs are finished.
    void PostJobDone(int job);
    // Under the progress lock, for the conversions' WriteBlock.
    void SetProgress(uint32_t frames, uint32_t done, uint32_t total, uint32_t rate, uint32_t job);
    // The WriteBlock of a conversion whose job object writes its own blocks (WriteBlock, Figures,
    // Failed): shows the job's progress and fails the job with it; true while blocks are left.
    template <class Job> bool WriteJobBlock(Job& current, int job)
    {
        const bool more = current.WriteBlock(job);
        const SrcJobFigures& figures = current.Figures();
        SetProgress(figures.framesPerBlock, figures.blocksDone, figures.blocksTotal, figures.sampleRate,
                    static_cast<uint32_t>(job));
        if (current.Failed())
            SetFailed(true);
        return more;
    }
    // For conversion destructors, before their own members go.
    void StopConversion() { StopBeforeDestruction(); }

    wxEvtHandler* m_eventHandler;      // not owned
    SrcConfiguration* m_configuration; // not owned

    int m_bufferSize;           // block length in frames for the readers and converters
    wxString m_coefficientDir;  // folder of the architecture and coefficient files
    wxString m_bwfFacilityCode; // from the settings unless set
    wxString m_bwfRecorderSerial;
    bool m_jobDoneSpeed = false;
    int m_sideJobs = 0;
    SrcConverterCache m_converters; // the run's, for every job that resamples

private:
    void PostJobDone(int job, std::chrono::steady_clock::duration elapsed);
    void LogJobDone(int job, bool ownFigures, const SrcProgressSnapshot& figures,
                    std::chrono::steady_clock::duration elapsed);

    mutable wxMutex m_progressMutex;
    SrcProgressSnapshot m_progress;
    SrcProgressSnapshot m_finished;
    int m_finishedJob = -1;
    int64_t m_finishedElapsedMs = 0;
    // Where the current job began on the conversion thread, and how long it had waited in
    // ShouldStop by then: pauses do not count as the job's time.
    std::chrono::steady_clock::time_point m_jobStart;
    std::chrono::steady_clock::duration m_waitedAtJobStart{0};
};

template <typename T>
bool SrcConversionBase::BeginJobFiles(const SrcConfigurationBase<T>& config, int job, const SrcJobMode& mode,
                                      SrcJobFiles& files)
{
    if (!SrcConversionBase::BeginJob(job))
        return false;
    if (!SrcCheckBlockSize(m_bufferSize, mode))
        return false;
    if (!SrcCollectJobFiles(config, job, mode, files))
        return false;
    SetChannelCount(files.channels);
    SetProcessingMode(PER_CHANNEL_THREADS);
    return true;
}

template <typename T>
bool SrcConversionBase::PrepareJobFiles(const SrcConfigurationBase<T>& config, int job, const SrcJobMode& mode,
                                        SrcJobFiles& files) const
{
    return PrepareJob(job) && SrcCheckBlockSize(m_bufferSize, mode) && SrcCollectJobFiles(config, job, mode, files);
}
