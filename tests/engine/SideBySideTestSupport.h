#pragma once
// Support of the tests of jobs side by side: the order of the job-done events, the order of
// the jobs' lines in the log, the bytes of two runs' targets, and the fixed cycle of seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <wx/event.h>

#include "FolderEntries.h"
#include "QDspRandomSeed.h"
#include "SrcConversionBase.h"

namespace sidetest
{

// Records the jobs of the job-done events in the order they come.
class JobOrder : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* event) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (event->GetEventType() == SrcEvtJobDone)
                jobs.push_back(static_cast<wxThreadEvent*>(event)->GetInt());
            else if (event->GetEventType() == SrcEvtAllJobsDone)
                ended = true;
        }
        delete event;
        m_cv.notify_all();
    }
    template <typename Until> bool Wait(Until until)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(120), [&] { return until(); });
    }
    std::vector<int> jobs;
    bool ended = false;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

struct SideRun
{
    std::vector<int> jobs;
    std::string out, err;
};

// Runs config with `side` jobs at once (1: one after another); stopAfter > 0 stops the run
// once that many jobs are done. blockSize 0 keeps the conversion's own.
template <class Conversion, class Configuration>
SideRun RunSide(Configuration& config, int side, int stopAfter = 0, int blockSize = 0)
{
    SideRun r;
    JobOrder order;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        Conversion conversion(&order, &config);
        conversion.SetCoefficientDirectory(KORVANE_COEFF_DIR);
        conversion.SetSideJobs(side);
        if (blockSize > 0)
            conversion.SetBlockSize(blockSize);
        if (conversion.Create() == 0 && conversion.Run() == 0)
        {
            if (stopAfter > 0)
            {
                EXPECT_TRUE(
                    order.Wait([&] { return static_cast<int>(order.jobs.size()) >= stopAfter || order.ended; }));
                conversion.Stop();
            }
            EXPECT_TRUE(order.Wait([&] { return order.ended; }));
        }
    }
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    r.jobs = order.jobs;
    return r;
}

inline std::vector<int> JobsUpTo(int jobs)
{
    std::vector<int> all;
    for (int job = 0; job < jobs; ++job)
        all.push_back(job);
    return all;
}

inline std::vector<size_t> FindAll(const std::string& log, const std::string& text)
{
    std::vector<size_t> at;
    for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1))
        at.push_back(p);
    return at;
}

// The same bytes in both files, and more than a header in them.
inline void ExpectSameBytes(const std::string& path, const std::string& reference)
{
    const std::string target = FileBytes(path);
    EXPECT_GT(target.size(), 44u) << path;
    const std::string ref = FileBytes(reference);
    size_t at = 0;
    while (at < target.size() && at < ref.size() && target[at] == ref[at])
        ++at;
    EXPECT_TRUE(target == ref) << path << ": " << target.size() << " " << ref.size() << " first diff " << at;
}

// Every job's lines lie between the end of the job before and the summary of the next, all
// after the conversion's summary.
inline void ExpectLinesInJobOrder(const std::string& log, int jobs)
{
    std::vector<size_t> order;
    for (int job = 1; job <= jobs; ++job)
    {
        const std::vector<size_t> summary = FindAll(log, "---- Summary for job " + std::to_string(job) + ":");
        const std::vector<size_t> done =
            FindAll(log, "Job " + std::to_string(job) + " of " + std::to_string(jobs) + " processed.");
        ASSERT_EQ(summary.size(), 1u) << log;
        ASSERT_EQ(done.size(), 1u) << log;
        order.push_back(summary[0]);
        order.push_back(done[0]);
    }
    for (size_t i = 1; i < order.size(); ++i)
        ASSERT_LT(order[i - 1], order[i]) << i << "\n" << log;
    EXPECT_LT(log.find("==== Conversion summary: ===="), order[0]);
}

// The stopped run ended some of the jobs, in job order; what it kept in folder is the targets
// of those jobs alone, each as the whole run wrote it.
template <class Configuration>
void ExpectOnlyWholeTargetsOfFinishedJobs(const SideRun& run, const Configuration& stopped, const std::string& folder,
                                          const Configuration& whole, int jobs)
{
    ASSERT_GE(run.jobs.size(), 1u);
    EXPECT_LT(run.jobs.size(), static_cast<size_t>(jobs)) << "the stop came too late to test anything";
    for (size_t i = 1; i < run.jobs.size(); ++i)
        EXPECT_LT(run.jobs[i - 1], run.jobs[i]);
    std::vector<std::string> kept;
    for (int job : run.jobs)
    {
        const std::string target = std::string(stopped.GetTargetPath(job).utf8_str());
        kept.push_back(target.substr(target.rfind('/') + 1));
        ExpectSameBytes(target, std::string(whole.GetTargetPath(job).utf8_str()));
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(FolderEntries(folder), kept);
}

// Fixed seeds from here on, and a way back to this place of their cycle, so that two runs
// draw the same seeds.
class SeedCycle
{
public:
    SeedCycle()
    {
        QDspSetFixedSeeds(true);
        for (int i = 0; i < 64; ++i)
            m_cycle.push_back(QDspRandomSeed());
    }
    ~SeedCycle() { QDspSetFixedSeeds(false); }
    void BackToStart()
    {
        const size_t at = std::find(m_cycle.begin(), m_cycle.end(), QDspRandomSeed()) - m_cycle.begin();
        for (size_t i = at + 1; i < m_cycle.size(); ++i)
            QDspRandomSeed();
    }

private:
    std::vector<uint32_t> m_cycle;
};

} // namespace sidetest
