// The window-less runner inside a console event loop, with a stand-in for the command line
// as its next handler: result codes, conflicts, the block-size setting, progress lines, and
// a super batch of two configurations from start to end.
#include <gtest/gtest.h>

#include <regex>

#include <wx/evtloop.h>

#include "P2PTestSupport.h"
#include "SrcConfigurationSuperBatch.h"
#include "SrcLogMessage.h"
#include "SrcSimpleConversion.h"

using namespace p2ptest;

namespace
{

// What the command line does with the runner: start the super batch's current entry, and on
// SrcEvtAllJobsDone remove it and start the next; leave the loop when none is left.
class CommandLineStandIn : public wxEvtHandler
{
public:
    CommandLineStandIn(SrcSimpleConversion& runner, SrcConfigurationSuperBatch& batch)
        : m_runner(runner), m_batch(batch)
    {
        Bind(SrcEvtAllJobsDone, &CommandLineStandIn::OnAllJobsDone, this);
        m_runner.SetNextHandler(this);
    }
    ~CommandLineStandIn() override { m_runner.SetNextHandler(nullptr); }

    // Runs the whole super batch; false when the loop had to be cut short.
    bool Run()
    {
        wxConsoleEventLoop loop;
        m_loop = &loop;
        wxTimer guard;
        guard.Bind(wxEVT_TIMER,
                   [&](wxTimerEvent&)
                   {
                       timedOut = true;
                       loop.Exit();
                   });
        guard.StartOnce(120000);
        StartNext();
        if (m_batch.Current())
            loop.Run();
        m_loop = nullptr;
        return !timedOut;
    }

    std::vector<int> results;
    int finished = 0;
    int failedJobs = 0;
    int secondStart = -1; // what a Start while running gave
    bool timedOut = false;

private:
    void StartNext()
    {
        while (SrcConfiguration* current = m_batch.Current())
        {
            const int result = m_runner.Start(current);
            results.push_back(result);
            if (result == SRC_SIMPLE_CONVERSION_OK)
            {
                if (secondStart < 0)
                    secondStart = m_runner.Start(current);
                return;
            }
            m_batch.RemoveCurrent();
        }
        if (m_loop)
            m_loop->Exit();
    }
    void OnAllJobsDone(wxThreadEvent&)
    {
        ++finished;
        failedJobs += m_runner.GetFailedJobCount();
        m_batch.RemoveCurrent();
        StartNext();
    }

    SrcSimpleConversion& m_runner;
    SrcConfigurationSuperBatch& m_batch;
    wxEventLoopBase* m_loop = nullptr;
};

struct Captured
{
    std::string out;
    std::string err;
};

template <typename F> Captured Capture(F f)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    Captured c;
    c.out = testing::internal::GetCapturedStdout();
    c.err = testing::internal::GetCapturedStderr();
    return c;
}

// Positions of the lines that hold `text`, in order.
std::vector<size_t> Find(const std::string& log, const std::string& text)
{
    std::vector<size_t> at;
    for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1))
        at.push_back(p);
    return at;
}

TEST(Runner, ResultTexts)
{
    const std::pair<int, const char*> texts[] = {
        {0, "No error."},
        {1, "Configuration inconsistent."},
        {2, "Conversion already running."},
        {3, "Unknown configuration."},
        {4, "No error."},
        {5, "No error."},
        {6, "Overwrites detected."},
        {7, "Collisions detected."},
        {8, "Conversion thread could not be started."},
        {-1, "No error."},
        {99, "No error."},
    };
    for (const auto& t : texts)
        EXPECT_EQ(SrcSimpleConversion::GetErrorText(t.first), t.second) << t.first;
}

TEST(Runner, ProgressLinesReportEachNewTenthOnceAndStayFinite)
{
    struct Case
    {
        uint32_t done, total, rate;
        double elapsed;
        int lastBefore;
        const char* line; // nullptr: nothing logged
        int lastAfter;
    };
    // 10 blocks of 44100 frames at 44.1 kHz: 10 s of audio.
    const Case cases[] = {
        {5, 10, 44100, 2.5, 4, "50% remaining time: 00:00:02 speed: 2.000000 [s/s]", 5},
        {5, 10, 44100, 2.5, 5, nullptr, 5},
        {0, 10, 44100, 0.0, 0, nullptr, 0},
        {1, 10, 44100, 0.0, 0, "10% remaining time: 00:00:00 speed: 1000.000000 [s/s]", 1},
        {13, 10, 44100, 4.0, 9, "100% remaining time: 00:00:00 speed: 2.500000 [s/s]", 10},
        {3, 10, 0, 1.0, 0, "30% remaining time: 00:00:00 speed: 0.000000 [s/s]", 3},
        {3, 0, 44100, 1.0, 0, nullptr, 0},
        {2, 10, 44100, 1.0, 9, nullptr, 2}, // a new job starts its tenths afresh
        {9, 10, 44100, 3600.0 * 9, 2, "90% remaining time: 01:00:00 speed: 0.000278 [s/s]", 9},
    };
    for (const Case& c : cases)
    {
        SrcJobProgress p;
        p.framesPerBlock = 44100;
        p.blocksDone = c.done;
        p.blocksTotal = c.total;
        p.sampleRate = c.rate;
        int last = c.lastBefore;
        wxString line;
        const bool logged = SrcSimpleConversion::ProgressLine(p, c.elapsed, last, line);
        SCOPED_TRACE(testing::Message() << c.done << "/" << c.total << " after " << c.elapsed << " s");
        EXPECT_EQ(logged, c.line != nullptr);
        if (c.line)
        {
            EXPECT_EQ(line.ToStdString(), c.line);
        }
        EXPECT_EQ(last, c.lastAfter);
    }
}

TEST(Runner, BlockSizeComesFromTheSettingsWithinItsRange)
{
    UseTestHome();
    struct Case
    {
        long stored; // 0x7fffffff: key missing
        int expected;
        bool warning;
    };
    const Case cases[] = {
        {0x7fffffff, 32896, false}, {4096, 4096, false},  {256, 256, false},
        {65536, 65536, false},      {0, 32896, true},     {-1, 32896, true},
        {255, 32896, true},         {65537, 32896, true}, {1L << 40, 32896, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        SrcThePreferences().DeleteEntry("/Settings/BufferSizeP2P");
        if (c.stored != 0x7fffffff)
            SrcThePreferences().Write("/Settings/BufferSizeP2P", c.stored);
        int size = 0;
        const Captured log = Capture([&] { size = SrcSimpleConversion::ReadBlockSize("P2P"); });
        EXPECT_EQ(size, c.expected);
        EXPECT_EQ(log.out.find("[warning] Block size ") != std::string::npos, c.warning) << log.out;
    }
    SrcThePreferences().DeleteEntry("/Settings/BufferSizeP2P");
}

// The last configuration of a super batch runs first; each logs its summary, its start,
// every job's summary and end, and its own end, before the next begins.
TEST(Runner, SuperBatchRunsEveryConfigurationToItsEnd)
{
    UseTestHome();
    TempFolder dir;
    ASSERT_TRUE(WritePcmFile(dir / "one.wav", kFloatWav, 48000, {Tone(30000), Tone(30000)}));
    ASSERT_TRUE(WritePcmFile(dir / "two.wav", kFloatWav, 44100, {Tone(20000)}));
    ASSERT_TRUE(WritePcmFile(dir / "three.wav", kFloatWav, 44100, {Tone(10000)}));
    SrcConfigurationP2P first, second;
    ASSERT_TRUE(Configure(first, {dir / "one.wav"}, dir / "first", SRC_BATCH_NORMAL, kFloatWav, 44100));
    ASSERT_TRUE(Configure(second, {dir / "two.wav", dir / "three.wav"}, dir / "second", SRC_BATCH_NORMAL,
                          SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100));
    SrcConfigurationSuperBatch batch;
    ASSERT_EQ(batch.Add(first, false), 0);
    ASSERT_EQ(batch.Add(second, false), 0);

    SrcSimpleConversion runner;
    CommandLineStandIn commandLine(runner, batch);
    const Captured log = Capture([&] { ASSERT_TRUE(commandLine.Run()); });
    EXPECT_EQ(commandLine.results, std::vector<int>({0, 0}));
    EXPECT_EQ(commandLine.secondStart, SRC_SIMPLE_CONVERSION_ALREADY_RUNNING);
    EXPECT_EQ(commandLine.finished, 2);
    EXPECT_EQ(commandLine.failedJobs, 0);
    EXPECT_EQ(batch.GetCount(), 0u);
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_EQ(log.err, "");

    // The order of the lines. Each thread logs in its own order (the conversion thread its
    // summaries and latency, the main thread the start and the ends); between them, a job's
    // end follows its summary, and a configuration starts only after the previous one ended.
    const std::vector<size_t> summaries = Find(log.out, "==== Conversion summary: ====");
    const std::vector<size_t> starts = Find(log.out, "Starting conversion...");
    const std::vector<size_t> ends = Find(log.out, "All jobs processed.");
    const std::vector<size_t> job1 = Find(log.out, "---- Summary for job 1: ----");
    const std::vector<size_t> job2 = Find(log.out, "---- Summary for job 2: ----");
    const std::vector<size_t> done11 = Find(log.out, "Job 1 of 1 processed. Elapsed time: 00:00:");
    const std::vector<size_t> done12 = Find(log.out, "Job 1 of 2 processed. Elapsed time: 00:00:");
    const std::vector<size_t> done22 = Find(log.out, "Job 2 of 2 processed. Elapsed time: 00:00:");
    const std::vector<size_t> latency = Find(log.out, "SRC filter has a latency of ");
    ASSERT_EQ(summaries.size(), 2u) << log.out;
    ASSERT_EQ(starts.size(), 2u);
    ASSERT_EQ(ends.size(), 2u);
    ASSERT_EQ(job1.size(), 2u);
    ASSERT_EQ(job2.size(), 1u);
    ASSERT_EQ(done11.size(), 1u);
    ASSERT_EQ(done12.size(), 1u);
    ASSERT_EQ(done22.size(), 1u);
    ASSERT_EQ(latency.size(), 1u);
    const std::vector<size_t> secondRun = {summaries[0], starts[0], job1[0], done12[0], ends[0]};
    const std::vector<size_t> secondJob2 = {starts[0], job2[0], done22[0], ends[0]};
    const std::vector<size_t> firstRun = {ends[0], summaries[1], starts[1], job1[1], latency[0], done11[0], ends[1]};
    for (const std::vector<size_t>* chain : {&secondRun, &secondJob2, &firstRun})
        for (size_t i = 1; i < chain->size(); ++i)
            EXPECT_LT((*chain)[i - 1], (*chain)[i]) << "step " << i << "\n" << log.out;
    EXPECT_LT(job1[0], job2[0]);
    EXPECT_LT(done12[0], done22[0]);
    // Progress lines, if a tick saw any: whole tenths above 0 and never above 100.
    const std::regex progress("\\} (\\d+)% remaining time: \\d\\d:\\d\\d:\\d\\d speed: [0-9.]+ \\[s/s\\]");
    for (std::sregex_iterator it(log.out.begin(), log.out.end(), progress), end; it != end; ++it)
    {
        const int percent = std::stoi((*it)[1]);
        EXPECT_GT(percent, 0);
        EXPECT_LE(percent, 100);
        EXPECT_EQ(percent % 10, 0);
    }

    EXPECT_EQ(FramesOf(TargetOf(first, 0)) > 30000 * 44100 / 48000, true);
    EXPECT_EQ(FramesOf(TargetOf(second, 0)), 10000); // three.wav sorts first
    EXPECT_EQ(FramesOf(TargetOf(second, 1)), 20000);
}

// The end of each job is logged by the conversion thread before the next job's summary, so
// every job's lines stay together in job order, run after run; a race would show within a few
// runs of tiny jobs. Mixed rates give jobs with and without a converter.
TEST(Runner, EachJobsEndComesBeforeTheNextJobsLines)
{
    UseTestHome();
    TempFolder dir;
    const int rates[] = {44100, 48000, 44100, 96000, 44100, 48000};
    std::vector<std::string> inputs;
    for (size_t i = 0; i < std::size(rates); ++i)
    {
        inputs.push_back(dir / ("in" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(WritePcmFile(inputs.back(), kFloatWav, rates[i], {Tone(300)}));
    }
    const int jobs = static_cast<int>(inputs.size());
    for (int run = 0; run < 25; ++run)
    {
        SCOPED_TRACE(run);
        SrcConfigurationP2P config;
        ASSERT_TRUE(Configure(config, inputs, dir / ("out" + std::to_string(run)), SRC_BATCH_NORMAL, kFloatWav, 44100));
        SrcConfigurationSuperBatch batch;
        ASSERT_EQ(batch.Add(config, false), 0);
        SrcSimpleConversion runner;
        CommandLineStandIn commandLine(runner, batch);
        const Captured log = Capture([&] { ASSERT_TRUE(commandLine.Run()); });
        ASSERT_EQ(commandLine.failedJobs, 0) << log.err;
        std::vector<size_t> order;
        for (int job = 1; job <= jobs; ++job)
        {
            const std::vector<size_t> summary = Find(log.out, "---- Summary for job " + std::to_string(job) + ": ----");
            const std::vector<size_t> done =
                Find(log.out,
                     "Job " + std::to_string(job) + " of " + std::to_string(jobs) + " processed. Elapsed time: 00:00:");
            ASSERT_EQ(summary.size(), 1u) << log.out;
            ASSERT_EQ(done.size(), 1u) << log.out;
            order.push_back(summary[0]);
            order.push_back(done[0]);
        }
        order.push_back(Find(log.out, "All jobs processed.").at(0));
        for (size_t i = 1; i < order.size(); ++i)
            ASSERT_LT(order[i - 1], order[i]) << "line " << i << "\n" << log.out;
    }
}

// A configuration that a check refuses leaves the runner idle; the next one runs.
TEST(Runner, RefusedConfigurationsLeaveTheRunnerReady)
{
    UseTestHome();
    TempFolder dir;
    StartQuestions made;
    ASSERT_TRUE(made.Make(dir.Path()));
    SrcConfigurationP2P &overwrite = made.overwrite, &collision = made.collision, &mixed = made.mixed;

    class OtherMode : public SrcConfigurationP2P
    {
    public:
        wxString GetModuleName() const override { return "XYZ"; }
    } unknown;
    Configure(unknown, {dir / "a.wav"}, dir / "unknown", SRC_BATCH_NORMAL, kFloatWav, 44100);

    SrcSimpleConversion runner;
    int r = -1;
    Captured log = Capture([&] { r = runner.Start(&overwrite); });
    EXPECT_EQ(r, SRC_SIMPLE_CONVERSION_OVERWRITES);
    EXPECT_NE(log.err.find("The following overwrites have been detected:\n[source]      " + dir / "a.wav" +
                           "\n[destination] " + TargetOf(overwrite, 0) +
                           "\nConversion aborted. If you don't care about overwrites you can\nset Korvane into "
                           "tolerant mode. See help for more information.\n"),
              std::string::npos)
        << log.err;
    EXPECT_FALSE(runner.IsRunning());

    log = Capture([&] { r = runner.Start(&collision); });
    EXPECT_EQ(r, SRC_SIMPLE_CONVERSION_COLLISIONS);
    EXPECT_NE(log.err.find("The following collisions have been detected:\n[source a]    " + dir / "a.aiff" +
                           "\n[source b]    " + dir / "a.wav" + "\n[destination] " + TargetOf(collision, 0) + "\n"),
              std::string::npos)
        << log.err;

    log = Capture([&] { r = runner.Start(&mixed); });
    EXPECT_EQ(r, SRC_SIMPLE_CONVERSION_INCONSISTENT);
    log = Capture([&] { r = runner.Start(&unknown); });
    EXPECT_EQ(r, SRC_SIMPLE_CONVERSION_UNKNOWN_CONFIGURATION);
    EXPECT_NE(log.err.find("Unknown configuration."), std::string::npos);
    EXPECT_FALSE(runner.IsRunning());

    // Tolerant: both run, the existing target is replaced.
    runner.SetIgnoreOverwrites(true);
    runner.SetIgnoreCollisions(true);
    SrcConfigurationSuperBatch batch;
    ASSERT_EQ(batch.Add(overwrite, false), 0);
    ASSERT_EQ(batch.Add(collision, false), 0);
    CommandLineStandIn commandLine(runner, batch);
    log = Capture([&] { ASSERT_TRUE(commandLine.Run()); });
    EXPECT_EQ(commandLine.results, std::vector<int>({0, 0}));
    EXPECT_EQ(commandLine.finished, 2);
    EXPECT_EQ(FramesOf(TargetOf(overwrite, 0)), 3000);
}

// A job that cannot begin shows only as the conversion's error; the run still ends as usual,
// and the caller learns how many jobs did not finish (for its exit status).
TEST(Runner, FailedJobsAreCountedAndTheRunStillEnds)
{
    UseTestHome();
    TempFolder dir;
    ASSERT_TRUE(WritePcmFile(dir / "a.wav", kFloatWav, 48000, {Tone(3000)}));
    ASSERT_TRUE(WritePcmFile(dir / "b.wav", kFloatWav, 44100, {Tone(3000)}));
    SrcConfigurationP2P config;
    ASSERT_TRUE(Configure(config, {dir / "a.wav", dir / "b.wav"}, dir / "out", SRC_BATCH_NORMAL, kFloatWav, 44100));
    SrcConfigurationSuperBatch batch;
    ASSERT_EQ(batch.Add(config, false), 0);

    SrcThePreferences().Write("/Settings/CoeffDir", wxString::FromUTF8((dir / "no coefficients").c_str()));
    SrcSimpleConversion runner;
    CommandLineStandIn commandLine(runner, batch);
    const Captured log = Capture([&] { ASSERT_TRUE(commandLine.Run()); });
    SrcThePreferences().DeleteEntry("/Settings/CoeffDir");

    EXPECT_EQ(commandLine.finished, 1);
    EXPECT_EQ(commandLine.failedJobs, 1);
    EXPECT_NE(log.err.find("Allocation of sample rate converter failed with 1."), std::string::npos) << log.err;
    EXPECT_EQ(Find(log.out, "Job 2 of 2 processed.").size(), 1u);
    EXPECT_EQ(Find(log.out, "Job 1 of 2 processed.").size(), 0u);
    EXPECT_EQ(Find(log.out, "All jobs processed.").size(), 1u);
}

// A conversion whose thread cannot be made: a result of its own, and nothing left running.
TEST(Runner, AConversionThreadThatCannotStartIsReported)
{
    UseTestHome();
    TempFolder dir;
    ASSERT_TRUE(WritePcmFile(dir / "a.wav", kFloatWav, 44100, {Tone(3000)}));
    SrcConfigurationP2P config;
    ASSERT_TRUE(Configure(config, {dir / "a.wav"}, dir / "out", SRC_BATCH_NORMAL, kFloatWav, 44100));

    class Refused : public SrcConversionP2P
    {
    public:
        Refused(wxEvtHandler* handler, SrcConfigurationP2P* c, int create, int run)
            : SrcConversionP2P(handler, c), m_create(create), m_run(run)
        {
        }
        int Create() override { return m_create ? m_create : SrcConversionP2P::Create(); }
        int Run() override { return m_run ? m_run : SrcConversionP2P::Run(); }

    private:
        int m_create, m_run;
    };
    class Runner : public SrcSimpleConversion
    {
    public:
        int create = 0, run = 0;

    protected:
        SrcConversionBase* CreateConversion(const wxString& module, SrcConfiguration* c) override
        {
            if (!create && !run)
                return SrcSimpleConversion::CreateConversion(module, c);
            return new Refused(this, static_cast<SrcConfigurationP2P*>(c), create, run);
        }
    };

    for (const std::pair<int, int>& failure : {std::make_pair(4, 0), std::make_pair(0, 5)})
    {
        Runner runner;
        runner.create = failure.first;
        runner.run = failure.second;
        int r = -1;
        const Captured log = Capture([&] { r = runner.Start(&config); });
        EXPECT_EQ(r, SRC_SIMPLE_CONVERSION_THREAD_FAILED);
        EXPECT_NE(log.err.find("The conversion thread could not be started"), std::string::npos) << log.err;
        EXPECT_FALSE(runner.IsRunning());
    }
}

} // namespace
