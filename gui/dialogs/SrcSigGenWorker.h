#pragma once
#include <wx/event.h>
#include <wx/thread.h>

#include "QDspSignalGenerator.h"

// Progress of a signal-generator run: command events with id 6000 whose int is the percentage
// done (10 to 100 in steps of 10), or -1 once the worker has ended.
wxDECLARE_EVENT(SrcEvtSigGenProgress, wxCommandEvent);

// The generator of one run of the signal-generator dialog on a joinable thread of its own. The
// GUI thread initialises the generator, creates and runs the thread, and later sets the stop,
// waits for the thread and deletes the worker, which closes the file. The thread touches only the
// generator and the stop flag, and reaches the dialog only through queued events.
class SrcSigGenWorker : public wxThread, public QDspSignalGenerator
{
public:
    enum
    {
        PROGRESS_EVENT_ID = 6000
    };

    explicit SrcSigGenWorker(wxEvtHandler* progressTarget);
    ~SrcSigGenWorker() override;

    // Asks the thread to end at its next block boundary; any thread.
    void RequestStop();

protected:
    ExitCode Entry() override;

private:
    bool StopRequested();
    void PostProgress(int value);

    wxMutex m_stopMutex;
    bool m_stopRequested = false; // guarded by m_stopMutex
    wxEvtHandler* m_progressTarget;
    int m_progressEventId = PROGRESS_EVENT_ID;
};
