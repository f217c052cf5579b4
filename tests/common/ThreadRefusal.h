#pragma once
// Makes thread creation fail in this test program as on a system out of threads or memory.
// Include it in exactly one source file of a test program: it defines the program's
// pthread_create, which every thread of the program (std, wx and pool threads) goes through.
#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <mutex>

namespace threadrefusal
{
struct State
{
    std::mutex mutex;
    int passing = -1; // creations still let through; -1: refusing nothing
    int refusals = 0; // then refused; -1: every later one
};

inline State& TheState()
{
    static State state;
    return state;
}

inline bool RefuseThisOne()
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.passing < 0)
        return false;
    if (s.passing > 0)
    {
        --s.passing;
        return false;
    }
    if (s.refusals > 0 && --s.refusals == 0)
        s.passing = -1;
    return true;
}
} // namespace threadrefusal

// For its lifetime: `passing` creations go through, then `refused` fail (-1: all later ones).
class ThreadRefusal
{
public:
    explicit ThreadRefusal(int passing, int refused = 1) { Set(passing, refused); }
    ~ThreadRefusal() { Set(-1, 0); }

private:
    static void Set(int passing, int refused)
    {
        threadrefusal::State& s = threadrefusal::TheState();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.passing = refused == 0 ? -1 : passing;
        s.refusals = refused;
    }
};

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg)
{
    using Fn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "pthread_create"));
    if (threadrefusal::RefuseThisOne())
        return EAGAIN;
    return real(thread, attr, start, arg);
}
