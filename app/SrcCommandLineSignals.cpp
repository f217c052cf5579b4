// How SrcCommandLine stops a run on SIGINT, SIGTERM and SIGHUP.
#include <csignal>
#include <cstring>

#include "SrcCommandLine.h"
#include "SrcLogMessage.h"

namespace
{
volatile sig_atomic_t g_stopSignal = 0;

// Only what is safe in a handler: the event loop's timer does the rest.
void NoteStopSignal(int number)
{
    if (!g_stopSignal)
        g_stopSignal = number;
}

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
} // namespace

void SrcCommandLine::NoteStopSignals()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    // The writer's file calls go on undisturbed; the run ends at its next block. A signal
    // inherited as ignored is caught too: a run in the background must still be stoppable.
    action.sa_flags = SA_RESTART;
    for (int number : kStopSignals)
        sigaction(number, &action, nullptr);
}

int SrcCommandLine::NotedStopSignal()
{
    return g_stopSignal;
}

const char* SrcCommandLine::StopSignalName(int number)
{
    return number == SIGINT ? "SIGINT" : number == SIGTERM ? "SIGTERM" : "SIGHUP";
}

void SrcCommandLine::CatchStopSignals()
{
    if (m_signalTimer.IsRunning())
        return;
    NoteStopSignals();
    m_signalTimer.Start(SIGNAL_POLL_MS);
}

void SrcCommandLine::OnSignalTimer(wxTimerEvent&)
{
    const int number = g_stopSignal;
    if (!number || m_stopSignal)
        return;
    m_stopSignal = number;
    SrcLogMessage(wxString::Format("%s received: the conversion is aborted and the targets of its current job "
                                   "are not kept.",
                                   StopSignalName(number)),
                  SRC_LOG_ERROR);
    if (m_runner.IsRunning())
    {
        m_runner.Abort();
        return;
    }
    m_exitStatus = 128 + number;
    EndRun();
}
