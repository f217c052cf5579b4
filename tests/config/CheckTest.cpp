/*
 * Runs the configuration's Check on real and made-up inputs and compares the number it returns: 0
 * when the configuration can run, otherwise the code of the fault that ranks first. Where several
 * faults are present at once, the expected code also pins the order of the checks. Real inputs,
 * pipes and links are planted in a TempFolder, while lengths of gigabytes are only entries in the
 * table behind FakeMode. Captured output is searched where the wording or the printed byte count
 * matters.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>

#include "ConfigTestSupport.h"
#include "SrcMultiBytePath.h"
#include "SrcTargetSize.h"

// One PcmMode runs through the whole table and nothing resets it between steps, so a step inherits
// what earlier ones set. Moving or removing a step changes what the later ones test.
TEST(ConfigurationCheck, CodesInTheirOrder)
{
    TempFolder tmp;
    const std::string in = tmp.MakeDir("in");
    // The rates differ on purpose: Interleave All puts both files into one output, so code 18
    // waits behind the other faults and appears as soon as none of them ranks ahead of it.
    ASSERT_TRUE(WriteRampFile(in + "/a.wav", 44100, 2, 441));
    ASSERT_TRUE(WriteRampFile(in + "/b.wav", 48000, 1, 480));
    const std::string readOnly = tmp.MakeDir("ro");
    chmod(readOnly.c_str(), 0555);
    // Root may write whatever the mode bits say. The folder then passes, and the read-only step
    // expects the next fault, the 18 of the mixed rates.
    const bool canTestReadOnly = access(readOnly.c_str(), W_OK) != 0; // not as root

    PcmMode c;
    auto addInputs = [&]
    {
        ASSERT_EQ(c.AddInputFile(wxFileName(in + "/a.wav"), false), 0);
        ASSERT_EQ(c.AddInputFile(wxFileName(in + "/b.wav"), false), 0);
    };
    addInputs();
    // Set after the inputs, because the first file added to an empty list replaces the destination
    // with a src folder beside that file.
    c.SetDestination(tmp / "out"); // missing, below an existing folder

    // Each step changes the configuration and names the code that must come first now.
    struct
    {
        const char* what;
        std::function<void()> change;
        int code;
    } steps[] = {
        {"batch 4", [&] { c.SetBatchMode(4); }, 12},
        {"batch -1", [&] { c.SetBatchMode(-1); }, 12},
        {"destination and postfix forbidden",
         [&]
         {
             // Interleave All stays in force until the step where the target is its input.
             // Destination and postfix are both bad here, so 15 must win; the next step mends only
             // the destination and uncovers 16.
             c.SetBatchMode(SRC_BATCH_INTERLEAVE_ALL);
             c.SetDestination(tmp / "bad*dir");
             c.SetPostfix("bad*");
         },
         15},
        {"postfix forbidden", [&] { c.SetDestination(tmp / "out"); }, 16},
        // Control characters would end up in every target name.
        {"postfix with a line feed", [&] { c.SetPostfix("-a\nb"); }, 16},
        {"postfix with a C1 control", [&] { c.SetPostfix(wxString::FromUTF8("-a\xc2\x85")); }, 16},
        {"destination with an escape",
         [&]
         {
             c.SetPostfix("-x");
             c.SetDestination(tmp / "o\x1but");
         },
         15},
        {"destination with DEL", [&] { c.SetDestination(tmp / "o\x7fut"); }, 15},
        {"no parent",
         [&]
         {
             c.SetPostfix("-x");
             // Only the last folder of the path may be missing: "out" passes above, but here "no"
             // is missing too.
             c.SetDestination(tmp / "no/such");
         },
         14},
        {"parent through ..", [&] { c.SetDestination(tmp / "no/../out"); }, 18},
        {"read-only", [&] { c.SetDestination(readOnly); }, canTestReadOnly ? 13 : 18},
        {"gain NaN",
         [&]
         {
             // A usable destination leaves the gain and the mixed rates as faults, so 35 has to
             // come ahead of 18.
             c.SetDestination(tmp / "out");
             c.SetGain(std::nan(""));
         },
         35},
        {"gain infinite", [&] { c.SetGain(-HUGE_VAL); }, 35},
        {"no inputs",
         [&]
         {
             c.SetGain(1.0);
             // An index of -1 empties the list, which the expected 17 relies on.
             c.RemoveInputFile(-1);
         },
         17},
        {"input gone",
         [&]
         {
             // The list is empty at this point, so adding also moves the destination to in/src,
             // whose parent exists.
             addInputs();
             // The list still holds b.wav and its rate; only the file is gone. 26 therefore has to
             // come from a look at the disk, and ahead of the 18 that the listed rates would give.
             std::rename((in + "/b.wav").c_str(), (in + "/b.moved").c_str());
         },
         26},
        {"rates differ in one output", [&] { std::rename((in + "/b.moved").c_str(), (in + "/b.wav").c_str()); }, 18},
        {"target is its input",
         [&]
         {
             // Normal mode gives each input its own output, which ends the rate conflict. With the
             // input folder as destination and no postfix, a.wav would be written onto itself.
             c.SetBatchMode(SRC_BATCH_NORMAL);
             c.SetDestination(in);
             c.SetPostfixEnabled(false);
         },
         34},
        {"too large for WAV",
         [&]
         {
             // The postfix keeps the targets apart from the inputs again. The size estimate
             // follows m_bits: 441 stereo frames are 882 samples of 125,000,000 bytes, about 110
             // GB.
             c.SetPostfixEnabled(true);
             c.m_bits = 1e9f;
         },
         19},
        {"more than the disk holds",
         [&]
         {
             // W64 lifts the 4 GiB limit, so the disk becomes the obstacle: 882 samples of 1.25e12
             // bytes are about 1.1 PB for a.wav alone.
             c.m_format = SF_FORMAT_W64 | SF_FORMAT_PCM_16;
             c.m_bits = 1e13f;
         },
         21},
        {"fine", [&] { c.m_bits = 16.0f; }, 0},
        {"postfix of a byte that is no UTF-8", [&] { c.SetPostfix(SrcMultiBytePath::ToText("-\xe9")); }, 0},
        {"empty destination is the current folder", [&] { c.SetDestination(""); }, 0},
    };
    for (const auto& s : steps)
    {
        s.change();
        EXPECT_EQ(c.Check(false), s.code) << s.what;
    }
    chmod(readOnly.c_str(), 0755);
}

// The bounds themselves must stay silent: 31.6227766 is 10^(30/20), exactly 30 dB, and
// 0.0316227766 is -30 dB. The gains 100 and 0.01 are 40 dB and -40 dB.
TEST(ConfigurationCheck, GainWarningsOnlyBeyondThirtyDecibels)
{
    TempFolder tmp;
    PcmMode c;
    // An existing folder keeps destination faults out of the way, so the missing inputs decide the
    // result.
    c.SetDestination(tmp.Path());
    struct
    {
        double gain;
        const char* warning;
    } table[] = {
        {31.622776601683793, nullptr},
        {0.03162277660168379, nullptr},
        {100.0, "Conversion gain seems to be quite large."},
        {0.01, "Conversion gain seems to be quite small."},
    };
    for (const auto& e : table)
    {
        c.SetGain(e.gain);
        testing::internal::CaptureStdout();
        const int code = c.Check(false);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, 17) << e.gain; // the warnings never decide the result
        if (e.warning)
            EXPECT_NE(out.find(std::string("[warning] ") + e.warning), std::string::npos) << out;
        else
            EXPECT_EQ(out.find("[warning]"), std::string::npos) << out;
    }
}

TEST(ConfigurationCheck, RateRulesPerBatchMode)
{
    TempFolder tmp;
    ASSERT_TRUE(WriteRampFile(tmp / "take.L.wav", 44100, 1, 16));
    ASSERT_TRUE(WriteRampFile(tmp / "take.R.wav", 48000, 1, 16));
    ASSERT_TRUE(WriteRampFile(tmp / "other.wav", 96000, 2, 16));
    PcmMode c;
    // The smart add brings in take.R.wav as the partner, so the two adds list three files.
    ASSERT_EQ(c.AddInputFile(wxFileName(tmp / "take.L.wav"), true), 0);
    ASSERT_EQ(c.AddInputFile(wxFileName(tmp / "other.wav"), true), 0);
    c.SetDestination(tmp / "out");
    const int expected[] = {0, 18, 18, 0}; // Normal, Smart Interleave (the group), Interleave All, Split
    // The mode's number is also its index in expected.
    for (int mode = 0; mode < 4; ++mode)
    {
        c.SetBatchMode(mode);
        EXPECT_EQ(c.Check(false), expected[mode]) << mode;
    }
    // Group 0 may mix rates.
    ASSERT_TRUE(c.RemoveInputFile(2));
    // The list is in name order, so index 2 was take.R.wav. Without its partner take.L.wav joins
    // other.wav in group 0, where 44100 and 96000 Hz go to separate outputs.
    c.SetBatchMode(SRC_BATCH_SMART_INTERLEAVE);
    EXPECT_EQ(c.Check(false), 0);
}

namespace
{
struct FakeCase
{
    const char* what;
    int mode;
    int format;
    std::vector<FakeInput::Props> inputs;
    // True expects code 19. False still allows 21, since free space depends on the machine.
    bool tooLarge;
};

// Checks one case on a new FakeMode. The paths /fake/in0.wav, /fake/in1.wav and so on recur in
// every case, so an entry must be overwritten before its path is added.
int CheckFake(const TempFolder& tmp, const FakeCase& e)
{
    FakeMode c;
    for (size_t i = 0; i < e.inputs.size(); ++i)
    {
        const wxString path = wxString::Format("/fake/in%zu.wav", i);
        FakeInput::Table()[path] = e.inputs[i];
        EXPECT_EQ(c.AddInputFile(wxFileName(path), false), 0);
    }
    c.SetBatchMode(e.mode);
    c.m_format = e.format;
    c.SetDestination(tmp.Path());
    return c.Check(false);
}
} // namespace

TEST(ConfigurationCheck, FourGigabyteLimitKeepsRoomForHeaders)
{
    TempFolder tmp;
    const int wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const int w64 = SF_FORMAT_W64 | SF_FORMAT_PCM_16;
    const int aiff = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    // 16-bit stereo at the input rate is 4 bytes per frame: the largest size
    // that still leaves the 512 KiB margin below 0xFFFFFFFF is 4294443007 bytes.
    const uint64_t lastFit = (0xFFFFFFFFull - kTargetFileMargin) / 4; // 1073610751 frames
    // 2^62 frames of 8 channels at 2 bytes are 2^66 bytes, which is 0 in 64-bit arithmetic; a
    // plain product would pass as an empty file.
    const uint64_t huge = 1ull << 62;
    // One frame past lastFit gives 4294443008 bytes, a single byte over the limit. Split reaches
    // the same size with 2 * lastFit + 2 frames, as its files hold 2 bytes per frame. The
    // 0xFFFFFFFF / 4 case is 4294967292 bytes, which a 32-bit size could hold but the margin
    // forbids.
    const FakeCase table[] = {
        {"WAV just fits", SRC_BATCH_NORMAL, wav, {{44100, lastFit, 2}}, false},
        {"WAV one frame more", SRC_BATCH_NORMAL, wav, {{44100, lastFit + 1, 2}}, true},
        {"WAV of exactly 4 GiB - 1", SRC_BATCH_NORMAL, wav, {{44100, 0xFFFFFFFFull / 4, 2}}, true},
        {"W64 has no limit", SRC_BATCH_NORMAL, w64, {{44100, lastFit + 1, 2}}, false},
        {"AIFF as WAV", SRC_BATCH_NORMAL, aiff, {{44100, lastFit + 1, 2}}, true},
        {"second input too large", SRC_BATCH_NORMAL, wav, {{44100, 10, 2}, {44100, lastFit + 1, 2}}, true},
        {"interleaved channels add up",
         SRC_BATCH_INTERLEAVE_ALL,
         wav,
         {{44100, lastFit, 1}, {44100, lastFit, 1}},
         false},
        {"interleaved longest counts", SRC_BATCH_INTERLEAVE_ALL, wav, {{44100, 10, 1}, {44100, lastFit + 1, 1}}, true},
        {"split files hold one channel", SRC_BATCH_SPLIT, wav, {{44100, lastFit + 1, 2}}, false},
        {"split one channel too long", SRC_BATCH_SPLIT, wav, {{44100, 2 * lastFit + 2, 2}}, true},
        // A product that wraps in 64 bits must not look small.
        {"wrapping length", SRC_BATCH_NORMAL, wav, {{44100, huge, 8}}, true},
        {"wrapping length, many channels", SRC_BATCH_INTERLEAVE_ALL, wav, {{44100, huge, 64}, {44100, huge, 64}}, true},
    };
    for (const FakeCase& e : table)
    {
        const int code = CheckFake(tmp, e);
        if (e.tooLarge)
            EXPECT_EQ(code, 19) << e.what;
        else
            EXPECT_TRUE(code == 0 || code == 21) << e.what << ": " << code; // 21 on a small disk
    }
    // A saturated need is more than any disk.
    EXPECT_EQ(
        CheckFake(tmp,
                  {"unlimited but wrapping", SRC_BATCH_NORMAL, w64, {{44100, huge, 64}, {44100, huge, 64}}, false}),
        21);
}

// One second of 16-bit stereo is 176400 bytes. Split writes two files of 88200, so the data stays
// the same while the margin counts twice.
TEST(ConfigurationCheck, DiskSpaceLineCountsMarginPerOutputFile)
{
    TempFolder tmp;
    ASSERT_TRUE(WriteRampFile(tmp / "a.wav", 44100, 2, 44100));
    PcmMode c;
    ASSERT_EQ(c.AddInputFile(wxFileName(tmp / "a.wav"), false), 0);
    c.SetDestination(tmp / "not/yet"); // measured on its parent
    EXPECT_EQ(c.Check(false), 14);
    c.SetDestination(tmp / "not");
    struct
    {
        int mode;
        uint64_t need;
    } table[] = {
        {SRC_BATCH_NORMAL, 176400 + kTargetFileMargin},
        {SRC_BATCH_SPLIT, 2 * (88200 + kTargetFileMargin)},
    };
    for (const auto& e : table)
    {
        c.SetBatchMode(e.mode);
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.Check(true), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        // Formatted by the program's own function, so the test pins the byte count and not the
        // style of the number.
        const std::string line =
            std::string("\tbytes required:          ") + (const char*)SrcFormatByteSize(e.need).utf8_str();
        EXPECT_NE(out.find("Disk space:\n\ttotal disk capacity:     "), std::string::npos) << out;
        EXPECT_NE(out.find(line), std::string::npos) << out;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.Check(false), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Disk space"), std::string::npos);
}

// A pipe, socket or device at a target's name, or a name the file system cannot hold, is
// refused before anything runs, with the target named and escaped; /dev/null and absent
// targets pass.
TEST(ConfigurationCheck, SpecialTargetsAndLongNamesRefused)
{
    TempFolder tmp;
    const std::string in = tmp.MakeDir("in");
    const std::string out = tmp.MakeDir("out");
    const std::string odd = "p\x1b[2Jq";
    ASSERT_TRUE(WriteRampFile(in + "/" + odd + ".wav", 44100, 1, 4));
    // 251 letters and ".wav" make 255 bytes, the longest name common Linux file systems take. The
    // input can exist, but its target with "-x" needs 257.
    const std::string longName(255 - 4, 'n');
    ASSERT_TRUE(WriteRampFile(in + "/" + longName + ".wav", 44100, 1, 4));
    ASSERT_TRUE(WriteRampFile(in + "/a.wav", 44100, 1, 4));
    // Opening a pipe with nobody at the other end can block, so a check that opened its target
    // might hang here instead of returning 36.
    ASSERT_EQ(mkfifo((out + "/" + odd + "-x.wav").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/null", (out + "/a-x.wav").c_str()), 0);
    const std::string pipeOut = tmp.MakeDir("pipe");
    ASSERT_EQ(mkfifo((pipeOut + "/a-x.wav").c_str(), 0600), 0);
    const std::string linkOut = tmp.MakeDir("link");
    // The link must be followed to find the pipe, yet the message names the link's own path.
    ASSERT_EQ(symlink((pipeOut + "/a-x.wav").c_str(), (linkOut + "/a-x.wav").c_str()), 0);
    const std::string folderOut = tmp.MakeDir("folder");
    ASSERT_EQ(mkdir((folderOut + "/a-x.wav").c_str(), 0700), 0);
    // A path whose target fits PATH_MAX but whose temporary name beside it does not.
    std::string deep = tmp.Path();
    // Components stay at 200 letters or fewer, so only the whole path is near a limit. With a
    // PATH_MAX of 4096, deep ends at 4074 or 4075 bytes; "/a-x.wav" adds 8 and still fits, leaving
    // too little room for a longer temporary name.
    while (deep.size() + 2 < PATH_MAX - 20)
        deep += "/" + std::string(std::min<size_t>(200, PATH_MAX - 20 - deep.size() - 2), 'd');
    ASSERT_EQ(system(("mkdir -p '" + deep + "'").c_str()), 0);
    struct
    {
        const char* what;
        // A bare name, without folder or extension; the loop adds both.
        std::string input;
        std::string destination;
        int code;
        // Text the log must contain; empty when no message is expected.
        std::string line;
    } table[] = {
        {"pipe at the name", odd, out, 36, "Target \"" + out + "/p\\x1b[2Jq-x.wav\" is not a regular file."},
        {"link to a pipe", "a", linkOut, 36, "Target \"" + linkOut + "/a-x.wav\" is not a regular file."},
        {"folder at the name, left to its job", "a", folderOut, 0, ""},
        {"255-byte input name", longName, out, 37,
         "Target \"" + out + "/" + longName + "-x.wav\" has a name too long for the file system."},
        {"folder name too long", "a", out + "/" + std::string(256, 'f'), 37,
         "has a name too long for the file system."},
        {"temporary name too long", "a", deep, 37, "has a name too long for the file system."},
        {"link to the null device", "a", out, 0, ""},
        {"absent target", "a", tmp / "new", 0, ""},
    };
    for (const auto& e : table)
    {
        SCOPED_TRACE(e.what);
        PcmMode c;
        ASSERT_EQ(c.AddInputFile(wxFileName(wxString::FromUTF8(in + "/" + e.input + ".wav")), false), 0);
        // This postfix produces the "-x.wav" names planted above; without it no target would meet
        // its pipe, link or folder.
        c.SetPostfix("-x");
        c.SetDestination(wxString::FromUTF8(e.destination));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = c.Check(false);
        const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, e.code) << log;
        if (!e.line.empty())
        {
            EXPECT_NE(log.find(e.line), std::string::npos) << log;
        }
        // The odd name holds a real escape character, which could drive a terminal. The log may
        // show it only as the four characters \x1b.
        EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
        // Only a regular file is a target that exists and would be replaced.
        wxArrayString overwrites, collisions;
        c.ListTargetConflicts(overwrites, collisions);
        EXPECT_EQ(overwrites.size(), 0u);
    }
}
