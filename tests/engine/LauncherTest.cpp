// The launcher as the window drives it (questions asked before the conversion is made) and as
// the command line does (made first): what is asked when, what a refusal leaves, and a run that
// an accepted question lets go.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <sys/stat.h>

#include "ConversionTestSupport.h"
#include "P2PTestSupport.h"
#include "SrcConversionBase.h"
#include "SrcConversionLauncher.h"

using namespace p2ptest;

namespace
{
// Records the order of the launcher's calls; answers as told. Asked first, as the window does, the
// checks run on a thread of their own.
struct Asked
{
    // The tests compare this list as a whole, so a missing, extra, repeated or misplaced callback
    // fails them.
    std::vector<std::string> steps;
    // One reply serves both questions. The default refuses, so a test that wants a run must set
    // it.
    bool answer = false;
    // Overwritten by each question and left at 0 when none is asked, which is what the
    // inconsistent cases expect.
    size_t lastCount = 0;
    SrcConversionBase* started = nullptr;

    // The callbacks capture this object by pointer, so it has to outlive any use the launcher
    // makes of the returned questions.
    SrcLaunchQuestions Questions(wxEvtHandler* handler, bool makeFirst)
    {
        SrcLaunchQuestions q;
        q.makeBeforeConflicts = makeFirst;
        // Left unset for the made-first order, so those runs can record no "checking" step.
        if (!makeFirst)
            q.checking = [this](const std::function<void()>& work)
            {
                steps.push_back("checking");
                // Joining before the return means the work is complete when the callback ends, and
                // steps is never touched by two threads at once.
                std::thread(work).join();
            };
        q.make = [this, handler](const wxString& module, SrcConfiguration* c)
        {
            steps.push_back("make");
            return SrcConversionLauncher::NewConversion(handler, module, c);
        };
        q.acceptOverwrites = [this](const wxArrayString& list)
        {
            steps.push_back("overwrites");
            lastCount = list.size();
            return answer;
        };
        q.acceptCollisions = [this](const wxArrayString& list)
        {
            steps.push_back("collisions");
            lastCount = list.size();
            return answer;
        };
        q.starting = [this](SrcConversionBase& c)
        {
            steps.push_back("starting");
            started = &c;
        };
        return q;
    }
};
} // namespace

// Each row refuses at a different point and compares the result code, the callback order and the
// length of the list shown.
TEST(Launcher, QuestionsComeBeforeOrAfterTheConversionIsMadeAndARefusalLeavesItIdle)
{
    UseTestHome();
    TempFolder dir;
    StartQuestions made;
    ASSERT_TRUE(made.Make(dir.Path()));
    // References into made, which therefore has to live as long as the table that points at them.
    SrcConfigurationP2P &overwrite = made.overwrite, &collision = made.collision, &mixed = made.mixed;

    convtest::EventCatcher events(60);
    // The two mixed rows show that an inconsistent configuration is turned down before "make" and
    // before any question, even when the conversion is to be made first.
    const struct
    {
        SrcConfigurationP2P* configuration;
        bool makeFirst;
        int result;
        std::vector<std::string> steps;
        size_t listed;
    } cases[] = {
        {&overwrite, false, SRC_SIMPLE_CONVERSION_OVERWRITES, {"checking", "overwrites"}, 2},
        {&overwrite, true, SRC_SIMPLE_CONVERSION_OVERWRITES, {"make", "overwrites"}, 2},
        {&collision, false, SRC_SIMPLE_CONVERSION_COLLISIONS, {"checking", "collisions"}, 3},
        {&mixed, false, SRC_SIMPLE_CONVERSION_INCONSISTENT, {"checking"}, 0},
        {&mixed, true, SRC_SIMPLE_CONVERSION_INCONSISTENT, {}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.result << (c.makeFirst ? " made first" : " asked first"));
        SrcConversionLauncher launcher;
        Asked asked;
        int r = -1;
        testing::internal::CaptureStdout();
        r = launcher.Start(c.configuration, asked.Questions(&events, c.makeFirst));
        // Fetched before the first expectation, so that the capture is closed again for the next
        // row.
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(asked.steps, c.steps);
        EXPECT_EQ(asked.lastCount, c.listed);
        EXPECT_FALSE(launcher.IsRunning());
        // Only a conversion that was made logs its summary.
        EXPECT_EQ(out.find("==== Conversion summary: ====") != std::string::npos, c.makeFirst && c.listed > 0) << out;
        if (c.result == SRC_SIMPLE_CONVERSION_INCONSISTENT)
        {
            EXPECT_NE(launcher.GetCheckResult(), 0);
            EXPECT_EQ(launcher.GetCheckResult(), c.configuration->Check(false));
        }
    }
    // One catcher serves all rows, so a single conversion that ran despite a refusal would show
    // here.
    EXPECT_EQ(events.allDone, 0);
    // A null configuration is rejected with no callback set at all.
    EXPECT_EQ(SrcConversionLauncher().Start(nullptr, SrcLaunchQuestions()), SRC_SIMPLE_CONVERSION_INCONSISTENT);
}

// The planted target comes from a much shorter tone than the source, 10 against 3000, so a changed
// frame count proves the replacement.
TEST(Launcher, AnAcceptedOverwriteRunsAndReplacesTheTarget)
{
    UseTestHome();
    TempFolder dir;
    ASSERT_TRUE(WritePcmFile(dir / "a.wav", kFloatWav, 44100, {Tone(3000)}));
    SrcConfigurationP2P config;
    ASSERT_TRUE(Configure(config, {dir / "a.wav"}, dir / "out", SRC_BATCH_NORMAL, kFloatWav, 44100));
    // The folder has to exist before the old target can be planted in it.
    ASSERT_EQ(mkdir((dir / "out").c_str(), 0777), 0);
    ASSERT_TRUE(WritePcmFile(TargetOf(config, 0), kFloatWav, 44100, {Tone(10)}));
    const int framesBefore = FramesOf(TargetOf(config, 0));

    convtest::EventCatcher events(60);
    SrcConversionLauncher launcher;
    Asked asked;
    asked.answer = true;
    int r = -1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r = launcher.Start(&config, asked.Questions(&events, false));
    // Comes before Finish and is refused. The steps expected below hold one round only, so this
    // second call must not ask or make anything.
    EXPECT_EQ(launcher.Start(&config, asked.Questions(&events, false)), SRC_SIMPLE_CONVERSION_ALREADY_RUNNING);
    EXPECT_TRUE(events.WaitAllDone());
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // Checked only after both captures are closed: a failed ASSERT leaves the test at once, and a
    // capture still open would break the next one.
    ASSERT_EQ(r, SRC_SIMPLE_CONVERSION_OK) << err;
    EXPECT_EQ(asked.steps, std::vector<std::string>({"checking", "overwrites", "make", "starting"}));
    // Compared before Finish, while the launcher still holds the conversion it announced.
    EXPECT_EQ(asked.started, launcher.GetConversion());
    EXPECT_EQ(events.jobsDone, 1);
    launcher.Finish();
    EXPECT_FALSE(launcher.IsRunning());
    EXPECT_NE(FramesOf(TargetOf(config, 0)), framesBefore);
}
