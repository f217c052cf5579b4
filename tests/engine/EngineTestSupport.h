#pragma once
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

// Threads of this process, from the kernel's own count.
inline int ProcessThreadCount()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    return -1;
}

// Threads of the test program before any test ran.
int BaseThreadCount();

// Detached threads leave a moment after their body has returned; true once back at `count`.
inline bool WaitForThreadCount(int count)
{
    for (int i = 0; i < 2000; ++i)
    {
        if (ProcessThreadCount() == count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Blocks until `ready` holds; fails the wait (returns false) after a generous bound so that a
// broken engine fails the test instead of hanging it.
template <typename Pred> bool WaitUntil(std::mutex& mutex, std::condition_variable& cv, Pred ready)
{
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(30), ready);
}
