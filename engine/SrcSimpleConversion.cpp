/*
 * Drives a conversion from the event loop. Start gives the launcher callbacks that create the
 * conversion, judge conflicts and reset the run's counters; after that the timer and two thread
 * events do the work. Each tick turns the conversion's progress into at most one log line, each
 * finished job raises m_jobsDone and restarts the job clock, and the final event sets the failures
 * from the jobs expected and the jobs done.
 */
#include "SrcSimpleConversion.h"

#include <wx/arrstr.h>
#include <wx/timer.h>

#include "SrcConfiguration.h"
#include "SrcConversionBase.h"
#include "SrcLogMessage.h"

// clang-format off
wxBEGIN_EVENT_TABLE(SrcSimpleConversion, wxEvtHandler)
    wx__DECLARE_EVT1(SrcEvtAllJobsDone, wxID_ANY, wxThreadEventHandler(SrcSimpleConversion::OnAllJobsDone))
    wx__DECLARE_EVT1(SrcEvtJobDone, wxID_ANY, wxThreadEventHandler(SrcSimpleConversion::OnJobDone))
    EVT_TIMER(SrcSimpleConversion::TIMER_ID, SrcSimpleConversion::OnTimer)
wxEND_EVENT_TABLE()
// clang-format on

SrcSimpleConversion::SrcSimpleConversion()
    : m_timer(this, TIMER_ID), m_lastTenth(0), m_ignoreOverwrites(false), m_ignoreCollisions(false), m_jobsExpected(0),
      m_jobsDone(0), m_failedJobs(0)
{
}

SrcSimpleConversion::~SrcSimpleConversion()
{
    m_timer.Stop();
}

// The conflict callbacks answer at once from the two ignore flags, without asking anyone: true
// lets the launch go on, false comes with the list in the log.
int SrcSimpleConversion::Start(SrcConfiguration* configuration)
{
    SrcLaunchQuestions questions;
    questions.makeBeforeConflicts = true;
    questions.make = [this](const wxString& module, SrcConfiguration* c) { return CreateConversion(module, c); };
    questions.acceptOverwrites = [this](const wxArrayString& overwrites)
    {
        if (m_ignoreOverwrites)
            return true;
        wxString text = "The following overwrites have been detected:\n";
        // The list holds pairs of source and destination: four strings give two entries, at 0 and
        // 2. The bound keeps an odd string at the end from being read as half a pair.
        for (size_t i = 0; i + 1 < overwrites.size(); i += 2)
            text += "[source]      " + overwrites[i] + "\n" + "[destination] " + overwrites[i + 1] + "\n";
        text += "Conversion aborted. If you don't care about overwrites you can\nset Korvane into tolerant mode. "
                "See help for more information.";
        SrcLogMessage(text, SRC_LOG_ERROR);
        return false;
    };
    questions.acceptCollisions = [this](const wxArrayString& collisions)
    {
        if (m_ignoreCollisions)
            return true;
        wxString text = "The following collisions have been detected:\n";
        // Three strings an entry here, two sources and the destination they share, so six strings
        // give entries at 0 and 3.
        for (size_t i = 0; i + 2 < collisions.size(); i += 3)
            text += "[source a]    " + collisions[i] + "\n" + "[source b]    " + collisions[i + 1] + "\n" +
                    "[destination] " + collisions[i + 2] + "\n";
        text += "Conversion aborted. If you don't care about collisions you can\nset Korvane into tolerant mode. "
                "See help for more information.";
        SrcLogMessage(text, SRC_LOG_ERROR);
        return false;
    };
    // The counters are reset only here, so a launch that does not get this far leaves the last
    // run's failed count as it was.
    questions.starting = [this, configuration](SrcConversionBase&)
    {
        m_jobsExpected = static_cast<int>(configuration->GetJobCount());
        m_jobsDone = 0;
        m_failedJobs = 0;
        m_timer.Start(TIMER_INTERVAL_MS);
        m_jobStart = std::chrono::steady_clock::now();
        m_lastTenth = 0;
        SrcLogMessage("Starting conversion...", SRC_LOG_INFO);
    };
    // The starting callback has switched the timer on by the time a thread can fail to start,
    // which is why that result stops it again.
    const int result = m_launcher.Start(configuration, questions);
    if (result == SRC_SIMPLE_CONVERSION_UNKNOWN_CONFIGURATION)
        SrcLogMessage("Unknown configuration.", SRC_LOG_ERROR);
    else if (result == SRC_SIMPLE_CONVERSION_THREAD_FAILED)
        m_timer.Stop();
    return result;
}

// Only asks for the stop and returns; the launcher keeps the conversion until OnAllJobsDone.
// Without a conversion it does nothing.
void SrcSimpleConversion::Abort()
{
    if (SrcConversionBase* conversion = m_launcher.GetConversion())
        conversion->RequestStop();
}

SrcConversionBase* SrcSimpleConversion::CreateConversion(const wxString& module, SrcConfiguration* configuration)
{
    // Window-less: a PCM-to-DSD conversion gets no history window.
    return SrcConversionLauncher::NewConversion(this, module, configuration);
}

// The steady clock keeps the speed right when the system time is changed during a job.
double SrcSimpleConversion::JobSeconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_jobStart).count();
}

bool SrcSimpleConversion::ProgressLine(const SrcJobProgress& progress, double elapsedSeconds, int& lastTenth,
                                       wxString& line)
{
    // A tick within the first millisecond would otherwise divide by zero.
    const SrcProgressFigures figures = SrcProgressFigures::Of(progress, elapsedSeconds > 1e-3 ? elapsedSeconds : 1e-3);
    // Cut down to whole tenths: 0.37 gives 3 and is logged as 30%. A jump from 0.05 to 0.37
    // between two ticks logs 30% alone, without 10% and 20%.
    const int tenth = static_cast<int>(10.0 * figures.fraction);
    const bool report = tenth > lastTenth;
    // Stored even when it falls. After a job that ended at 10, a tick at 0.05 of the next job sets
    // it to 0, so that job's tenths are reported again.
    lastTenth = tenth;
    if (!report)
        return false;

    // The negated comparison is also true for NaN, and the upper bound keeps the cast to long in
    // range where long has 32 bits.
    double remaining = figures.remainingSeconds;
    if (!(remaining >= 0.0) || remaining > 1e9)
        remaining = 0.0;
    line = wxString::Format("%i", tenth * 10) + "% " +
           wxTimeSpan::Seconds(static_cast<long>(remaining)).Format("remaining time: %H:%M:%S") +
           wxString::Format(" speed: %f [s/s]", figures.speed);
    return true;
}

void SrcSimpleConversion::OnTimer(wxTimerEvent&)
{
    const SrcConversionBase* conversion = m_launcher.GetConversion();
    if (!conversion)
        return;
    wxString line;
    if (ProgressLine(conversion->GetProgress(), JobSeconds(), m_lastTenth, line))
        SrcLogMessage(line, SRC_LOG_INFO);
}

void SrcSimpleConversion::OnJobDone(wxThreadEvent&)
{
    const SrcConversionBase* conversion = m_launcher.GetConversion();
    if (!conversion)
        return;
    const uint32_t jobCount = conversion->GetProgress().jobCount;
    // A count of 0, or one too large for a signed 32-bit number, means no jobs to count, and the
    // event is ignored.
    if (static_cast<int32_t>(jobCount) <= 0)
        return;
    ++m_jobsDone;
    // Restarting the timer gives the next job a full interval before its first tick. Its clock
    // starts when this event is handled, and m_lastTenth is left for that tick to bring down.
    m_timer.Stop();
    m_timer.Start(TIMER_INTERVAL_MS);
    m_jobStart = std::chrono::steady_clock::now();
}

void SrcSimpleConversion::OnAllJobsDone(wxThreadEvent& event)
{
    SrcLogMessage("All jobs processed.", SRC_LOG_INFO);
    if (m_launcher.IsRunning())
    {
        // Jobs that did not report done count as failed: 5 expected and 3 done give 2. This has to
        // come before Finish, which ends the run that the check above asks about.
        m_failedJobs = m_jobsExpected > m_jobsDone ? m_jobsExpected - m_jobsDone : 0;
        m_launcher.Finish();
    }
    m_timer.Stop();
    // Lets the event go on to the next handler once this one returns; by then the launcher is
    // finished and the timer stopped, so that handler can call Start again.
    event.Skip();
}
