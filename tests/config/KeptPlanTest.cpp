// The output plan is kept between questions: it must follow every change it depends on, belong
// to one configuration only, and be safe to ask for from two threads.
#include <thread>

#include "ConfigTestSupport.h"

namespace
{
std::vector<std::string> Targets(const PcmMode& c)
{
    std::vector<wxString> paths;
    for (unsigned int job = 0; job < c.GetJobCount(); ++job)
        for (int number : c.GetJobTargets(job))
            paths.push_back(c.GetTargetPath(number));
    return Names(paths);
}
} // namespace

TEST(KeptPlan, FollowsEveryChangeAndStaysWithItsConfiguration)
{
    TempFolder tmp;
    const std::string in = tmp.MakeDir("in");
    for (const char* f : {"a.wav", "take.L.wav", "take.R.wav"})
        ASSERT_TRUE(WriteRampFile(in + "/" + f, 44100, 1, 8));
    PcmMode c;
    ASSERT_EQ(c.AddInputFile(wxFileName(in + "/a.wav"), false), 0);
    c.SetPostfix("-x");
    EXPECT_EQ(Targets(c), (std::vector<std::string>{"a-x.wav"}));

    ASSERT_EQ(c.AddInputFile(wxFileName(in + "/take.L.wav"), true), 0);
    EXPECT_EQ(Targets(c), (std::vector<std::string>{"a-x.wav", "take-x.wav"}));
    c.SetBatchMode(SRC_BATCH_NORMAL);
    EXPECT_EQ(Targets(c), (std::vector<std::string>{"a-x.wav", "take.L-x.wav", "take.R-x.wav"}));
    c.SetPostfix("-y");
    c.m_format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    EXPECT_EQ(Targets(c)[0], "a-y.aiff");

    // A copy starts from its own inputs; changing either leaves the other's plan alone.
    PcmMode copy(c);
    ASSERT_TRUE(copy.RemoveInputFile(0));
    EXPECT_EQ(copy.GetJobCount(), 2u);
    EXPECT_EQ(c.GetJobCount(), 3u);
    c = copy;
    EXPECT_EQ(c.GetJobCount(), 2u);
    c.RemoveInputFiles({0, 1, 7});
    EXPECT_EQ(c.GetJobCount(), 0u);
    EXPECT_EQ(copy.GetJobCount(), 2u);

    // The check reads the inputs again: a file that became stereo gives two Split files.
    PcmMode split;
    ASSERT_EQ(split.AddInputFile(wxFileName(in + "/a.wav"), false), 0);
    split.SetBatchMode(SRC_BATCH_SPLIT);
    split.SetDestination(tmp / "out");
    EXPECT_EQ(split.GetOutputPlan().GetOutputs().size(), 1u);
    ASSERT_TRUE(WriteRampFile(in + "/a.wav", 44100, 2, 8));
    EXPECT_EQ(split.Check(false), 0);
    EXPECT_EQ(split.GetOutputPlan().GetOutputs().size(), 2u);
    EXPECT_EQ(split.GetTargetPath(1), wxString(tmp / "out/a-src.2.wav"));
}

// A conversion thread and the window may both ask a configuration that has no plan yet.
TEST(KeptPlan, TwoThreadsAskingAtOnceSeeOnePlan)
{
    TempFolder tmp;
    std::vector<wxFileName> files;
    for (int i = 0; i < 64; ++i)
    {
        const std::string path = tmp / ("t" + std::to_string(i) + ".wav");
        ASSERT_TRUE(WriteRampFile(path, 44100, 1 + i % 3, 8));
        files.push_back(wxFileName(path));
    }
    PcmMode source;
    ASSERT_EQ(source.AddInputFiles(files, false), 0);
    source.SetBatchMode(SRC_BATCH_SPLIT);
    for (int round = 0; round < 20; ++round)
    {
        const PcmMode c(source); // no plan yet
        size_t outputs[2] = {0, 0};
        wxString last[2];
        auto ask = [&c, &outputs, &last](int k)
        {
            outputs[k] = c.GetOutputPlan().GetOutputs().size();
            last[k] = c.GetTargetPath((int)outputs[k] - 1);
        };
        std::thread other(ask, 1);
        ask(0);
        other.join();
        EXPECT_EQ(outputs[0], 127u);
        EXPECT_EQ(outputs[1], 127u);
        EXPECT_EQ(last[0], last[1]);
    }
}
