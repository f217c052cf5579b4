#pragma once
#include <condition_variable>
#include <mutex>

// A counting semaphore for the engine's threads. Waiting and posting never allocate, unlike
// the toolkit's, whose waits build strings for its trace log: a failed allocation there, with
// memory already short, would escape from where it cannot be caught.
class SrcSemaphore
{
public:
    explicit SrcSemaphore(unsigned count = 0) : m_count(count) {}

    void Post();
    void Wait();

private:
    SrcSemaphore(const SrcSemaphore&) = delete;
    SrcSemaphore& operator=(const SrcSemaphore&) = delete;

    std::mutex m_mutex;
    std::condition_variable m_posted;
    unsigned m_count;
};
