#pragma once
#include <chrono>
#include <cstdint>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

class SrcConfiguration;
class SrcConversionBase;

// Results of SrcSimpleConversion::Start. The numbers are what callers rely on.
enum SimpleConversionResult
{
    SimpleConversionOk = 0,
    SimpleConversionInconsistent = 1,
    SimpleConversionAlreadyRunning = 2,
    SimpleConversionUnknownConfiguration = 3,
    SimpleConversionOverwrites = 6,
    SimpleConversionCollisions = 7,
    SimpleConversionThreadFailed = 8 // the conversion thread could not be created or started
};

// Progress of one job as the conversion's counters give it.
struct SrcJobProgress
{
    uint32_t framesPerBlock = 0;
    uint32_t blocksDone = 0;
    uint32_t blocksTotal = 0;
    uint32_t sampleRate = 0;
};

// Runs one configuration's conversion without a window: creates the conversion of the
// configuration's mode, starts its thread, logs every further tenth of a job and every
// finished job, deletes the conversion when all jobs are done and lets the
// SrcEvtAllJobsDone event travel on to the next handler (the command line, which then
// starts its next configuration or ends).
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
    // "No error." for 0 and for codes without a text of their own. One static text that the
    // next call overwrites (main thread only).
    static const wxString& GetErrorText(int code);

    // The command line's tolerant mode.
    void SetIgnoreOverwrites(bool ignore) { m_ignoreOverwrites = ignore; }
    void SetIgnoreCollisions(bool ignore) { m_ignoreCollisions = ignore; }
    bool GetIgnoreOverwrites() const { return m_ignoreOverwrites; }
    bool GetIgnoreCollisions() const { return m_ignoreCollisions; }

    bool IsRunning() const { return m_conversion != nullptr; }
    // Stops the running conversion after its current block; its job keeps no target.
    // SrcEvtAllJobsDone follows as usual.
    void Abort();
    // Jobs of the last run that did not report done (jobs that could not begin, failed or
    // were stopped); valid from SrcEvtAllJobsDone on, so the command line can set its exit status.
    int GetFailedJobCount() const { return m_failedJobs; }

    // The block size in frames of a mode ("P2P", "P2D", "D2P") from the settings: 32896 when
    // the key is missing, and also, with a warning, when the value lies outside 256 to 65536.
    static int ReadBlockSize(const wxString& module);
    // /Settings/CoeffDir; empty when missing.
    static wxString ReadCoefficientDirectory();
    // The conversion of a mode ("P2P", "P2D", "D2P") of configuration, posting to handler, with
    // its block size and coefficient directory from the settings; null when the module is none
    // of these or the configuration is not of that mode. The main window creates its own this way.
    static SrcConversionBase* NewConversion(wxEvtHandler* handler, const wxString& module,
                                            SrcConfiguration* configuration);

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
    SrcConversionBase* m_conversion;
    bool m_ignoreOverwrites;
    bool m_ignoreCollisions;
    int m_jobsExpected;
    int m_jobsDone;
    int m_failedJobs;

    wxDECLARE_EVENT_TABLE();
};
