#pragma once
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

// Results of the SrcThread operations. They have no texts; callers log the numbers.
struct SrcThreadResult
{
    enum : int
    {
        OK = 0,
        ALREADY_CREATED = 1, // Create while a thread exists
        NO_THREAD = 3,       // never created, or already ended
        CREATE_FAILED = 4,
        RUN_FAILED = 5,
        PAUSE_FAILED = 6, // not running
        RESUME_FAILED = 7 // not paused
    };
};

class SrcInternalThread;

// Owns at most one worker thread at a time; subclasses supply its body in Entry.
//
// States: no thread -> created (Create) -> running (Run) <-> paused (Pause/Resume)
// -> ended (the body returned: the same as no thread, Create may start again).
// Every operation is called by the controlling thread; only the body calls ShouldStop.
// A pause takes effect where the body next calls ShouldStop, never inside its work.
//
// A subclass whose body uses the subclass's members must stop the thread in its own
// destructor (StopBeforeDestruction), since this destructor runs after those members went.
class SrcThread
{
public:
    SrcThread();
    virtual ~SrcThread();

    virtual int Create();
    virtual int Run();
    virtual int Pause();
    virtual int Resume();
    // Requests the stop and waits until the body has returned. A paused thread is
    // resumed first; a created thread that never ran is discarded.
    virtual int Stop();
    // Requests the stop and returns at once.
    virtual int RequestStop();
    virtual bool IsPaused();
    // The body, on the worker thread. Its result is not read.
    virtual int Entry() = 0;

    // Body only: true once a stop was requested. A paused thread waits in here.
    bool ShouldStop();
    // Body only: how long the body has waited in ShouldStop so far, pauses included.
    std::chrono::steady_clock::duration WaitedInShouldStop() const { return m_waited; }

protected:
    // For subclass destructors: ends the body before the subclass's members go.
    void StopBeforeDestruction() { Stop(); }

private:
    SrcThread(const SrcThread&) = delete;
    SrcThread& operator=(const SrcThread&) = delete;

    // Joins and deletes a thread whose body has returned: true if there was one. Called
    // without the mutex.
    bool JoinEnded();
    // True while m_thread's body has returned but the thread is not yet joined; the mutex is held.
    bool HasEnded() const;

    SrcInternalThread* m_thread; // null while no thread exists
    bool m_started;              // m_thread has been run
    std::mutex m_mutex;          // guards m_thread, m_started and every call into the thread

    std::chrono::steady_clock::duration m_waited; // body only
};

// The joinable worker of a SrcThread: its owner joins and deletes it, so that no system
// thread outlives the owner (a worker still leaving at program exit races the exit cleanup).
// A system thread of its own rather than the toolkit's: the toolkit's start allocates on the
// new thread before the body, where a failed allocation could only end the process.
class SrcInternalThread
{
public:
    SrcInternalThread(SrcThread* owner, std::mutex* ownerMutex);
    ~SrcInternalThread();

    // Makes the system thread, which waits for Run; false when none can be made.
    bool Create();
    // Lets the made thread into the body (or, discarded, straight out).
    void Run();
    // The body stops at its next WaitWhilePaused until resumed. False unless running, or paused.
    bool Pause();
    bool Resume();
    bool IsPaused();
    // Body only.
    void WaitWhilePaused();
    // After Run: until the thread has left.
    void Join();

    // Read and written under the owner's mutex.
    void SetStopFlag(bool stop) { m_stop = stop; }
    bool GetStopFlag() const { return m_stop; }
    bool HasEnded() const { return m_ended; }
    // The thread is run only to be joined: the body is not called.
    void SetDiscard() { m_discard = true; }

private:
    static void* Start(void* self);
    void Body();

    bool m_stop;
    bool m_discard;
    bool m_ended; // the body has returned; the owner is not touched after this is set
    SrcThread* m_owner;
    std::mutex* m_ownerMutex;

    pthread_t m_handle;
    std::mutex m_stateMutex; // guards the two below
    std::condition_variable m_stateChanged;
    bool m_running;
    bool m_paused;
};
