/*
 * Runs the generator block by block on the worker thread and reports to the GUI through queued
 * events. Entry repeats Step until it returns false or a stop is seen, then posts -1, also after
 * an exception in the loop.
 */
#include "SrcSigGenWorker.h"

wxDEFINE_EVENT(SrcEvtSigGenProgress, wxCommandEvent);

SrcSigGenWorker::SrcSigGenWorker(wxEvtHandler* target) : wxThread(wxTHREAD_JOINABLE), m_progressTarget(target) {}

SrcSigGenWorker::~SrcSigGenWorker() {}

void SrcSigGenWorker::RequestStop()
{
    wxMutexLocker lock(m_stopMutex);
    m_stopRequested = true;
}

bool SrcSigGenWorker::StopRequested()
{
    wxMutexLocker lock(m_stopMutex);
    return m_stopRequested;
}

void SrcSigGenWorker::PostProgress(int value)
{
    wxCommandEvent* event = new wxCommandEvent(SrcEvtSigGenProgress, m_progressEventId);
    event->SetInt(value);
    wxQueueEvent(m_progressTarget, event);
}

wxThread::ExitCode SrcSigGenWorker::Entry()
{
    try
    {
        int last = 0;
        while (!TestDestroy() && Step() && !StopRequested())
        {
            // The cast truncates, so an event goes out only when a new tenth is reached: with 3
            // blocks, 1, 2 and 3 done give 30, 60 and 100.
            const int tenth =
                static_cast<int>(10.0f * static_cast<float>(GetBlocksDone()) / static_cast<float>(GetBlockCount()));
            if (tenth > last)
            {
                PostProgress(tenth * 10);
                last = tenth;
            }
        }
    }
    catch (...)
    {
        // The run ends as after its last block; the file is closed by the GUI thread.
    }
    try
    {
        PostProgress(-1);
    }
    catch (...)
    {
    }
    return nullptr;
}
