/*
 * Writes configuration texts by hand, loads them into P2P and P2D configurations and checks the
 * return code, the getters, the log and the bytes a save writes back. P2PLines and P2DLines give a
 * complete valid file as a list of lines; tests change, drop or add lines, turn the list into text
 * with Join and load the result. The ModeFile fixture supplies a folder with real wave files,
 * since loading probes the inputs a file lists. A refused key or value gives 22, a vanished input
 * 24 and another mode's file 10.
 */
#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include "ModeTestSupport.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcLogMessage.h"
#include "SrcMultiBytePath.h"

namespace
{
// The lines of a P2P file over the inputs a.wav and b.wav of dir, in the writer's order.
std::vector<std::string> P2PLines(const TempFolder& dir)
{
    // Tests replace entries 5, 9, 10 and 11 by index and skip the four header lines by starting at
    // 4, so a new line must not shift these positions. INPUT_1 stands before INPUT_0 because a
    // save has to reproduce this text exactly. FORMAT is in decimal: 65539 is 0x010003.
    return {"Manufacturer=Quelmar Labs",
            "Product=Korvane",
            "Module=P2P",
            "Version=1.0",
            "BATCH=1",
            "DESTINATION=" + (dir / "out"),
            "GAIN=0.50000000000000000000",
            "POSTFIX=-x",
            "POSTFIXENA=1",
            "INPUT_COUNT=2",
            "INPUT_1=" + (dir / "b.wav"),
            "INPUT_0=" + (dir / "a.wav"),
            "QUANTIZER=3",
            "FORMAT=65539",
            "SAMPLERATE=96000",
            "VORBIS_QUALITY=0.3"};
}

std::vector<std::string> P2DLines(const TempFolder& dir)
{
    return {"Manufacturer=Quelmar Labs",
            "Product=Korvane",
            "Module=P2D",
            "Version=1.0",
            "BATCH=0",
            "DESTINATION=" + (dir / "out"),
            "GAIN=1.00000000000000000000",
            "POSTFIX=-y",
            "POSTFIXENA=0",
            "INPUT_COUNT=1",
            "INPUT_0=" + (dir / "a.wav"),
            "STABILIZER=0",
            "DSD_TYPE=1",
            "MODULATOR_TYPE=2",
            "CHANNEL_MODE=2",
            "CHSTRCOUNT=2",
            "DITHER=1",
            "HISTORY=0",
            "HISTORY_AUTOSAVE=1",
            "RATE=5644800",
            "CHSTR1=SRGT",
            "CHSTR0=SLFT"};
}

// Ends each line with a newline and leaves out the one at index skip. The default SIZE_MAX is an
// index no list reaches, so nothing is dropped without that argument.
std::string Join(const std::vector<std::string>& lines, size_t skip = SIZE_MAX)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        if (i != skip)
            text += lines[i] + "\n";
    return text;
}

class ModeFile : public testing::Test
{
protected:
    void SetUp() override
    {
        SrcSetVerbosity(1); // the probes' anatomy lines are not what these tests look at
        // Both files must exist before a load. If this assertion fails, googletest does not run
        // the test body.
        ASSERT_TRUE(WriteRampFile(dir / "a.wav", 44100, 2, 100));
        ASSERT_TRUE(WriteRampFile(dir / "b.wav", 44100, 1, 100));
    }
    // The verbosity outlasts the fixture, so it is set to 3 again for tests that run later in the
    // same process.
    void TearDown() override { SrcSetVerbosity(3); }
    TempFolder dir;
};
} // namespace

TEST_F(ModeFile, HandWrittenFilesLoadAndSaveAlike)
{
    CommaLocaleScope locale; // numbers must not follow the process locale (when one can be had)
    const std::string p2pText = Join(P2PLines(dir));
    WriteBytes(dir / "p2p.src", p2pText);
    SrcConfigurationP2P p2p;
    ASSERT_EQ(p2p.LoadFromFile(dir / "p2p.src"), 0);
    EXPECT_EQ(p2p.GetBatchMode(), 1);
    EXPECT_EQ(p2p.GetGain(), 0.5);
    EXPECT_EQ(p2p.GetPostfix(), "-x");
    EXPECT_EQ(p2p.GetQuantizer(), 3);
    EXPECT_EQ(p2p.GetTargetFormat().format, 0x010003);
    EXPECT_EQ(p2p.GetTargetFormat().samplerate, 96000);
    EXPECT_EQ(p2p.GetTargetFormat().vbrQuality, 0.3f);
    ASSERT_EQ(p2p.GetInputFiles().size(), 2u);
    EXPECT_EQ(p2p.GetFileName().GetFullPath(), dir / "p2p.src");
    // Comparing the bytes of a second file covers what the getters miss: key order, the 20
    // decimals of GAIN, the short 0.3 and the final newline.
    ASSERT_EQ(p2p.SaveToFile(dir / "p2p-again.src"), 0);
    EXPECT_EQ(ReadBytes(dir / "p2p-again.src"), p2pText);

    const std::string p2dText = Join(P2DLines(dir));
    WriteBytes(dir / "p2d.src", p2dText);
    SrcConfigurationP2D p2d;
    ASSERT_EQ(p2d.LoadFromFile(dir / "p2d.src"), 0);
    EXPECT_FALSE(p2d.GetPostfixEnabled());
    EXPECT_FALSE(p2d.GetStabilizer());
    EXPECT_TRUE(p2d.GetDither());
    EXPECT_TRUE(p2d.GetHistoryAutoSave());
    EXPECT_EQ(p2d.GetModulatorType(), 2);
    EXPECT_EQ(p2d.GetChannelMode(), 2);
    EXPECT_EQ(p2d.GetTargetRate(), 5644800);
    ASSERT_EQ(p2d.GetChannelStrings().GetCount(), 2u);
    EXPECT_EQ(p2d.GetChannelStrings()[0], "SLFT");
    EXPECT_EQ(p2d.GetChannelStrings()[1], "SRGT");
    ASSERT_EQ(p2d.SaveToFile(dir / "p2d-again.src"), 0);
    EXPECT_EQ(ReadBytes(dir / "p2d-again.src"), p2dText);
}

TEST_F(ModeFile, EveryKeyIsNeeded)
{
    // Header lines give their own codes; every other line missing gives 22.
    const std::vector<std::string> p2pLines = P2PLines(dir), p2dLines = P2DLines(dir);
    // Each pass loads into a new configuration, so no value from an earlier pass can stand in for
    // the missing key. With i at 9, for example, INPUT_COUNT is the absent line.
    for (size_t i = 4; i < p2pLines.size(); ++i)
    {
        WriteBytes(dir / "m.src", Join(p2pLines, i));
        SrcConfigurationP2P c;
        EXPECT_EQ(c.LoadFromFile(dir / "m.src"), 22) << p2pLines[i];
        // A refused load must not leave its path behind, because a later save with an empty path
        // would write to the remembered file.
        EXPECT_FALSE(c.GetFileName().IsOk());
    }
    for (size_t i = 4; i < p2dLines.size(); ++i)
    {
        WriteBytes(dir / "m.src", Join(p2dLines, i));
        SrcConfigurationP2D c;
        EXPECT_EQ(c.LoadFromFile(dir / "m.src"), 22) << p2dLines[i];
    }
}

TEST_F(ModeFile, ValuesThatAreNoFittingNumberAreRefused)
{
    struct Case
    {
        const char* line; // replaces the line with the same key
        int code;
    };
    // 4294967297 is 2^32 + 1 and would pass as batch mode 1 if it were cut to 32 bits. The Vorbis
    // quality range includes its upper end 1, and blanks around a number, as in "GAIN= 2.5 ", are
    // accepted.
    const Case p2pCases[] = {
        {"GAIN=abc", 22},
        {"GAIN=1.5dB", 22},
        {"GAIN=1,5", 22},
        {"GAIN=nan", 22},
        {"BATCH=1.5", 22},
        {"BATCH=4294967297", 22},
        {"POSTFIXENA=yes", 22},
        {"INPUT_COUNT=two", 22},
        {"QUANTIZER=", 22},
        {"FORMAT=99999999999", 22},
        {"SAMPLERATE=44.1k", 22},
        {"VORBIS_QUALITY=1.5", 22},
        {"VORBIS_QUALITY=-0.1", 22},
        {"VORBIS_QUALITY=0,5", 22},
        {"VORBIS_QUALITY=1", 0},
        {"GAIN= 2.5 ", 0},
        {"BATCH=7", 0}, // a bad batch mode is the check's to refuse
    };
    std::vector<std::string> lines = P2PLines(dir);
    for (const Case& c : p2pCases)
    {
        std::vector<std::string> edited = lines;
        const std::string key = std::string(c.line).substr(0, std::string(c.line).find('=') + 1);
        for (std::string& l : edited)
            if (l.compare(0, key.size(), key) == 0)
                l = c.line;
        WriteBytes(dir / "v.src", Join(edited));
        SrcConfigurationP2P config;
        ModeLogCapture log;
        EXPECT_EQ(config.LoadFromFile(dir / "v.src"), c.code) << c.line;
        if (key == "GAIN=" && c.code)
        {
            EXPECT_NE(log.Text().find("Failed to load gain from configuration."), std::string::npos);
        }
    }
    // 3000000000 is above 2147483647, the largest signed 32-bit value, and HISTORY refuses 0.0
    // although its value is zero. Channel strings are refused for control characters and also for
    // text outside ASCII. The literal with \x07 is split because F is a hex digit and would be
    // read as part of the escape.
    const Case p2dCases[] = {{"RATE=3000000000", 22},
                             {"CHANNEL_MODE=x", 22},
                             {"HISTORY=0.0", 22},
                             {"CHSTR0=S\x07"
                              "FT",
                              22}, // would reach a target's header raw
                             {"CHSTR0=\xc3\x89T", 22},
                             {"CHSTRCOUNT=0", 0},
                             {"CHSTRCOUNT=-3", 0}};
    lines = P2DLines(dir);
    for (const Case& c : p2dCases)
    {
        std::vector<std::string> edited = lines;
        // The key keeps its equals sign, so HISTORY= does not also match HISTORY_AUTOSAVE=.
        const std::string key = std::string(c.line).substr(0, std::string(c.line).find('=') + 1);
        for (std::string& l : edited)
            if (l.compare(0, key.size(), key) == 0)
                l = c.line;
        WriteBytes(dir / "v.src", Join(edited));
        SrcConfigurationP2D config;
        EXPECT_EQ(config.LoadFromFile(dir / "v.src"), c.code) << c.line;
        if (c.code == 0)
        {
            // The CHSTR0 and CHSTR1 lines are still in the file. With a count of 0 or -3 they do
            // not fail the load, unlike an INPUT line beyond INPUT_COUNT.
            EXPECT_EQ(config.GetChannelStrings().GetCount(), 0u);
        }
    }
}

TEST_F(ModeFile, InputsComeBackThroughTheirProbe)
{
    // A listed file that is gone fails the load; a partner beside a listed one comes back.
    std::vector<std::string> lines = P2PLines(dir);
    lines[11] = "INPUT_0=" + (dir / "gone.wav");
    WriteBytes(dir / "gone.src", Join(lines));
    SrcConfigurationP2P gone;
    {
        // The inner block ends this capture before the next one starts; googletest allows one
        // capturer per stream at a time and aborts on a second.
        ModeLogCapture quiet;
        EXPECT_EQ(gone.LoadFromFile(dir / "gone.src"), 24);
    }

    ASSERT_TRUE(WriteRampFile(dir / "take.L.wav", 44100, 1, 10));
    ASSERT_TRUE(WriteRampFile(dir / "take.R.wav", 44100, 1, 10));
    lines = P2PLines(dir);
    // Entry 10, INPUT_1 in the sample, becomes the only input line, and entry 11 with the old
    // INPUT_0 has to go, or the key would appear twice and the load would return 22.
    lines[9] = "INPUT_COUNT=1";
    lines[10] = "INPUT_0=" + (dir / "take.L.wav");
    lines.erase(lines.begin() + 11);
    WriteBytes(dir / "pair.src", Join(lines));
    SrcConfigurationP2P pair;
    ModeLogCapture quiet;
    ASSERT_EQ(pair.LoadFromFile(dir / "pair.src"), 0);
    ASSERT_EQ(pair.GetInputFiles().size(), 2u);
    EXPECT_EQ(pair.GetInputFiles()[1].GetFullPath(), dir / "take.R.wav");
    EXPECT_EQ(pair.GetDestination(), dir / "out"); // the file's, not the one adding set
}

TEST_F(ModeFile, DollarSignsAndOddTextSurvive)
{
    TempFolder odd;
    const std::string folder = odd / "$HOME ${X} 100%";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(WriteRampFile(folder + "/in.wav", 48000, 2, 50));
    // With X set to a known text, an expansion of ${X} or $X would show as a difference; for an
    // unset variable it might leave the name as it was.
    setenv("X", "expanded", 1);

    SrcConfigurationP2D saved;
    {
        ModeLogCapture quiet;
        ASSERT_EQ(saved.AddInputFile(wxFileName(wxString::FromUTF8(folder + "/in.wav")), true), 0);
    }
    // This comes after AddInputFile because adding an input sets a destination of its own. The
    // outer blanks, the quotes and the leading = of the postfix are characters that a plain
    // key=value line could trim or take as syntax.
    saved.SetDestination(wxString::FromUTF8(" $HOME/out\\sub \"q\" "));
    saved.SetPostfix("=$X;#");
    saved.EditChannelStrings().Add("$A");
    saved.EditChannelStrings().Add(" B ");
    ASSERT_EQ(saved.SaveToFile(odd / "odd.src"), 0);

    SrcConfigurationP2D loaded;
    ModeLogCapture quiet;
    ASSERT_EQ(loaded.LoadFromFile(odd / "odd.src"), 0);
    EXPECT_TRUE(loaded == saved);
    EXPECT_EQ(loaded.GetDestination(), saved.GetDestination());
    EXPECT_EQ(loaded.GetPostfix(), "=$X;#");
    EXPECT_EQ(loaded.GetInputFiles()[0].GetFullPath(), wxString::FromUTF8(folder + "/in.wav"));
    unsetenv("X");
}

TEST_F(ModeFile, SavingNeedsAPathAndKeepsTheOldFileOnFailure)
{
    SrcConfigurationP2P config;
    // An empty path means the remembered file, and a new configuration has none, hence code 1. A
    // missing folder gives 3, and neither failure may set the remembered name.
    EXPECT_EQ(config.SaveToFile(""), 1);
    EXPECT_EQ(config.SaveToFile(dir / "no/folder/x.src"), 3);
    EXPECT_FALSE(config.GetFileName().IsOk());

    ASSERT_EQ(config.SaveToFile(dir / "keep.src"), 0);
    config.SetQuantizer(4);
    ASSERT_EQ(config.SaveToFile(""), 0); // the remembered file
    SrcConfigurationP2P reread;
    ASSERT_EQ(reread.LoadFromFile(dir / "keep.src"), 0);
    EXPECT_EQ(reread.GetQuantizer(), 4);

    // A write that fails half way (as on a full disk) leaves the old file and the remembered name.
    const std::string before = ReadBytes(dir / "keep.src");
    // A destination of 4000 characters makes the text longer than the limit of 2000 set below, so
    // the save cannot finish. The limit ends with its block, before the files are read and
    // compared.
    config.SetDestination(wxString('d', 4000));
    int code;
    {
        FileSizeLimit full(2000);
        ASSERT_TRUE(full.Ok());
        code = config.SaveToFile(dir / "other.src");
    }
    EXPECT_EQ(code, 4);
    EXPECT_EQ(ReadBytes(dir / "keep.src"), before);
    EXPECT_EQ(config.GetFileName().GetFullPath(), dir / "keep.src");
}

TEST_F(ModeFile, AFileLoadsOnlyIntoItsOwnMode)
{
    SrcConfigurationP2P p2p;
    SrcConfigurationP2D p2d;
    ASSERT_EQ(p2p.SaveToFile(dir / "p2p.src"), 0);
    ASSERT_EQ(p2d.SaveToFile(dir / "p2d.src"), 0);
    SrcConfigurationP2P intoP2P;
    SrcConfigurationP2D intoP2D;
    EXPECT_EQ(intoP2P.LoadFromFile(dir / "p2p.src"), 0);
    EXPECT_EQ(intoP2P.LoadFromFile(dir / "p2d.src"), 10);
    EXPECT_EQ(intoP2D.LoadFromFile(dir / "p2p.src"), 10);
    EXPECT_EQ(intoP2D.LoadFromFile(dir / "p2d.src"), 0);
}

TEST_F(ModeFile, RefusedValuesNameTheirKeyAndTheFile)
{
    const std::string path = dir / "r.src";
    // Three entries build their text from dir, so with has to own a std::string; a pointer into
    // such a temporary would dangle. Blanks around a key or a leading ! do not make it a different
    // key, so those lines count as repeats. A literal \\n puts a backslash and an n into the file,
    // which the loader decodes before it looks for control characters.
    const struct
    {
        const char* replace; // the line of this key, or nothing
        std::string with;    // its new text, or a line added at the end
        const char* key;
        const char* reason;
    } table[] = {
        {nullptr, "BATCH=2", "BATCH", "appears more than once"},
        {nullptr, "  GAIN =0.5", "GAIN", "appears more than once"},
        {nullptr, "!POSTFIX=-z", "POSTFIX", "appears more than once"},
        {"INPUT_COUNT", "INPUT_COUNT=1", "INPUT_1", "lies beyond INPUT_COUNT"},
        {nullptr, "INPUT_7=" + (dir / "a.wav"), "INPUT_7", "lies beyond INPUT_COUNT"},
        {"BATCH", "BATCH=one", "BATCH", "holds no valid number"},
        {"GAIN", "GAIN=loud", "GAIN", "holds no valid number"},
        {"SAMPLERATE", "SAMPLERATE=99999999999", "SAMPLERATE", "holds no valid number"},
        {"VORBIS_QUALITY", "VORBIS_QUALITY=1.5", "VORBIS_QUALITY", "lies outside 0 to 1"},
        {"POSTFIX", "POSTFIX=-a\\nb", "POSTFIX", "holds control characters"},
        {"POSTFIX",
         "POSTFIX=-a\x01"
         "b",
         "POSTFIX", "holds control characters"},
        {"DESTINATION", "DESTINATION=" + (dir / "o\x1but"), "DESTINATION", "holds control characters"},
        {"DESTINATION", "DESTINATION=" + (dir / "o\\tut"), "DESTINATION", "holds control characters"},
        {"POSTFIXENA", "", "POSTFIXENA", "is missing"},
    };
    for (const auto& e : table)
    {
        std::vector<std::string> lines = P2PLines(dir);
        if (e.replace)
        {
            // The compared length takes in the equals sign: for POSTFIX that is eight characters,
            // so POSTFIXENA= stays as it is. The entry with an empty text leaves a blank line and
            // so a missing key.
            for (std::string& l : lines)
                if (l.compare(0, strlen(e.replace) + 1, std::string(e.replace) + "=") == 0)
                    l = e.with;
        }
        else
            lines.push_back(e.with);
        WriteBytes(path, Join(lines));
        SrcConfigurationP2P c;
        ModeLogCapture log;
        EXPECT_EQ(c.LoadFromFile(path), 22) << e.with;
        const std::string want =
            std::string("Key \"") + e.key + "\" in configuration file \"" + path + "\" " + e.reason + ".";
        EXPECT_NE(log.Text().find(want), std::string::npos) << e.with << "\n" << log.Text();
        EXPECT_EQ(log.Text().find(want), log.Text().rfind(want)) << "told once";
    }

    // The other modes only see a module that is not theirs and say nothing of the key.
    std::vector<std::string> lines = P2PLines(dir);
    lines.push_back("BATCH=2");
    WriteBytes(path, Join(lines));
    SrcConfigurationP2D other;
    ModeLogCapture log;
    // Code 10 rather than 22 shows that the module is judged before the repeated BATCH.
    EXPECT_EQ(other.LoadFromFile(path), 10);
    EXPECT_EQ(log.Text().find("Key \""), std::string::npos);
}

TEST_F(ModeFile, FileNamesAreBytes)
{
    // A name in Latin-1, no valid UTF-8, beside one in UTF-8: both load and are written back
    // byte for byte, and the loaded path names the file that is there.
    SrcMultiBytePath::UseForFileNames(); // as the program's start does
    // The accented letter is the single byte E9 in Latin-1 and the pair C3 A9 in UTF-8, so these
    // are two separate files whose names a lossy conversion could mix up.
    const std::string latin = dir / "caf\xe9.wav", utf8 = dir / "caf\xc3\xa9.wav";
    ASSERT_TRUE(WriteRampFile(latin, 44100, 2, 100));
    ASSERT_TRUE(WriteRampFile(utf8, 44100, 2, 100));
    std::vector<std::string> lines = P2PLines(dir);
    lines[5] = "DESTINATION=" + (dir / "\xff-out");
    lines[10] = "INPUT_1=" + latin; // in the input list's order, so the file is written back as it is
    lines[11] = "INPUT_0=" + utf8;
    const std::string text = Join(lines);
    WriteBytes(dir / "bytes.src", text);

    SrcConfigurationP2P c;
    {
        ModeLogCapture quiet;
        ASSERT_EQ(c.LoadFromFile(dir / "bytes.src"), 0) << quiet.Text();
    }
    ASSERT_EQ(c.GetInputFiles().size(), 2u);
    SrcMultiBytePath converted;
    EXPECT_EQ(std::string(converted.Convert(c.GetInputFiles()[1].GetFullPath())), latin);
    EXPECT_EQ(std::string(converted.Convert(c.GetInputFiles()[0].GetFullPath())), utf8);
    EXPECT_EQ(c.GetInputFiles()[0].GetFullPath(), wxString::FromUTF8(utf8.c_str())) << "valid UTF-8 as before";
    EXPECT_EQ(std::string(converted.Convert(c.GetDestination())), dir / "\xff-out");
    ASSERT_EQ(c.SaveToFile(dir / "again.src"), 0);
    EXPECT_EQ(ReadBytes(dir / "again.src"), text);

    // A UTF-8 mark before the first key is no part of it, as the toolkit had it.
    WriteBytes(dir / "marked.src", "\xEF\xBB\xBF" + text);
    SrcConfigurationP2P marked;
    ModeLogCapture quiet;
    EXPECT_EQ(marked.LoadFromFile(dir / "marked.src"), 0);
}
