/*
 * Checks the D2P configuration from its defaults to its saved file, using a small DSD input that
 * the fixture writes anew for each test. Valid() gives a configuration that passes Check, and the
 * tests then change one setting at a time or compare, save and load it. The last test sets it
 * beside the P2P and P2D modes, where a saved file must load only into the mode that wrote it.
 */
#include <gtest/gtest.h>

#include "ModeTestSupport.h"
#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcConfigurationSuperBatch.h"
#include "SrcLogMessage.h"

namespace
{
class ModeD2P : public testing::Test
{
protected:
    void SetUp() override
    {
        SrcSetVerbosity(1);
        ASSERT_TRUE(WriteDff(dir / "a.dff", 2822400, 2, 1000));
        ASSERT_TRUE(WriteRampFile(dir / "p.wav", 44100, 2, 64));
    }
    void TearDown() override { SrcSetVerbosity(3); }

    // Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    SrcConfigurationD2P Valid()
    {
        SrcConfigurationD2P config;
        EXPECT_EQ(config.AddInputFile(wxFileName(wxString::FromUTF8(dir / "a.dff")), false), 0);
        config.SetDestination(wxString::FromUTF8(dir / "out"));
        return config;
    }
    TempFolder dir;
};
} // namespace

TEST_F(ModeD2P, DefaultsCheckAndNames)
{
    SrcConfigurationD2P config = Valid();
    EXPECT_EQ(config.GetGain(), 1.9952623149688795);
    EXPECT_EQ(config.GetPostfix(), "-d2p");
    EXPECT_EQ(config.GetModuleName(), "D2P");
    EXPECT_EQ(config.Check(false), 0);
    config.EditTargetFormat().format = 0x010007;
    config.SetTargetRate(352800);
    // The postfix does not follow the format by itself: it changes only on this call, and the
    // target path then picks it up.
    config.GeneratePostfix();
    EXPECT_EQ(config.GetPostfix(), "-d2p(double352.8kHz)");
    EXPECT_EQ(config.GetTargetPath(0), wxString::FromUTF8(dir / "out/a-d2p(double352.8kHz).wav"));
    config.SetTargetRate(2822400);
    EXPECT_EQ(config.Check(false), 27);
    // Back to a valid rate first, so that the next error can come only from the quantizer.
    config.SetTargetRate(44100);
    config.SetQuantizer(5);
    EXPECT_EQ(config.Check(false), 29);
    EXPECT_EQ(config.GetErrorText(28), "Illegal output file type.");
    EXPECT_EQ(config.GetErrorText(40), "Unknown error (40).");

    wxString text;
    config.Describe(text, 0);
    // 8000 samples at 2822400 Hz last 2.83 ms, and the listing cuts this to whole milliseconds.
    EXPECT_NE(
        text.find("    Sample rate: 2822.4kHz\n    Channels:    2\n    Length:      0h:0m:0s.2ms (8000 samples)\n"),
        wxString::npos)
        << text;
}

TEST_F(ModeD2P, ComparisonHasBothOperators)
{
    SrcConfigurationD2P a = Valid(), b = Valid();
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    b.EditTargetFormat().vbrQuality = 0.1f;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    // Compared through the base, the objects must still differ by a field that only the derived
    // class knows.
    const SrcConfiguration& ra = a;
    const SrcConfiguration& rb = b;
    EXPECT_TRUE(ra != rb);
}

TEST_F(ModeD2P, HandWrittenFileLoadsAndSavesAlike)
{
    // The text must come back byte for byte, so key order and number formats count, such as the
    // twenty decimals of the gain. FORMAT is decimal: 1572870 is 0x180006.
    const std::string text = "Manufacturer=Quelmar Labs\nProduct=Korvane\nModule=D2P\nVersion=1.0\n"
                             "BATCH=3\nDESTINATION=" +
                             (dir / "out") +
                             "\nGAIN=2.00000000000000000000\n"
                             "POSTFIX=-z\nPOSTFIXENA=1\nINPUT_COUNT=1\nINPUT_0=" +
                             (dir / "a.dff") +
                             "\n"
                             "QUANTIZER=2\nFORMAT=1572870\nSAMPLERATE=176400\nVORBIS_QUALITY=1\n";
    WriteBytes(dir / "d.src", text);
    SrcConfigurationD2P config;
    ASSERT_EQ(config.LoadFromFile(dir / "d.src"), 0);
    EXPECT_EQ(config.GetBatchMode(), 3);
    EXPECT_EQ(config.GetQuantizer(), 2);
    EXPECT_EQ(config.GetTargetFormat().format, 0x180006);
    EXPECT_EQ(config.GetTargetFormat().samplerate, 176400);
    EXPECT_EQ(config.GetTargetFormat().vbrQuality, 1.0f);
    ASSERT_EQ(config.GetInputFiles().size(), 1u);
    // The length is not in the text; loading has probed the input file itself.
    EXPECT_EQ(config.GetInputFiles()[0].GetLength(), 8000u);
    ASSERT_EQ(config.SaveToFile(dir / "d2.src"), 0);
    EXPECT_EQ(ReadBytes(dir / "d2.src"), text);
}

TEST_F(ModeD2P, EveryFileLoadsOnlyIntoItsOwnMode)
{
    SrcConfigurationP2P p2p;
    SrcConfigurationP2D p2d;
    SrcConfigurationD2P d2p = Valid();
    ASSERT_EQ(p2p.SaveToFile(dir / "P2P.src"), 0);
    ASSERT_EQ(p2d.SaveToFile(dir / "P2D.src"), 0);
    ASSERT_EQ(d2p.SaveToFile(dir / "D2P.src"), 0);
    for (const char* file : {"P2P", "P2D", "D2P"})
    {
        // Fresh objects for each file keep one load from affecting the next. Of the nine pairs,
        // the three with matching names give 0 and the other six give 10.
        SrcConfigurationP2P intoP2P;
        SrcConfigurationP2D intoP2D;
        SrcConfigurationD2P intoD2P;
        SrcConfiguration* modes[] = {&intoP2P, &intoP2D, &intoD2P};
        for (SrcConfiguration* mode : modes)
            EXPECT_EQ(mode->LoadFromFile(dir / (std::string(file) + ".src")), mode->GetModuleName() == file ? 0 : 10)
                << file << " into " << mode->GetModuleName();
    }
    // And the super batch finds the mode by itself.
    SrcConfigurationSuperBatch batch;
    ASSERT_EQ(batch.AddFromFile(wxFileName(wxString::FromUTF8(dir / "D2P.src")), false), 0);
    EXPECT_EQ(batch.Current()->GetModuleName(), "D2P");
    EXPECT_TRUE(*batch.Current() == d2p);
    SrcConfigurationSuperBatch copy;
    // Assigning to an empty batch must bring over the entry with its mode, not just a plain base
    // configuration.
    copy = batch;
    EXPECT_EQ(copy.Current()->GetModuleName(), "D2P");
}
