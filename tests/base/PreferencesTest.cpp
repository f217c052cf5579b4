#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <wx/dir.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "SrcBwfOriginator.h"
#include "SrcDataDir.h"
#include "SrcPreferences.h"
#include "TempFolder.h"

namespace
{
std::string ReadFile(const wxString& path)
{
    std::ifstream in(path.utf8_str().data());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const wxString& path, const std::string& text)
{
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
    std::ofstream(path.utf8_str().data()) << text;
}

std::string RealPath(const std::string& p)
{
    char* r = realpath(p.c_str(), nullptr);
    std::string s = r ? r : p;
    free(r);
    return s;
}

// A fresh HOME and system file per test; the global store is reopened on them.
class Preferences : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.Ok());
        root = wxString::FromUTF8(folder.Path().c_str());
        const char* h = getenv("HOME");
        hadHome = h != nullptr;
        oldHome = h ? h : "";
        home = root + "/home";
        ASSERT_TRUE(wxFileName::Mkdir(home, 0700));
        setenv("HOME", home.utf8_str().data(), 1);
        systemFile = root + "/etc/korvane/Korvane.conf";
        SrcPreferences::SetDefaultSystemFile(systemFile);
        SrcClosePreferences();
    }

    void TearDown() override
    {
        SrcClosePreferences();
        SrcSetDataDir("");
        if (hadHome)
            setenv("HOME", oldHome.c_str(), 1);
        else
            unsetenv("HOME");
    }

    wxString UserFile() const { return home + "/.Korvane/Korvane.conf"; }

    TempFolder folder{"korvane-prefs-"};
    wxString root, home, systemFile;
    std::string oldHome;
    bool hadHome = false;
};
} // namespace

TEST_F(Preferences, MissingKeysKeepTheCallersValue)
{
    SrcPreferences& p = SrcThePreferences();
    EXPECT_EQ(SrcPreferences::DefaultUserFile(), UserFile());
    long block = 32896;
    EXPECT_FALSE(p.Read("/Settings/BufferSizeP2P", &block));
    EXPECT_EQ(block, 32896);
    wxString colour = "#000000";
    EXPECT_FALSE(p.Read("/Settings/ColorBack", &colour));
    EXPECT_EQ(colour, "#000000");
    int x = -7;
    EXPECT_FALSE(p.Read("winpos/main-x", &x));
    EXPECT_EQ(x, -7);
    double d = 0.25;
    EXPECT_FALSE(p.Read("/Settings/Nothing", &d));
    EXPECT_EQ(d, 0.25);
    // Reading creates nothing on disk.
    EXPECT_FALSE(wxDirExists(home + "/.Korvane"));
}

TEST_F(Preferences, UserFileOverridesSystemFile)
{
    WriteFile(systemFile, "[Settings]\nBufferSizeP2P=1000\nBwfFacilityCode=SYS01\nXrcDir=$HOME/xrc/*.xrc\n");
    WriteFile(UserFile(), "[Settings]\nBufferSizeP2P=2000\n[winpos]\nmain-x=12\n");
    const std::string systemBefore = ReadFile(systemFile);
    SrcPreferences& p = SrcThePreferences();
    long block = 0;
    EXPECT_TRUE(p.Read("/Settings/BufferSizeP2P", &block));
    EXPECT_EQ(block, 2000);
    wxString code;
    EXPECT_TRUE(p.Read("/Settings/BwfFacilityCode", &code));
    EXPECT_EQ(code, "SYS01");
    // Stored values are taken as they are: no environment expansion.
    wxString xrc;
    EXPECT_TRUE(p.Read("/Settings/XrcDir", &xrc));
    EXPECT_EQ(xrc, "$HOME/xrc/*.xrc");
    int x = 0;
    EXPECT_TRUE(p.Read("winpos/main-x", &x));
    EXPECT_EQ(x, 12);
    // Writes go to the user's file only.
    p.Write("/Settings/BwfFacilityCode", "USR02");
    SrcClosePreferences();
    EXPECT_EQ(ReadFile(systemFile), systemBefore);
    EXPECT_TRUE(SrcThePreferences().Read("/Settings/BwfFacilityCode", &code));
    EXPECT_EQ(code, "USR02");
}

TEST_F(Preferences, FirstWriteMakesTheFolderAndValuesRoundTrip)
{
    ASSERT_FALSE(wxDirExists(home + "/.Korvane"));
    const wxString tricky = "$HOME/${TAKE}/%APPDATA%\\x \"q\" #1;=";
    SrcPreferences& p = SrcThePreferences();
    p.Write("/Settings/TemplateP2P", tricky);
    p.Write("/Settings/BufferSizeD2P", 65536L);
    p.Write("/Settings/Gain", 0.5);
    SrcClosePreferences();
    ASSERT_TRUE(wxFileExists(UserFile()));
    EXPECT_EQ(ReadFile(UserFile()).find("/etc"), std::string::npos);

    SrcPreferences& again = SrcThePreferences();
    wxString s;
    long n = 0;
    double g = 0;
    EXPECT_TRUE(again.Read("/Settings/TemplateP2P", &s));
    EXPECT_EQ(s, tricky);
    EXPECT_TRUE(again.Read("/Settings/BufferSizeD2P", &n));
    EXPECT_EQ(n, 65536);
    EXPECT_TRUE(again.Read("/Settings/Gain", &g));
    EXPECT_EQ(g, 0.5);
}

TEST_F(Preferences, InstallerKeysFallBackToTheDataFolder)
{
    SrcSetDataDir("/opt/k/data");
    WriteFile(UserFile(), "[Settings]\nImgDir=/mine/splash.png\n");
    SrcPreferences& p = SrcThePreferences();
    const struct
    {
        const char *key, *want;
    } table[] = {
        {"/Settings/XrcDir", "/opt/k/data/xrc/*.xrc"},
        {"/Settings/ImgDir", "/mine/splash.png"}, // a stored value wins
        {"/Settings/ManualPdf", "/opt/k/data/manual/Korvane.pdf"},
        {"/Settings/CoeffDir", "/opt/k/data/coeff"},
    };
    for (const auto& e : table)
    {
        wxString v;
        EXPECT_TRUE(p.Read(e.key, &v)) << e.key;
        EXPECT_EQ(v, e.want) << e.key;
    }
    // Relative keys name the same entries.
    p.SetPath("/Settings");
    wxString coeff;
    EXPECT_TRUE(p.Read("CoeffDir", &coeff));
    EXPECT_EQ(coeff, "/opt/k/data/coeff");
    p.SetPath("/");
    wxString other = "kept";
    EXPECT_FALSE(p.Read("/Settings/TemplateP2P", &other));
    EXPECT_EQ(other, "kept");
}

TEST_F(Preferences, DataFolderIsFoundBesideTheProgram)
{
    EXPECT_EQ(RealPath(std::string(SrcDataDir().utf8_str())), RealPath(KORVANE_DATA_DIR));
}

TEST_F(Preferences, SrcBwfOriginatorDefaults)
{
    const struct
    {
        bool stored;
        const char *value, *callers, *want;
    } table[] = {
        {false, "", "", "XXQLM"},
        {false, "", "AB", "ABXXQ"}, // a missing key keeps the caller's value
        {true, "", "ZZ", "XXQLM"},
        {true, "AB", "", "ABXXQ"},
        {true, "ABC", "", "ABCXX"},
        {true, "ABCDE", "", "ABCDE"},
        {true, "ABCDEFG", "", "ABCDE"},
        // An originator reference is ASCII: what a hand-edited file holds besides is dropped.
        {true,
         "\xC3\x84"
         "BCDE",
         "", "BCDEX"},
        {true,
         "A\x01"
         "B~",
         "", "AB~XX"},
    };
    for (const auto& e : table)
    {
        SrcClosePreferences();
        if (wxFileExists(UserFile()))
            wxRemoveFile(UserFile());
        if (e.stored)
            WriteFile(UserFile(), std::string("[Settings]\nBwfFacilityCode=") + e.value + "\n");
        wxString code = e.callers, serial = "old";
        SrcBwfOriginatorDefaults(code, serial);
        EXPECT_EQ(code, e.want) << e.value;
        EXPECT_EQ(serial, "KORVANExxxxx");
    }
}

// Two runs on one settings file, each with its own picture of it: what each changed reaches the
// file, and neither drops the other's keys or the keys nobody touched.
TEST_F(Preferences, RunsSharingTheFileKeepEachOthersKeys)
{
    WriteFile(UserFile(), "# kept as it is\n[RecentConfigurations]\n0=/old.src\n[Settings]\nTemplateP2P=/t.src\n"
                          "ColorBack=#000000\nBufferSizeP2P=1000\n");
    {
        SrcPreferences window(UserFile(), systemFile);
        SrcPreferences other(UserFile(), systemFile);
        window.Write("/RecentConfigurations/0", "/new.src");
        window.Write("/RecentConfigurations/1", "/old.src");
        window.Write("winpos/main-x", 50L);
        window.Write("/Settings/ColorBack", "#000000"); // as it was: no change to carry
        other.Write("/Settings/ColorBack", "#101010");
        other.Write("/Settings/BufferSizeP2P", 4096L);
        other.SetPath("/LastDirs");
        other.Write("PcmIn", "/in");
        other.SetPath("/");
        other.DeleteEntry("/Settings/TemplateP2P");
        // Each flush merges into the file as the other left it; the later one first here.
        EXPECT_TRUE(other.Flush());
        EXPECT_TRUE(window.Flush());
        // Nothing changed since: a flush writes nothing.
        EXPECT_TRUE(other.Flush());
    }
    SrcPreferences p(UserFile(), systemFile);
    const struct
    {
        const char *key, *value; // null: absent
    } table[] = {
        {"/RecentConfigurations/0", "/new.src"}, {"/RecentConfigurations/1", "/old.src"}, {"/winpos/main-x", "50"},
        {"/Settings/ColorBack", "#101010"},      {"/Settings/BufferSizeP2P", "4096"},     {"/LastDirs/PcmIn", "/in"},
        {"/Settings/TemplateP2P", nullptr},
    };
    for (const auto& e : table)
    {
        wxString v;
        EXPECT_EQ(p.Read(e.key, &v), e.value != nullptr) << e.key;
        if (e.value)
        {
            EXPECT_EQ(v, e.value) << e.key;
        }
    }
    EXPECT_NE(ReadFile(UserFile()).find("# kept as it is\n"), std::string::npos);
    // Replaced through a temporary file, none left behind.
    wxArrayString files;
    wxDir::GetAllFiles(home + "/.Korvane", &files, "Korvane.conf.*", wxDIR_FILES);
    EXPECT_EQ(files.size(), 1u); // the lock file
    EXPECT_TRUE(wxFileExists(UserFile() + ".lock"));
}

// Runs that flush at the same moment: the lock keeps every run's keys.
TEST_F(Preferences, FlushesAtOnceLoseNothing)
{
    const int runs = 4, rounds = 25;
    // Runs side by side are processes of their own, as two programs are (the toolkit's own
    // environment lookups are not made for threads opening stores at once).
    const std::string user = UserFile().utf8_string(), system = systemFile.utf8_string();
    std::vector<pid_t> children;
    for (int r = 0; r < runs; ++r)
    {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            for (int i = 0; i < rounds; ++i)
            {
                SrcPreferences run(wxString::FromUTF8(user), wxString::FromUTF8(system));
                run.Write(wxString::Format("/Run%d/Key%d", r, i), (long)i);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children)
    {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    SrcPreferences p(UserFile(), systemFile);
    int found = 0;
    for (int r = 0; r < runs; ++r)
        for (int i = 0; i < rounds; ++i)
        {
            long v = -1;
            found += p.Read(wxString::Format("/Run%d/Key%d", r, i), &v) && v == i;
        }
    EXPECT_EQ(found, runs * rounds);
}

TEST_F(Preferences, AFileFarTooLargeIsNeitherReadNorReplaced)
{
    // A valid file, only large: what matters is that it is not parsed and not rewritten.
    std::string big = "[Settings]\nBufferSizeP2P=2000\n";
    big += "[Junk]\n";
    while (big.size() <= (4u << 20))
        big += "key" + std::to_string(big.size()) + "=some value that fills the file\n";
    WriteFile(UserFile(), big);
    WriteFile(systemFile, big);
    SrcPreferences& p = SrcThePreferences();
    long block = 32896;
    EXPECT_FALSE(p.Read("/Settings/BufferSizeP2P", &block));
    EXPECT_EQ(block, 32896);
    p.Write("/Settings/BufferSizeP2P", 1000L);
    EXPECT_FALSE(p.Flush());
    EXPECT_FALSE(p.DeleteAll());
    SrcClosePreferences();
    EXPECT_EQ(ReadFile(UserFile()), big);
    EXPECT_EQ(ReadFile(systemFile), big);
}

// Run alone, in a process of its own, by the test below: its change is saved at exit, after the
// toolkit has been shut down.
TEST(PreferencesAtExit, DISABLED_ChangeOfAProcessThatEnds)
{
    SrcThePreferences().Write("/AtExit/Key", "kept");
}

TEST_F(Preferences, AChangeIsSavedAtExitWithoutTheToolkit)
{
    const std::string err = root.utf8_string() + "/child.err";
    const std::string command = "HOME='" + home.utf8_string() + "' /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_also_run_disabled_tests"
                                " --gtest_filter=PreferencesAtExit.DISABLED_ChangeOfAProcessThatEnds >/dev/null 2>'" +
                                err + "'";
    const int status = system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(wxString::FromUTF8(err)), "");
    EXPECT_NE(ReadFile(UserFile()).find("Key=kept"), std::string::npos);
}
