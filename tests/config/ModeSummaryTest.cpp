/*
 * Checks the text that Describe appends for the log: index -1 gives the block for the whole
 * configuration, and an index from 0 gives one job with its target files and inputs. Tests fill a
 * P2P or P2D configuration and compare either the full text or single lines. The fixture's Add
 * writes a real wave file before adding it, so rate, channels and length come from an actual
 * input. As Describe appends, a string must be cleared before it is used again.
 */
#include <gtest/gtest.h>

#include "ModeTestSupport.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcLogMessage.h"

namespace
{
class ModeSummary : public testing::Test
{
protected:
    void SetUp() override { SrcSetVerbosity(1); }
    void TearDown() override { SrcSetVerbosity(3); }

    wxString Add(SrcConfigurationBase<SrcInputFileInfoPcm>& config, const std::string& name, int channels,
                 int frames = 64)
    {
        // EXPECT is used because the fatal ASSERT forms return without a value and do not compile
        // in a function that returns wxString.
        EXPECT_TRUE(WriteRampFile(dir / name, 44100, channels, frames));
        const wxString path = wxString::FromUTF8(dir / name);
        EXPECT_EQ(config.AddInputFile(wxFileName(path), false), 0);
        return path;
    }
    wxString Out() const { return wxString::FromUTF8(dir / "out"); }

    TempFolder dir;
};
} // namespace

TEST_F(ModeSummary, WholeConfigurationAndItsJob)
{
    SrcConfigurationP2P config;
    // 1323000 frames at 44100 Hz are exactly 30 seconds, which gives 30s.0ms in the job text
    // below.
    const wxString input = Add(config, "a.wav", 2, 1323000);
    config.SetDestination(Out());
    CommaLocaleScope locale; // the log must read the same in any locale (when one can be had)
    // Text already in the string must survive, and the returned reference must be to this same
    // string.
    wxString text = "before\n";
    EXPECT_EQ(&config.Describe(text, -1), &text);
    EXPECT_EQ(text, "before\n"
                    "  Module:                 P2P\n"
                    "  Configuration file:     None\n"
                    "  Batch mode:             Smart Interleave\n"
                    "  Target directory:       " +
                        Out() +
                        "\n"
                        "  Postfix:                -p2p\n"
                        "  Conversion gain:        0.977237\n"
                        "  Target sample rate:     44100\n"
                        "  Target bits per sample: 16.000000\n"
                        "  Target format:          Microsoft Wave (wav)\n"
                        "  Target sub-format:      16 bit fixed point\n"
                        "  Target dither:          TPDF\n");
    wxString job;
    config.Describe(job, 0);
    EXPECT_EQ(job, "  Target files:  " + Out() +
                       "/a-p2p.wav\n"
                       "  Input 1 :\n"
                       "    Path:        " +
                       input +
                       "\n"
                       "    Sample rate: 44.1kHz\n"
                       "    Channels:    2\n"
                       "    Length:      0h:0m:30s.0ms (1323000 samples)\n");
    wxString beyond;
    // The single input makes one job, number 0. Index 1 is past the end and yields the label with
    // an empty file list and no input part.
    config.Describe(beyond, 1);
    EXPECT_EQ(beyond, "  Target files:  \n");

    ASSERT_EQ(config.SaveToFile(dir / "c.src"), 0);
    config.SetPostfix("");
    config.SetBatchMode(SRC_BATCH_NORMAL);
    config.EditTargetFormat().format = 0x220007;
    config.SetQuantizer(4);
    text.clear();
    config.Describe(text, -1);
    EXPECT_NE(text.find("  Configuration file:     " + wxString::FromUTF8(dir / "c.src") + "\n"), wxString::npos);
    EXPECT_NE(text.find("  Batch mode:             Normal\n"), wxString::npos);
    EXPECT_NE(text.find("  Postfix:                \n"), wxString::npos);
    EXPECT_NE(text.find("  Target bits per sample: 64.000000\n"), wxString::npos);
    EXPECT_NE(text.find("  Target format:          RF64 Wave format (raw)\n"), wxString::npos);
    EXPECT_NE(text.find("  Target dither:          Truncate\n"), wxString::npos);
    // A disabled postfix reads None, while an enabled but empty one leaves the rest of its line
    // blank, so the log tells the two apart.
    config.SetPostfixEnabled(false);
    text.clear();
    config.Describe(text, -1);
    EXPECT_NE(text.find("  Postfix:                None\n"), wxString::npos);
}

TEST_F(ModeSummary, JobsOfSplitAndSmartInterleave)
{
    SrcConfigurationP2P split;
    Add(split, "a.wav", 2);
    const wxString b = Add(split, "b.wav", 2);
    split.SetDestination(Out());
    split.SetBatchMode(SRC_BATCH_SPLIT);
    wxString text;
    split.Describe(text, 1);
    // Job 1 is b.wav, whose two channels go to the files .1 and .2. Inputs are numbered from 1
    // within the job, so b.wav is Input 1 and there is no Input 2.
    EXPECT_EQ(text.BeforeFirst('\n'), "  Target files:  " + Out() + "/b-p2p.1.wav, " + Out() + "/b-p2p.2.wav");
    EXPECT_NE(text.find("  Input 1 :\n    Path:        " + b + "\n"), wxString::npos);
    EXPECT_EQ(text.find("  Input 2 :"), wxString::npos);

    // No batch mode is set, since Smart Interleave is the default. The three files make two jobs:
    // solo.wav is job 0, and the mono files take.L.wav and take.R.wav share job 1, whose target
    // name drops the L and R.
    SrcConfigurationP2P smart;
    Add(smart, "solo.wav", 2);
    const wxString l = Add(smart, "take.L.wav", 1);
    const wxString r = Add(smart, "take.R.wav", 1);
    smart.SetDestination(Out());
    text.clear();
    smart.Describe(text, 0);
    EXPECT_EQ(text.BeforeFirst('\n'), "  Target files:  " + Out() + "/solo-p2p.wav");
    EXPECT_EQ(text.find("  Input 2 :"), wxString::npos);
    text.clear();
    smart.Describe(text, 1);
    EXPECT_EQ(text.BeforeFirst('\n'), "  Target files:  " + Out() + "/take-p2p.wav");
    EXPECT_NE(text.find("  Input 1 :\n    Path:        " + l + "\n"), wxString::npos);
    EXPECT_NE(text.find("  Input 2 :\n    Path:        " + r + "\n"), wxString::npos);
}

TEST_F(ModeSummary, PcmToDsdBlock)
{
    SrcConfigurationP2D config;
    config.SetDestination("/d");
    wxString text;
    config.Describe(text, -1);
    // The two number styles are part of the expected text: the gain prints as 1, the bits per
    // sample as 1.000000.
    EXPECT_EQ(text, "  Module:                 P2D\n"
                    "  Configuration file:     None\n"
                    "  Batch mode:             Smart Interleave\n"
                    "  Target directory:       /d\n"
                    "  Postfix:                -p2d\n"
                    "  Conversion gain:        1\n"
                    "  Target sample rate:     2822400\n"
                    "  Target bits per sample: 1.000000\n"
                    "  Target format:          DSDIFF\n"
                    "  Channel mode:           Auto\n"
                    "  Target dither:          None\n"
                    "  Stabilizer:             On\n"
                    "  History:                Off\n"
                    "  History autosave:       Off\n");
    config.SetChannelMode(SRC_CHANNEL_MODE_CUSTOM);
    text.clear();
    config.Describe(text, -1);
    // Custom mode without strings still prints its label and a trailing blank, so an empty list is
    // visible in the log.
    EXPECT_NE(text.find("  Channel mode:           Custom, channel strings: \n"), wxString::npos);
    config.EditChannelStrings().Add("SLFT");
    config.EditChannelStrings().Add("SRGT");
    config.SetDither(true);
    text.clear();
    config.Describe(text, -1);
    EXPECT_NE(text.find("  Channel mode:           Custom, channel strings: SLFT, SRGT\n"), wxString::npos);
    EXPECT_NE(text.find("  Target dither:          TPDF\n"), wxString::npos);
}
