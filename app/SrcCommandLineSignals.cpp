// How SrcCommandLine stops a run on SIGINT, SIGTERM and SIGHUP.
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "QDspPendingTargets.h"
#include "SrcCommandLine.h"
#include "SrcLogMessage.h"

namespace
{
volatile sig_atomic_t g_stopSignal = 0;
volatile sig_atomic_t g_stopLogged = 0;
sem_t g_stopPosted;
bool g_watching = false;

// How long the run may take to end on its own after a signal.
const long kGraceMs = 800;

// Only what is safe in a handler: the event loop's timer does the rest, the watch what is left.
void NoteStopSignal(int number)
{
    if (g_stopSignal)
        return;
    g_stopSignal = number;
    if (g_watching)
        sem_post(&g_stopPosted);
}

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

const char* StopLine(int number)
{
    return number == SIGINT    ? "SIGINT received: the conversion is aborted and the targets of its current job are "
                                 "not kept."
           : number == SIGTERM ? "SIGTERM received: the conversion is aborted and the targets of its current job are "
                                 "not kept."
                               : "SIGHUP received: the conversion is aborted and the targets of its current job are "
                                 "not kept.";
}

// A job blocked in a call that does not return, or a run that cannot reach its end, must not
// outlast the signal: after the grace the process removes its temporary files and ends.
void* WatchStop(void*)
{
    while (sem_wait(&g_stopPosted) != 0 && errno == EINTR)
    {
    }
    struct timespec rest = {kGraceMs / 1000, (kGraceMs % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR)
    {
    }
    QDspRemovePendingTargets();
    const int number = g_stopSignal;
    if (!g_stopLogged)
        SrcLogErrorNow(StopLine(number));
    _exit(128 + number);
}

void StartStopWatch()
{
    if (g_watching || sem_init(&g_stopPosted, 0, 0) != 0)
        return;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    pthread_t thread;
    // Without the watch a signal still stops the run, at its jobs' next block.
    g_watching = pthread_create(&thread, &attributes, &WatchStop, nullptr) == 0;
    pthread_attr_destroy(&attributes);
}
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
    // Only conversions: the generator stops between blocks of its own and says so itself.
    StartStopWatch();
    NoteStopSignals();
    m_signalTimer.Start(SIGNAL_POLL_MS);
}

void SrcCommandLine::OnSignalTimer(wxTimerEvent&)
{
    const int number = g_stopSignal;
    if (!number || m_stopSignal)
        return;
    m_stopSignal = number;
    SrcLogMessage(StopLine(number), SRC_LOG_ERROR);
    g_stopLogged = 1;
    if (m_runner.IsRunning())
    {
        m_runner.Abort();
        return;
    }
    m_exitStatus = 128 + number;
    EndRun();
}
