#pragma once
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "SrcMultiProcessing.h"

// A job loop whose hooks only record what was called, on which thread, in a shared trace.
class FakeJobs : public SrcMultiProcessing
{
public:
    struct Event
    {
        char kind; // B R P W E N: BeginJob ReadBlock ProcessChannel WriteBlock EndJob NotifyDone
        int job;
        int channel;
        int block;
        std::thread::id thread;
    };

    int jobs = 1;
    int channels = 1;
    int blocks = 1;      // WriteBlock returns false after this many blocks; -1: never
    int endlessJob = -1; // job whose WriteBlock never returns false
    int mode = PER_CHANNEL_THREADS;
    int failBegin = -1;                                 // job whose BeginJob fails
    int readNothing = -1;                               // job whose first ReadBlock fails
    int failJob = -1, failChannel = -1, failBlock = -1; // one ProcessChannel returns false
    int slowChannel = -1;                               // sleeps in every ProcessChannel, to expose a missing wait
    std::vector<int> channelsOfJob;                     // when set, job j has channelsOfJob[j] channels

    ~FakeJobs() override { StopBeforeDestruction(); }

    int Start()
    {
        SetJobCount(jobs);
        int result = Create();
        return result ? result : Run();
    }
    bool WaitDone()
    {
        return WaitUntil(m_mutex, m_cv, [this] { return m_done; });
    }
    // Waits until a WriteBlock of `job` has happened for block `block`.
    bool WaitWritten(int job, int block)
    {
        return WaitUntil(m_mutex, m_cv,
                         [&]
                         {
                             for (const Event& e : m_trace)
                                 if (e.kind == 'W' && e.job == job && e.block >= block)
                                     return true;
                             return false;
                         });
    }
    // Processing of the next block waits until Open.
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = true;
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = false;
        m_cv.notify_all();
    }
    bool WaitHeld()
    {
        return WaitUntil(m_mutex, m_cv, [this] { return m_waitingInHold; });
    }

    std::vector<Event> Trace()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_trace;
    }
    // "B0 R0 P0:0 P0:1 W0 E0 N", the channels of one block in channel order.
    std::string Summary()
    {
        std::vector<Event> trace = Trace();
        std::string out;
        for (size_t i = 0; i < trace.size();)
        {
            size_t end = i;
            while (end < trace.size() && trace[end].kind == 'P')
                ++end;
            if (end > i)
            {
                std::sort(trace.begin() + i, trace.begin() + end,
                          [](const Event& a, const Event& b) { return a.channel < b.channel; });
                for (; i < end; ++i)
                    out += " P" + std::to_string(trace[i].job) + ":" + std::to_string(trace[i].channel);
                continue;
            }
            out += std::string(" ") + trace[i].kind;
            if (trace[i].kind != 'N')
                out += std::to_string(trace[i].job);
            ++i;
        }
        return out.empty() ? out : out.substr(1);
    }

protected:
    bool BeginJob(int job) override
    {
        Record('B', job);
        m_block = -1;
        SetChannelCount(job < (int)channelsOfJob.size() ? channelsOfJob[job] : channels);
        SetProcessingMode(mode);
        return job != failBegin;
    }
    bool ReadBlock(int job) override
    {
        Record('R', job);
        if (job == readNothing)
            return false;
        ++m_block; // only this thread writes it; channel threads read it inside the lock-step
        return true;
    }
    bool ProcessChannel(int job, int channel) override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_waitingInHold = m_held;
            m_cv.notify_all();
            m_cv.wait(lock, [this] { return !m_held; });
            m_waitingInHold = false;
        }
        if (channel == slowChannel)
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        Record('P', job, channel, m_block);
        return !(job == failJob && channel == failChannel && m_block == failBlock);
    }
    bool WriteBlock(int job) override
    {
        Record('W', job, -1, m_block);
        return blocks < 0 || job == endlessJob || m_block + 1 < blocks;
    }
    bool EndJob(int job) override
    {
        Record('E', job);
        return true;
    }
    void NotifyDone() override
    {
        Record('N', -1);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_cv.notify_all();
    }

private:
    void Record(char kind, int job, int channel = -1, int block = -1)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_trace.push_back({kind, job, channel, block, std::this_thread::get_id()});
        m_cv.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Event> m_trace;
    bool m_done = false;
    bool m_held = false;
    bool m_waitingInHold = false;
    int m_block = -1;
};
