#pragma once
#include <chrono>
#include <cstdint>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "SrcConversionLauncher.h"
#include "SrcProgressSnapshot.h"

class SrcConfiguration;
class SrcConversionBase;

// Progress of one job as the conversion's counters give it.
typedef SrcProgressSnapshot SrcJobProgress;

// Runs one configuration's conversion without a window: starts it through the launcher, logs every further tenth of a
// job and every finished job, deletes the conversion when all jobs are done and lets the SrcEvtAllJobsDone event travel
// on to the next handler (the command line, which then starts its next configuration or ends).
//
// Everything here runs on the main thread, inside its event loop: the conversion thread
// only posts its events and writes its progress counters under its progress mutex.
class SrcSimpleConversion : public wxEvtHandler
{
public:
    enum
    {
        TIMER_ID = 6665,
        TIMER_INTERVAL_MS = 500
    };

    SrcSimpleConversion();
    // Does not touch a conversion that still runs: wait for SrcEvtAllJobsDone first.
    ~SrcSimpleConversion() override;

    // Checks, creates and starts the conversion of `configuration`, which the caller keeps
    // alive and unchanged until SrcEvtAllJobsDone has been handled. A result other than 0
    // leaves the runner idle.
    int Start(SrcConfiguration* configuration);
    // The launcher's texts.
    static const wxString& GetErrorText(int code) { return SrcConversionLauncher::GetErrorText(code); }

    // The command line's tolerant mode.
    void SetIgnoreOverwrites(bool ignore) { m_ignoreOverwrites = ignore; }
    void SetIgnoreCollisions(bool ignore) { m_ignoreCollisions = ignore; }
    bool GetIgnoreOverwrites() const { return m_ignoreOverwrites; }
    bool GetIgnoreCollisions() const { return m_ignoreCollisions; }

    bool IsRunning() const { return m_launcher.IsRunning(); }
    // Stops the running conversion after its current block; its job keeps no target.
    // SrcEvtAllJobsDone follows as usual.
    void Abort();
    // Jobs of the last run that did not report done (jobs that could not begin, failed or
    // were stopped); valid from SrcEvtAllJobsDone on, so the command line can set its exit status.
    int GetFailedJobCount() const { return m_failedJobs; }

    // The launcher's reading of the settings.
    static int ReadBlockSize(const wxString& module) { return SrcConversionLauncher::ReadBlockSize(module); }

    // One timer tick: the line to log when another tenth of the job is done (true), and the
    // new last tenth. The fraction is clamped to 0..1; the speed and remaining time stay finite.
    static bool ProgressLine(const SrcJobProgress& progress, double elapsedSeconds, int& lastTenth, wxString& line);

protected:
    // The conversion of a mode with its block size and coefficient directory from the
    // settings; null for a mode this build has no conversion for.
    virtual SrcConversionBase* CreateConversion(const wxString& module, SrcConfiguration* configuration);

private:
    void OnTimer(wxTimerEvent& event);
    void OnJobDone(wxThreadEvent& event);
    void OnAllJobsDone(wxThreadEvent& event);
    double JobSeconds() const;

    wxTimer m_timer;
    std::chrono::steady_clock::time_point m_jobStart;
    int m_lastTenth;
    SrcConversionLauncher m_launcher;
    bool m_ignoreOverwrites;
    bool m_ignoreCollisions;
    int m_jobsExpected;
    int m_jobsDone;
    int m_failedJobs;

    wxDECLARE_EVENT_TABLE();
};
