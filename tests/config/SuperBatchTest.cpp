/*
 * Tests the batch that holds configurations of different modes and works from its last entry
 * backwards. The fixture supplies a small wave file and ready-made valid configurations; the tests
 * add them directly or from saved files and then look at the stored copies. Indices, error codes
 * and log texts are checked together, because a refused call must also leave the batch as it was.
 * The last test checks targets against inputs across entries, which a configuration cannot see on
 * its own.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "ModeTestSupport.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcConfigurationSuperBatch.h"
#include "SrcLogMessage.h"

namespace
{
// GoogleTest builds a new fixture for each test, so each one starts with its own folder holding
// only a.wav. TearDown puts the global verbosity back to 3.
class SuperBatch : public testing::Test
{
protected:
    void SetUp() override
    {
        SrcSetVerbosity(1);
        ASSERT_TRUE(WriteRampFile(dir / "a.wav", 44100, 2, 64));
    }
    void TearDown() override { SrcSetVerbosity(3); }

    // A configuration that passes its check, told apart by its postfix.
    template <typename Mode> Mode Valid(const char* postfix)
    {
        Mode config;
        // EXPECT is used because ASSERT expands to a plain return, which does not compile in a
        // function that returns a value. The target goes into the input's own folder, so the
        // postfix is what keeps it from being a.wav itself.
        EXPECT_EQ(config.AddInputFile(wxFileName(wxString::FromUTF8(dir / "a.wav")), false), 0);
        config.SetDestination(wxString::FromUTF8(dir.Path()));
        config.SetPostfix(postfix);
        return config;
    }
    TempFolder dir;
};
} // namespace

TEST_F(SuperBatch, RunsFromTheLastEntry)
{
    SrcConfigurationSuperBatch batch;
    EXPECT_EQ(batch.Current(), nullptr);
    EXPECT_FALSE(batch.RemoveCurrent());
    // In an empty batch index 0 is already out of range and gives 4, while -1 means all entries
    // and succeeds with nothing to remove.
    EXPECT_EQ(batch.Remove(0), 4);
    EXPECT_EQ(batch.Remove(-1), 0);

    SrcConfigurationP2P a = Valid<SrcConfigurationP2P>("-a");
    SrcConfigurationP2D b = Valid<SrcConfigurationP2D>("-b");
    SrcConfigurationP2P c = Valid<SrcConfigurationP2P>("-c");
    ASSERT_EQ(batch.Add(a, false), 0);
    ASSERT_EQ(batch.Add(b, false), 0);
    ASSERT_EQ(batch.Add(c, false), 0);
    ASSERT_NE(batch.Current(), nullptr);
    EXPECT_EQ(batch.Current()->GetPostfix(), "-c");
    EXPECT_NE(batch.Current(), static_cast<SrcConfiguration*>(&c)); // a copy, not the caller's

    // The copies are independent of the originals, whole (inputs included) and of their own mode.
    c.SetPostfix("-changed");
    c.RemoveInputFile(-1);
    EXPECT_EQ(batch.Current()->GetPostfix(), "-c");
    EXPECT_EQ(batch.Current()->GetJobCount(), 1u);
    EXPECT_EQ(batch.GetEntry(1)->GetModuleName(), "P2D");
    EXPECT_TRUE(*batch.GetEntry(1) == b);

    EXPECT_TRUE(batch.RemoveCurrent());
    EXPECT_EQ(batch.Current()->GetPostfix(), "-b");
    // Two entries are left, at 0 and 1, so index 3 is refused and the count stays.
    EXPECT_EQ(batch.Remove(3), 4);
    EXPECT_EQ(batch.GetCount(), 2u);

    // c lost its input above and must be rebuilt to pass the check. The assignment also yields a
    // named object rather than a temporary, which suits Add because it may modify its argument.
    ASSERT_EQ(batch.Add(c = Valid<SrcConfigurationP2P>("-c"), false), 0);
    EXPECT_EQ(batch.Remove(1), 0); // A, C
    ASSERT_EQ(batch.GetCount(), 2u);
    EXPECT_EQ(batch.GetEntry(0)->GetPostfix(), "-a");
    EXPECT_EQ(batch.GetEntry(1)->GetPostfix(), "-c");
    EXPECT_TRUE(batch.RemoveCurrent());
    EXPECT_TRUE(batch.RemoveCurrent());
    EXPECT_EQ(batch.Current(), nullptr);
}

TEST_F(SuperBatch, AssignmentCopiesAndSelfAssignmentKeeps)
{
    SrcConfigurationSuperBatch two, three;
    SrcConfigurationP2P p = Valid<SrcConfigurationP2P>("-p");
    SrcConfigurationP2D d = Valid<SrcConfigurationP2D>("-d");
    ASSERT_EQ(two.Add(p, false), 0);
    ASSERT_EQ(two.Add(d, false), 0);
    // The target starts with more entries than the source: replacing gives 2, appending would give
    // 5, and overwriting in place without trimming would leave 3.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(three.Add(p, false), 0);
    three = two;
    ASSERT_EQ(three.GetCount(), 2u);
    // Different addresses with equal contents show that the entries themselves were copied, not
    // the pointers.
    EXPECT_NE(three.GetEntry(1), two.GetEntry(1));
    EXPECT_TRUE(*three.GetEntry(1) == *two.GetEntry(1));

    SrcConfigurationSuperBatch& alias = three;
    // An assignment that emptied its target before copying would lose everything here, since
    // source and target are the same object.
    three = alias;
    ASSERT_EQ(three.GetCount(), 2u);
    EXPECT_EQ(three.GetEntry(0)->GetPostfix(), "-p");

    SrcConfigurationSuperBatch copy(three);
    // Emptying the original must not touch the entries owned by the copy.
    three.Remove(-1);
    EXPECT_EQ(copy.GetCount(), 2u);
}

TEST_F(SuperBatch, AddChecksFirst)
{
    SrcConfigurationSuperBatch batch;
    SrcConfigurationP2P bad = Valid<SrcConfigurationP2P>("-x");
    // This rate makes the configuration's own check fail, which Add reports as 3, with the reason
    // in the log and nothing stored.
    bad.SetTargetRate(32000);
    {
        ModeLogCapture log;
        EXPECT_EQ(batch.Add(bad, true), 3);
        EXPECT_NE(log.Text().find("Adding configuration failed because configuration check failed with \"Illegal "
                                  "output rate.\"."),
                  std::string::npos);
    }
    EXPECT_EQ(batch.GetCount(), 0u);
    // The check may normalise the caller's configuration.
    SrcConfigurationP2P ogg = Valid<SrcConfigurationP2P>("-o");
    ogg.EditTargetFormat().format = 0x200002;
    ASSERT_EQ(batch.Add(ogg, false), 0);
    EXPECT_EQ(ogg.GetTargetFormat().format, 0x200060);

    // A code without a text of its own falls back to a message that contains the number.
    EXPECT_EQ(SrcConfigurationSuperBatch::GetErrorText(7), "Unknown error 7.");
    EXPECT_EQ(SrcConfigurationSuperBatch::GetErrorText(3), "Configuration check failed.");
    EXPECT_EQ(SrcConfigurationSuperBatch::GetErrorText(1), "Unknown or corrupt configuration.");
}

TEST_F(SuperBatch, FilesAreAddedInTheirOwnModeOrExplained)
{
    SrcConfigurationSuperBatch batch;
    SrcConfigurationP2D p2d = Valid<SrcConfigurationP2D>("-d");
    // 5644800 is 128 times 44100, a DSD rate. Finding it again after loading shows that the file
    // went through the P2D mode.
    p2d.SetTargetRate(5644800);
    ASSERT_EQ(p2d.SaveToFile(dir / "d.src"), 0);
    ASSERT_EQ(batch.AddFromFile(wxFileName(wxString::FromUTF8(dir / "d.src")), false), 0);
    ASSERT_EQ(batch.GetCount(), 1u);
    EXPECT_EQ(batch.Current()->GetModuleName(), "P2D");
    EXPECT_EQ(batch.Current()->GetTargetRate(), 5644800);
    EXPECT_EQ(batch.Current()->GetFileName().GetFullPath(), wxString::FromUTF8(dir / "d.src"));

    struct Case
    {
        const char* name;
        std::string text; // empty: the file is not written
        const char* reason;
    };
    SrcConfigurationP2P gone = Valid<SrcConfigurationP2P>("-g");
    ASSERT_TRUE(WriteRampFile(dir / "gone.wav", 44100, 1, 8));
    ASSERT_EQ(gone.AddInputFile(wxFileName(wxString::FromUTF8(dir / "gone.wav")), false), 0);
    ASSERT_EQ(gone.SaveToFile(dir / "gone.src"), 0);
    // The input has to exist while it is added and saved. Deleting it afterwards leaves a
    // well-formed file that fails only when its input is opened.
    ASSERT_EQ(unlink((dir / "gone.wav").c_str()), 0);
    const Case cases[] = {
        {"text.src", "just some text\n", "Can not get manufacturer information from configuration file."},
        {"missing.src", "", "Can not open configuration file for reading."},
        {"other.src", "Manufacturer=Quelmar Labs\nProduct=Korvane\nModule=X2Y\nVersion=1.0\n",
         "Module mismatch in configuration file."},
        {"gone.src", ReadBytes(dir / "gone.src"), "Error when opening input file."},
    };
    for (const Case& c : cases)
    {
        // missing.src is never created, and gone.src is left alone because its text already equals
        // what is on disk.
        if (!c.text.empty() && c.text != ReadBytes(dir / c.name))
            WriteBytes(dir / c.name, c.text);
        wxString reason;
        ModeLogCapture log;
        // All four causes return the same code 1, so only the reason text and the log tell them
        // apart.
        EXPECT_EQ(batch.AddFromFile(wxFileName(wxString::FromUTF8(dir / c.name)), true, &reason), 1) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_NE(log.Text().find(std::string("failed with \"") + c.reason + "\""), std::string::npos) << c.name;
    }
    // Only d.src from the start is still there; no failed file left an entry.
    EXPECT_EQ(batch.GetCount(), 1u);
}

// One entry's existing target that is another entry's input, by its name or through a link to
// its folder, fails the check over the whole batch whichever entry runs first; targets that
// are no input pass.
TEST_F(SuperBatch, ATargetThatIsAnyEntrysInputFailsTheWholeCheck)
{
    // Both inputs are called a.wav. With its postfix off, the writer turns other/a.wav into a.wav
    // in its destination, which is the reader's input when that destination is the test folder.
    std::filesystem::create_directories(dir / "other");
    ASSERT_TRUE(WriteRampFile(dir / "other/a.wav", 44100, 2, 64));
    ASSERT_EQ(symlink(dir.Path().c_str(), (dir / "link").c_str()), 0);
    // An empty destination stands for the test folder itself, and "link" reaches the same folder
    // by another path.
    const struct
    {
        const char* destination; // of the entry that reads other/a.wav and writes a.wav
        bool first;              // that entry runs first
        int result;
    } cases[] = {
        {"", true, 5},
        {"", false, 5},
        {"link", true, 5},
        {"out", true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "'" << c.destination << "' " << (c.first ? "first" : "second"));
        std::filesystem::create_directories(dir / "out");
        if (std::string(c.destination) == "out")
        {
            // The target exists in this case too, so a result of 0 shows that existence alone is
            // not what fails the check.
            ASSERT_TRUE(WriteRampFile(dir / "out/a.wav", 44100, 2, 64)); // existing, but no input
        }
        SrcConfigurationP2P reader = Valid<SrcConfigurationP2P>("-r");
        // The reader's own target goes to out with postfix -r, away from both inputs, so only the
        // writer can cause a conflict.
        reader.SetDestination(wxString::FromUTF8(dir / "out"));
        SrcConfigurationP2P writer;
        ASSERT_EQ(writer.AddInputFile(wxFileName(wxString::FromUTF8(dir / "other/a.wav")), false), 0);
        writer.SetDestination(wxString::FromUTF8(*c.destination ? dir / c.destination : dir.Path()));
        writer.SetPostfixEnabled(false);
        SrcConfigurationSuperBatch batch;
        // The entry added last runs first.
        ASSERT_EQ(batch.Add(c.first ? reader : writer, false), 0);
        ASSERT_EQ(batch.Add(c.first ? writer : reader, false), 0);
        ModeLogCapture log;
        EXPECT_EQ(batch.CheckTargetsAreNoInputs(), c.result);
        // The message must appear exactly when the check fails, so a passing batch may not log it.
        EXPECT_EQ(log.Text().find("of another configuration of the run.") != std::string::npos, c.result != 0)
            << log.Text();
    }
    EXPECT_EQ(SrcConfigurationSuperBatch::GetErrorText(5), "A target is an input of the run.");
}
