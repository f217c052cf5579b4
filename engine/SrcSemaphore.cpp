/*
 * Keeps a count under a mutex; a post raises it, and a wait sleeps until it can take one.
 */
#include "SrcSemaphore.h"

void SrcSemaphore::Post()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_count;
    m_posted.notify_one();
}

void SrcSemaphore::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition also covers spurious wakeups and posts made before the wait.
    m_posted.wait(lock, [this] { return m_count > 0; });
    --m_count;
}
