#include <sys/stat.h>

#include <fstream>

#include "ConfigTestSupport.h"

namespace
{
std::vector<std::string> InputNames(const PcmMode& c)
{
    std::vector<wxString> paths;
    for (const auto& r : c.GetInputFiles())
        paths.push_back(r.GetFullPath());
    return Names(paths);
}
} // namespace

TEST(AddInputFile, SmartAddingTakesOnlyRealPartners)
{
    TempFolder tmp;
    const char* files[] = {"take.L.wav",  "take.R.aif", "take.C.wav", "take.wav", "take.x.R.wav", "take.1.wav",
                           ".take.R.wav", "a*.L.wav",   "a*.R.wav",   "ab.R.wav", "a?.L.wav",     "ax.R.wav"};
    for (const char* f : files)
        ASSERT_TRUE(WriteRampFile(tmp / f, 44100, 1, 8,
                                  wxString(f).EndsWith(".aif") ? SF_FORMAT_AIFF | SF_FORMAT_PCM_16
                                                               : SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_EQ(mkdir((tmp / "take.R.dir").c_str(), 0777), 0);

    struct
    {
        const char* add;
        std::vector<std::string> inputs;
    } table[] = {
        // Not take.C or take.wav (no channel part), not take.x.R (another stem),
        // not take.1 (another kind), not the hidden .take.R, not a folder.
        {"take.L.wav", {"take.L.wav", "take.R.aif"}},
        {"take.R.aif", {"take.L.wav", "take.R.aif"}},
        // "*" and "?" are plain characters of a name.
        {"a*.L.wav", {"a*.L.wav", "a*.R.wav"}},
        {"a?.L.wav", {"a?.L.wav"}},
        // A hidden file asked for by name is probed itself.
        {".take.R.wav", {".take.R.wav"}},
        {"take.wav", {"take.wav"}},
    };
    for (const auto& e : table)
    {
        PcmMode config;
        EXPECT_EQ(config.AddInputFile(wxFileName(tmp / e.add), true), 0) << e.add;
        EXPECT_EQ(InputNames(config), e.inputs) << e.add;
    }

    // Without smart only the file itself comes in.
    PcmMode single;
    EXPECT_EQ(single.AddInputFile(wxFileName(tmp / "take.L.wav"), false), 0);
    EXPECT_EQ(InputNames(single), (std::vector<std::string>{"take.L.wav"}));
    // The partner comes in later through a smart add of the listed file's partner.
    EXPECT_EQ(single.AddInputFile(wxFileName(tmp / "take.R.aif"), true), 0);
    EXPECT_EQ(InputNames(single), (std::vector<std::string>{"take.L.wav", "take.R.aif"}));
    ASSERT_EQ(single.GetFileGroups().size(), 2u);
}

TEST(AddInputFile, MissingOrUnreadableFilesGive24)
{
    TempFolder tmp;
    ASSERT_TRUE(WriteRampFile(tmp / "take.R.wav", 44100, 1, 8));
    ASSERT_TRUE(WriteRampFile(tmp / "low.L.wav", 32000, 1, 8)); // unsupported rate
    ASSERT_TRUE(WriteRampFile(tmp / "low.R.wav", 44100, 1, 8));

    struct
    {
        const char* add;
        bool smart;
        std::vector<std::string> inputs;
    } table[] = {
        // The file asked for is missing: its partner alone must not pass as success.
        {"take.L.wav", true, {}},
        {"take.L.wav", false, {}},
        {"nowhere/take.L.wav", true, {}},
        {"low.L.wav", true, {}},
    };
    for (const auto& e : table)
    {
        PcmMode config;
        config.SetDestination("kept");
        EXPECT_EQ(config.AddInputFile(wxFileName(tmp / e.add), e.smart), 24) << e.add;
        EXPECT_EQ(InputNames(config), e.inputs) << e.add;
        EXPECT_EQ(config.GetDestination(), "kept");
    }

    // A readable file whose partner fails: 24, and the readable one stays.
    PcmMode config;
    EXPECT_EQ(config.AddInputFile(wxFileName(tmp / "low.R.wav"), true), 24);
    EXPECT_EQ(InputNames(config), (std::vector<std::string>{"low.R.wav"}));
    EXPECT_EQ(config.GetDestination(), tmp / "src");
}

TEST(AddInputFile, FifoPartnerDoesNotBlock)
{
    TempFolder tmp;
    ASSERT_TRUE(WriteRampFile(tmp / "take.L.wav", 44100, 1, 8));
    ASSERT_EQ(mkfifo((tmp / "take.R.wav").c_str(), 0600), 0);
    PcmMode config;
    EXPECT_EQ(config.AddInputFile(wxFileName(tmp / "take.L.wav"), true), 24);
    EXPECT_EQ(InputNames(config), (std::vector<std::string>{"take.L.wav"}));
    EXPECT_EQ(config.AddInputFile(wxFileName(tmp / "take.R.wav"), false), 24);
}

TEST(AddInputFile, DuplicatesAndDestination)
{
    TempFolder tmp;
    const std::string in = tmp.MakeDir("in");
    ASSERT_TRUE(WriteRampFile(in + "/b.wav", 44100, 2, 8));
    ASSERT_TRUE(WriteRampFile(in + "/a.wav", 48000, 1, 8));
    PcmMode config;
    config.SetDestination("/somewhere");
    EXPECT_EQ(config.AddInputFile(wxFileName(in + "/b.wav"), true), 0);
    EXPECT_EQ(config.GetDestination(), in + "/src"); // replaced by the first input's folder
    config.SetDestination("/mine");
    EXPECT_EQ(config.AddInputFile(wxFileName(in + "/a.wav"), false), 0);
    EXPECT_EQ(config.GetDestination(), "/mine"); // later additions leave it alone
    EXPECT_EQ(InputNames(config), (std::vector<std::string>{"a.wav", "b.wav"}));
    // The same file under another spelling is already listed.
    EXPECT_EQ(config.AddInputFile(wxFileName(in + "/../in/./a.wav"), true), 0);
    EXPECT_EQ(config.GetInputFiles().size(), 2u);
    EXPECT_EQ(config.GetInputFiles()[0].GetSampleRate(), 48000);
    EXPECT_EQ(config.GetInputFiles()[1].GetChannels(), 2);
}

// Many files at once end as adding them one by one would: the same list, groups, destination
// and codes, and a file under another spelling or by another link is recognised.
TEST(AddInputFile, ManyAtOnceAsOneByOne)
{
    TempFolder tmp;
    const std::string in = tmp.MakeDir("in");
    for (const char* f : {"z.wav", "take.L.wav", "take.R.wav", "m.1.wav", "m.2.wav", "solo.wav", "bad.wav"})
        ASSERT_TRUE(WriteRampFile(in + "/" + f, 44100, 1, 8));
    std::ofstream(in + "/bad.wav", std::ios::trunc) << "not audio";
    ASSERT_EQ(link((in + "/solo.wav").c_str(), (tmp / "hard.wav").c_str()), 0);
    ASSERT_EQ(symlink((in + "/z.wav").c_str(), (tmp / "soft.wav").c_str()), 0);
    const std::string cwd = wxGetCwd().ToStdString();
    ASSERT_EQ(chdir(in.c_str()), 0);
    const std::vector<std::string> adds = {in + "/z.wav", "take.R.wav",     "bad.wav",        in + "/m.1.wav",
                                           "./solo.wav",  tmp / "hard.wav", tmp / "soft.wav", in + "/../in/take.L.wav",
                                           "m.2.wav"};
    for (bool smart : {false, true})
    {
        PcmMode one, many;
        std::vector<int> expected;
        std::vector<wxFileName> files;
        for (const std::string& a : adds)
        {
            expected.push_back(one.AddInputFile(wxFileName(a), smart));
            files.push_back(wxFileName(a));
        }
        std::vector<int> results;
        EXPECT_EQ(many.AddInputFiles(files, smart, &results), 24) << smart;
        EXPECT_EQ(results, expected) << smart;
        EXPECT_EQ(InputNames(many), InputNames(one)) << smart;
        EXPECT_EQ(many.GetDestination(), one.GetDestination()) << smart;
        EXPECT_EQ(many.GetFileGroups().size(), one.GetFileGroups().size()) << smart;
        EXPECT_TRUE(many == one) << smart;
        // What wxFileName::SameAs says: every readable file is listed once, and no two inputs are one file.
        for (const std::string& a : adds)
        {
            bool listed = false;
            for (const auto& input : many.GetInputFiles())
                listed = listed || input.GetFile().SameAs(wxFileName(a));
            EXPECT_EQ(listed, a != "bad.wav") << a;
        }
        for (size_t i = 0; i < many.GetInputFiles().size(); ++i)
            for (size_t j = i + 1; j < many.GetInputFiles().size(); ++j)
                EXPECT_FALSE(many.GetInputFiles()[i].GetFile().SameAs(many.GetInputFiles()[j].GetFile()))
                    << i << " " << j;

        // Stopping at the first failure keeps what came before it.
        PcmMode stopped;
        EXPECT_EQ(stopped.AddInputFiles(files, smart, &results, true), 24);
        EXPECT_EQ(InputNames(stopped).size(), smart ? 3u : 2u) << smart; // z, take.R and with smart take.L
    }
    ASSERT_EQ(chdir(cwd.c_str()), 0);
}
