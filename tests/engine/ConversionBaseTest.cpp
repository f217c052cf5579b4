#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/timer.h>

#include "SrcConfiguration.h"
#include "SrcConversionBase.h"
#include "TempFolder.h"

namespace
{
// Only what the conversion base asks of a configuration.
class FakeConfiguration : public SrcConfiguration
{
public:
    unsigned int jobs = 3;

    wxString GetModuleName() const override { return "P2P"; }
    wxString GetModuleVersion() const override { return "1"; }
    int GetTargetRate() const override { return 44100; }
    int SetTargetRate(int) override { return 0; }
    float GetTargetBitsPerSample() const override { return 16; }
    uint64_t GetMaxTargetFileSize() const override { return ~uint64_t(0); }
    int ListTargetConflicts(wxArrayString&, wxArrayString&) const override { return 0; }
    unsigned int GetJobCount() const override { return jobs; }
    wxString& Describe(wxString& out, int job) const override
    {
        out += job < 0 ? wxString("whole configuration") : wxString::Format("lines of job %i", job);
        return out;
    }
};

// One block of one channel per job; reports each job as the conversions do.
class FakeConversion : public SrcConversionBase
{
public:
    using SrcConversionBase::SrcConversionBase;
    ~FakeConversion() override { StopConversion(); }

    int reads = 0; // conversion thread only; read after the run

protected:
    bool BeginJob(int job) override
    {
        if (!SrcConversionBase::BeginJob(job))
            return false;
        SetChannelCount(1);
        return true;
    }
    bool ReadBlock(int) override
    {
        ++reads;
        return true;
    }
    bool ProcessChannel(int, int) override { return true; }
    bool WriteBlock(int job) override
    {
        SetProgress(256, 1, 1, 44100, job);
        return false;
    }
    bool EndJob(int job) override
    {
        PostJobDone(job);
        return true;
    }
};

// The owner: runs a console event loop until the run has ended, and deletes the conversion
// in its all-jobs-done handler, as the main window and the window-less runner do.
class Owner : public wxEvtHandler
{
public:
    std::vector<int> jobsDone;
    int allDone = 0;
    int readsAtEnd = -1;
    uint32_t lastJobIndex = 99;
    FakeConversion* conversion = nullptr;

    Owner()
    {
        Bind(SrcEvtJobDone, [this](wxThreadEvent& e) { jobsDone.push_back(e.GetInt()); });
        Bind(SrcEvtAllJobsDone,
             [this](wxThreadEvent&)
             {
                 ++allDone;
                 readsAtEnd = conversion->reads;
                 lastJobIndex = conversion->GetProgress().jobIndex;
                 delete conversion;
                 conversion = nullptr;
                 m_loop->Exit();
             });
    }

    // False when the run did not end within a generous bound.
    bool RunUntilAllDone()
    {
        std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
        m_loop = loop.get();
        wxEventLoopActivator activate(m_loop);
        wxTimer guard;
        bool timedOut = false;
        guard.Bind(wxEVT_TIMER,
                   [&](wxTimerEvent&)
                   {
                       timedOut = true;
                       m_loop->Exit();
                   });
        guard.StartOnce(30000);
        if (conversion->Create() != 0 || conversion->Run() != 0)
            return false;
        m_loop->Run();
        return !timedOut;
    }

private:
    wxEventLoopBase* m_loop = nullptr;
};

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}
} // namespace

// Every job creates its missing folder first: the first job makes it, the later ones find it.
// The whole summary is logged once, at construction, before any job's lines.
TEST(ConversionBase, JobsReportTheirOwnIndexThenTheRunEnds)
{
    FakeConfiguration config;
    const TempFolder folder;
    const wxString root = wxString::FromUTF8(folder.Path().c_str());
    config.SetDestination(root + "/out");

    Owner owner;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    owner.conversion = new FakeConversion(&owner, &config);
    FakeConversion& conversion = *owner.conversion;
    EXPECT_EQ(conversion.GetJobCount(), 3);
    {
        const SrcProgressSnapshot p = conversion.GetProgress();
        EXPECT_EQ(p.framesPerBlock + p.blocksDone + p.blocksTotal + p.sampleRate + p.jobIndex + p.jobCount, 0u);
    }
    std::cout.flush();
    std::string atConstruction = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();

    ASSERT_TRUE(owner.RunUntilAllDone());
    std::cout.flush();
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(Count(atConstruction, "==== Conversion summary: ====\nwhole configuration"), 1u);
    EXPECT_EQ(Count(atConstruction, "Summary for job"), 0u);
    EXPECT_EQ(Count(out, "==== Conversion summary"), 0u);
    EXPECT_EQ(Count(out, "---- Summary for job 1: ----\nlines of job 0"), 1u);
    EXPECT_EQ(Count(out, "---- Summary for job 3: ----\nlines of job 2"), 1u);
    EXPECT_EQ(err, "");
    EXPECT_TRUE(wxDirExists(root + "/out"));
    EXPECT_EQ(owner.jobsDone, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(owner.allDone, 1);
    EXPECT_EQ(owner.lastJobIndex, 2u);
}

// A destination that cannot be made (its parent is a file): every job says so and is skipped,
// no job is reported done, and the run still ends with its one event.
TEST(ConversionBase, DestinationThatCannotBeCreated)
{
    const TempFolder folder;
    const wxString root = wxString::FromUTF8(folder.Path().c_str());
    std::ofstream(folder / "blocker") << "a file, not a folder";
    FakeConfiguration config;
    config.SetDestination(root + "/blocker/out");

    Owner owner;
    testing::internal::CaptureStderr();
    owner.conversion = new FakeConversion(&owner, &config);
    ASSERT_TRUE(owner.RunUntilAllDone());
    std::string err = testing::internal::GetCapturedStderr();

    std::string line = "Can not create target directory (\"" + (root + "/blocker/out").ToStdString() + "\").\n";
    EXPECT_EQ(Count(err, line), 3u) << err;
    EXPECT_EQ(Count(err, "\n"), 3u) << err;
    EXPECT_TRUE(owner.jobsDone.empty());
    EXPECT_EQ(owner.allDone, 1);
    EXPECT_EQ(owner.readsAtEnd, 0);
}
