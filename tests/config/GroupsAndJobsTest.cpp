#include "ConfigTestSupport.h"

namespace
{
std::vector<wxString> GroupPaths(const std::vector<SrcInputFileInfoPcm>& group)
{
    std::vector<wxString> paths;
    for (const auto& r : group)
        paths.push_back(r.GetFullPath());
    return paths;
}

std::vector<wxString> GroupPaths(const PcmMode& c, size_t group)
{
    std::vector<wxString> paths;
    for (size_t input : c.GetFileGroups()[group])
        paths.push_back(c.GetInputFiles()[input].GetFullPath());
    return paths;
}

std::vector<wxString> Targets(const PcmMode& c, int count)
{
    std::vector<wxString> targets;
    for (int i = 0; i < count; ++i)
        targets.push_back(c.GetTargetPath(i));
    return targets;
}

// drums.1.aif, drums.2.aif and the song pair are sets; solo.L.wav has no partner.
// intro.wav is stereo, every other file mono.
class SixFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        m_in = m_tmp.MakeDir("in");
        struct
        {
            const char* name;
            int channels;
            int format;
        } files[] = {
            {"song.R.wav", 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
            {"intro.wav", 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
            {"drums.2.aif", 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
            {"solo.L.wav", 1, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
            {"song.L.wav", 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
            {"drums.1.aif", 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        };
        for (const auto& f : files)
        {
            ASSERT_TRUE(WriteRampFile(m_in + "/" + f.name, 44100, f.channels, 16, f.format));
            ASSERT_EQ(m_config.AddInputFile(wxFileName(m_in + "/" + f.name), false), 0) << f.name;
        }
        m_config.SetDestination(m_tmp / "out");
        m_config.SetPostfix("-x");
    }
    TempFolder m_tmp;
    std::string m_in;
    PcmMode m_config;
};
} // namespace

TEST_F(SixFiles, GroupsFollowTheNamesWhateverTheBatchMode)
{
    ASSERT_EQ(m_config.GetInputFiles().size(), 6u);
    EXPECT_EQ(Names(GroupPaths(m_config.GetInputFiles())),
              (std::vector<std::string>{"drums.1.aif", "drums.2.aif", "intro.wav", "solo.L.wav", "song.L.wav",
                                        "song.R.wav"}));
    for (int mode : {SRC_BATCH_NORMAL, SRC_BATCH_SMART_INTERLEAVE, SRC_BATCH_INTERLEAVE_ALL, SRC_BATCH_SPLIT})
    {
        m_config.SetBatchMode(mode);
        m_config.RemoveInputFile(5);
        ASSERT_EQ(m_config.AddInputFile(wxFileName(m_in + "/song.R.wav"), false), 0);
        ASSERT_EQ(m_config.GetFileGroups().size(), 3u) << mode;
        EXPECT_EQ(Names(GroupPaths(m_config, 0)), (std::vector<std::string>{"intro.wav", "solo.L.wav"}));
        EXPECT_EQ(Names(GroupPaths(m_config, 1)), (std::vector<std::string>{"drums.1.aif", "drums.2.aif"}));
        EXPECT_EQ(Names(GroupPaths(m_config, 2)), (std::vector<std::string>{"song.L.wav", "song.R.wav"}));
    }
}

TEST_F(SixFiles, JobsAndTargetsPerBatchMode)
{
    struct
    {
        int mode;
        bool postfix;
        unsigned jobs;
        std::vector<std::string> targets; // output 0 up, then one past the last, which is empty
    } table[] = {
        {SRC_BATCH_SMART_INTERLEAVE, true, 4, {"intro-x.wav", "solo.L-x.wav", "drums-x.wav", "song-x.wav", ""}},
        {SRC_BATCH_NORMAL,
         true,
         6,
         {"drums.1-x.wav", "drums.2-x.wav", "intro-x.wav", "solo.L-x.wav", "song.L-x.wav", "song.R-x.wav", ""}},
        {SRC_BATCH_INTERLEAVE_ALL, true, 1, {"drums.1-x.wav", ""}},
        {SRC_BATCH_SPLIT,
         true,
         6,
         {"drums.1-x.1.wav", "drums.2-x.1.wav", "intro-x.1.wav", "intro-x.2.wav", "solo.L-x.1.wav", "song.L-x.1.wav",
          "song.R-x.1.wav", ""}},
        {SRC_BATCH_SPLIT,
         false,
         6,
         {"drums.1.1.wav", "drums.2.1.wav", "intro.1.wav", "intro.2.wav", "solo.L.1.wav", "song.L.1.wav",
          "song.R.1.wav", ""}},
        {7,
         true,
         6,
         {"drums.1-x.wav", "drums.2-x.wav", "intro-x.wav", "solo.L-x.wav", "song.L-x.wav", "song.R-x.wav", ""}},
    };
    for (const auto& e : table)
    {
        m_config.SetBatchMode(e.mode);
        m_config.SetPostfixEnabled(e.postfix);
        EXPECT_EQ(m_config.GetJobCount(), e.jobs) << e.mode;
        std::vector<wxString> targets = Targets(m_config, (int)e.targets.size());
        EXPECT_EQ(Names(targets), e.targets) << e.mode;
        for (const wxString& t : targets)
        {
            if (!t.empty())
            {
                EXPECT_EQ(wxFileName(t).GetPath(), m_tmp / "out");
            }
        }
        EXPECT_EQ(m_config.GetTargetPath(-1), "");
    }
}

TEST_F(SixFiles, JobInputsAndTargets)
{
    struct
    {
        int mode;
        unsigned job;
        std::vector<int> targets;
        std::vector<std::string> inputs;
    } table[] = {
        {SRC_BATCH_SMART_INTERLEAVE, 1, {1}, {"solo.L.wav"}},
        {SRC_BATCH_SMART_INTERLEAVE, 2, {2}, {"drums.1.aif", "drums.2.aif"}},
        {SRC_BATCH_SMART_INTERLEAVE, 3, {3}, {"song.L.wav", "song.R.wav"}},
        {SRC_BATCH_SMART_INTERLEAVE, 4, {}, {}},
        {SRC_BATCH_INTERLEAVE_ALL,
         0,
         {0},
         {"drums.1.aif", "drums.2.aif", "intro.wav", "solo.L.wav", "song.L.wav", "song.R.wav"}},
        {SRC_BATCH_SPLIT, 2, {2, 3}, {"intro.wav"}},
        {SRC_BATCH_SPLIT, 3, {4}, {"solo.L.wav"}},
        {SRC_BATCH_NORMAL, 5, {5}, {"song.R.wav"}},
        {SRC_BATCH_NORMAL, 6, {}, {}},
    };
    for (const auto& e : table)
    {
        m_config.SetBatchMode(e.mode);
        EXPECT_EQ(m_config.GetJobTargets(e.job), e.targets) << e.mode << " job " << e.job;
        std::vector<wxString> inputs;
        for (const SrcInputFileInfoPcm* r : m_config.GetJobInputs(e.job))
            inputs.push_back(r->GetFullPath());
        EXPECT_EQ(Names(inputs), e.inputs) << e.mode << " job " << e.job;
    }
}

TEST(Targets, ChannelExtensionsAndEmptyConfiguration)
{
    TempFolder tmp;
    PcmMode config;
    for (int mode : {SRC_BATCH_NORMAL, SRC_BATCH_SMART_INTERLEAVE, SRC_BATCH_INTERLEAVE_ALL, SRC_BATCH_SPLIT})
    {
        config.SetBatchMode(mode);
        EXPECT_EQ(config.GetJobCount(), mode == SRC_BATCH_INTERLEAVE_ALL ? 1u : 0u);
        EXPECT_EQ(config.GetTargetPath(0), "");
        EXPECT_TRUE(config.GetJobInputs(0).empty());
    }
    EXPECT_FALSE(config.RemoveInputFile(0));
    EXPECT_TRUE(config.RemoveInputFile(-1));

    // take.L and take.R: one target in Normal (a collision), one group in Smart Interleave.
    ASSERT_TRUE(WriteRampFile(tmp / "take.L", 44100, 1, 8));
    ASSERT_TRUE(WriteRampFile(tmp / "take.R", 44100, 1, 8));
    ASSERT_EQ(config.AddInputFile(wxFileName(tmp / "take.L"), true), 0);
    ASSERT_EQ(config.GetInputFiles().size(), 2u);
    config.SetDestination(tmp / "out");
    config.SetPostfix("-x");
    config.SetBatchMode(SRC_BATCH_NORMAL);
    EXPECT_EQ(config.GetTargetPath(0), tmp / "out/take-x.wav");
    EXPECT_EQ(config.GetTargetPath(1), tmp / "out/take-x.wav");
    config.SetBatchMode(SRC_BATCH_SMART_INTERLEAVE);
    EXPECT_EQ(config.GetJobCount(), 1u);
    EXPECT_EQ(config.GetTargetPath(0), tmp / "out/take-x.wav");
    config.m_format = 0x0F0002; // a major format without an extension
    EXPECT_EQ(config.GetTargetPath(0), tmp / "out/take-x.invalid");

    // Out-of-range removals change nothing.
    EXPECT_FALSE(config.RemoveInputFile(-2));
    EXPECT_FALSE(config.RemoveInputFile(2));
    EXPECT_EQ(config.GetInputFiles().size(), 2u);
    EXPECT_EQ(config.GetFileGroups().size(), 2u);
    EXPECT_TRUE(config.RemoveInputFile(0));
    ASSERT_EQ(config.GetFileGroups().size(), 1u); // take.R alone lands in group 0
    EXPECT_EQ(config.GetFileGroups()[0].size(), 1u);
}

TEST(Targets, DestinationIsResolvedOnce)
{
    TempFolder tmp;
    PcmMode config;
    ASSERT_TRUE(WriteRampFile(tmp / "a.wav", 44100, 1, 8));
    ASSERT_EQ(config.AddInputFile(wxFileName(tmp / "a.wav"), false), 0);
    EXPECT_EQ(config.GetDestination(), tmp / "src"); // the first input sets it
    config.SetPostfix("-x");
    struct
    {
        wxString destination;
        wxString folder;
    } table[] = {
        {tmp / "out/", tmp / "out"},  {tmp / "out/./sub/../x", tmp / "out/x"}, {"", wxGetCwd()},
        {"rel", wxGetCwd() + "/rel"}, {"$HOME/x", wxGetCwd() + "/$HOME/x"}, // no environment expansion
        {"~/x", wxGetCwd() + "/~/x"},                                       // no home expansion
    };
    for (const auto& e : table)
    {
        config.SetDestination(e.destination);
        EXPECT_EQ(config.GetResolvedDestination(), e.folder) << e.destination;
        EXPECT_EQ(config.GetTargetPath(0), e.folder + "/a-x.wav") << e.destination;
    }
}
