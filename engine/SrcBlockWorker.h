#pragma once
#include <functional>

#include "SrcSemaphore.h"
#include "SrcThread.h"

class SrcLogLines;

// One step of a conversion's block loop done beside it: the conversion thread starts a
// task, does other work, then waits for the task's result. Start returns at once while the
// worker thread runs; when that thread cannot be started the task runs within Start, so
// a conversion behaves the same, only without the overlap. Start and Wait belong to one
// controlling thread, in turns; the task must not touch what that thread uses meanwhile.
// A task logs where its starter does: into the lines the starter holds back (SrcLogHold), if any.
class SrcBlockWorker : public SrcThread
{
public:
    SrcBlockWorker();
    ~SrcBlockWorker() override;

    // Runs task (after the previous one has been waited for).
    void Start(std::function<bool()> task);
    // The running task's result; true when none was started since the last Wait.
    bool Wait();
    bool IsBusy() const { return m_busy; }
    // Waits for the running task and lets the thread end, without waiting for that: the
    // destructor then only joins it, so many workers end at once. No Start after it.
    void LetGo();

    int Entry() override;

private:
    bool m_started; // the thread runs
    bool m_letGo;   // asked to end
    bool m_busy;    // started and not waited for
    bool m_result;  // of the last task, written by the worker before m_done
    std::function<bool()> m_task;
    SrcLogLines* m_held; // the starter's, for the task
    SrcSemaphore m_start;
    SrcSemaphore m_done;
};
