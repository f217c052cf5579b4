/*
 * Checks how the command line's option words turn into a conversion configuration, and how wrong
 * words are refused. Each test writes two short audio files, then walks a table of argument lists.
 * SetUpWith parses one list, runs SrcCommandLine::SetUpConversion on it and returns the status,
 * the configuration and the messages from stderr as an Outcome. The first table reads the
 * configuration back through its concrete class; the second expects no configuration, a status and
 * an exact last message.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <functional>
#include <memory>

#include "CommandLineTestSupport.h"
#include "QDspSignalGenerator.h"
#include "SrcCommandLine.h"
#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"

using cltest::Parsed;

namespace
{
// Short inputs made here: a stereo PCM file and a stereo DSDIFF file.
struct Inputs
{
    Inputs()
    {
        QDspSinkFormat f;
        f.samplerate = 48000;
        f.channels = 2;
        f.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        QDspSignalGenerator pcmGen;
        EXPECT_EQ(pcmGen.InitPcm(pcm.c_str(), f, 1000, 0.1, 0.5, 4096), 0);
        // Step() does the writing and returns false when nothing is left, so the loop needs no
        // body. Close() must then succeed, or the tests would read an unfinished file.
        while (pcmGen.Step())
        {
        }
        EXPECT_TRUE(pcmGen.Close());
        QDspSignalGenerator dsdGen;
        EXPECT_EQ(dsdGen.InitDsd(1, dsd.c_str(), 2822400, 1000, 0.01, 2, 0.5, 4096), 0);
        while (dsdGen.Step())
        {
        }
        EXPECT_TRUE(dsdGen.Close());
    }
    // Declared before the two paths because members are initialised in this order and both paths
    // are built from it. All three are ready when the constructor's body writes the files.
    TempFolder dir;
    std::string pcm = dir / "take.wav";
    std::string dsd = dir / "take.dff";
};

// Owns the configuration through a unique_ptr, so an Outcome is moved out of SetUpWith and handed
// to the checks by reference.
struct Outcome
{
    int status = -1;
    std::unique_ptr<SrcConfiguration> configuration;
    std::vector<std::string> errors;
};

// The capture starts after parsing, so it holds what the set-up itself prints. GoogleTest allows
// one capture of a stream at a time, so both must be fetched before the next row starts new ones.
// The text from stdout is dropped; it is captured to keep the test's output readable.
Outcome SetUpWith(const std::vector<std::string>& args)
{
    Parsed p(args);
    Outcome o;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    o.status = SrcCommandLine::SetUpConversion(*p, o.configuration);
    testing::internal::GetCapturedStdout();
    o.errors = cltest::Messages(testing::internal::GetCapturedStderr());
    return o;
}

// Casting a reference throws std::bad_cast when the mode made another class, so a wrong type fails
// the test. The configuration must not be null here; the loop asserts that before it calls a
// check.
const SrcConfigurationP2P& P2P(const Outcome& o)
{
    return dynamic_cast<const SrcConfigurationP2P&>(*o.configuration);
}
const SrcConfigurationP2D& P2D(const Outcome& o)
{
    return dynamic_cast<const SrcConfigurationP2D&>(*o.configuration);
}
const SrcConfigurationD2P& D2P(const Outcome& o)
{
    return dynamic_cast<const SrcConfigurationD2P&>(*o.configuration);
}
} // namespace

// The first row of each mode gives no options beyond the mode and pins the defaults; most later
// rows add one or two options and look at the field those change.
TEST(CommandLineConversion, OptionWordsBecomeFields)
{
    Inputs in;
    const std::string pcm = in.pcm, dsd = in.dsd;
    // Without -t the destination is expected to be the folder "src" next to the first input.
    const std::string srcFolder = in.dir / "src";
    const struct
    {
        std::vector<std::string> args;
        std::function<void(const Outcome&)> check;
    } table[] = {
        {{"-c", "p2p", pcm},
         [&](const Outcome& o)
         {
             const SrcConfigurationP2P& c = P2P(o);
             // Gains are kept as linear factors, 10^(dB / 20). The value here is 10^(-0.2 / 20),
             // so P2P without -g lowers the level by 0.2 dB; the row with -g -3 expects 10^(-3 /
             // 20) = 0.7079.
             EXPECT_EQ(c.GetGain(), 0.9772372209558107);
             EXPECT_EQ(c.GetTargetFormat().samplerate, 44100);
             // Formats are libsndfile codes with the container in the high part and the sample
             // coding in the low 16 bits: 0x010000 for WAV and 0x0002 for 16 bit PCM. A row with
             // -f aif and -n 24bit therefore expects 0x020000 + 0x0003 = 0x020003.
             EXPECT_EQ(c.GetTargetFormat().format, 0x010002);
             // Without -d the quantizer is 0. The rows below expect 1 for powr1, 3 for powr3 and 4
             // for off, so 0 does not mean that dither is off.
             EXPECT_EQ(c.GetQuantizer(), 0);
             EXPECT_EQ(c.GetBatchMode(), 1);
             EXPECT_EQ(c.GetDestination(), wxString::FromUTF8(srcFolder.c_str()));
             EXPECT_EQ(c.GetInputFiles().size(), 1u);
         }},
        {{"-c", "p2p", "-f", "ogg", pcm},
         [](const Outcome& o) { EXPECT_EQ(P2P(o).GetTargetFormat().format, 0x200002); }},
        {{"-c", "p2p", "-f", "mat", pcm},
         [](const Outcome& o) { EXPECT_EQ(P2P(o).GetTargetFormat().format, 0x0C0002); }},
        {{"-c", "p2p", "-n", "24bit", "-f", "aif", pcm},
         [](const Outcome& o) { EXPECT_EQ(P2P(o).GetTargetFormat().format, 0x020003); }},
        {{"-c", "p2p", "-f", "caf", "-n", "double", pcm},
         [](const Outcome& o) { EXPECT_EQ(P2P(o).GetTargetFormat().format, 0x180007); }},
        {{"-c", "p2p", "-d", "off", pcm}, [](const Outcome& o) { EXPECT_EQ(P2P(o).GetQuantizer(), 4); }},
        {{"-c", "p2p", "-d", "powr3", pcm}, [](const Outcome& o) { EXPECT_EQ(P2P(o).GetQuantizer(), 3); }},
        {{"-c", "p2p", "-g", "-3", pcm}, [](const Outcome& o) { EXPECT_EQ(P2P(o).GetGain(), 0.7079457843841379); }},
        {{"-c", "p2p", "-b", "split", pcm}, [](const Outcome& o) { EXPECT_EQ(P2P(o).GetBatchMode(), 3); }},
        {{"-c", "p2p", "-r", "96000", pcm},
         [](const Outcome& o) { EXPECT_EQ(P2P(o).GetTargetFormat().samplerate, 96000); }},
        // The destination that the first input set is replaced.
        {{"-c", "p2p", "-t", "/elsewhere/out", pcm},
         [](const Outcome& o) { EXPECT_EQ(P2P(o).GetDestination(), "/elsewhere/out"); }},
        // No inputs: set up, and left to the configuration's check.
        {{"-c", "p2p"}, [](const Outcome& o) { EXPECT_TRUE(P2P(o).GetInputFiles().empty()); }},
        {{"-c", "d2p", dsd},
         [](const Outcome& o)
         {
             // D2P has another default gain than P2P: 10^(6 / 20) = 1.9953, which is 6 dB up.
             EXPECT_EQ(D2P(o).GetGain(), 1.9952623149688795);
             EXPECT_EQ(D2P(o).GetTargetFormat().format, 0x010002);
             EXPECT_EQ(D2P(o).GetInputFiles().size(), 1u);
         }},
        {{"-c", "d2p", "-n", "24bit", "-f", "flac", dsd},
         [](const Outcome& o) { EXPECT_EQ(D2P(o).GetTargetFormat().format, 0x170003); }},
        {{"-c", "p2p", "-f", "ogg", "-n", "vorbis", pcm},
         [](const Outcome& o) { EXPECT_EQ(P2P(o).GetTargetFormat().format, 0x200060); }},
        {{"-c", "p2p", "-f", "mat", "-n", "32bit", pcm},
         [](const Outcome& o) { EXPECT_EQ(P2P(o).GetTargetFormat().format, 0x0C0004); }},
        {{"-c", "d2p", "-d", "powr1", dsd}, [](const Outcome& o) { EXPECT_EQ(D2P(o).GetQuantizer(), 1); }},
        {{"-c", "p2d", pcm},
         [](const Outcome& o)
         {
             // P2D starts from a factor of 1.0, which is 0 dB, and without dither; a later row
             // turns it on with tpdf.
             EXPECT_EQ(P2D(o).GetGain(), 1.0);
             EXPECT_EQ(P2D(o).GetTargetRate(), 2822400);
             EXPECT_EQ(P2D(o).GetDsdFileType(), 1);
             EXPECT_FALSE(P2D(o).GetDither());
         }},
        {{"-c", "p2d", "-d", "tpdf", "-f", "dff", pcm}, [](const Outcome& o) { EXPECT_TRUE(P2D(o).GetDither()); }},
        {{"-c", "p2d", "-r", "5644800", pcm}, [](const Outcome& o) { EXPECT_EQ(P2D(o).GetTargetRate(), 5644800); }},
        {{"-c", "d2p", "-r", "384000", dsd},
         [](const Outcome& o) { EXPECT_EQ(D2P(o).GetTargetFormat().samplerate, 384000); }},
    };
    for (const auto& e : table)
    {
        const Outcome o = SetUpWith(e.args);
        // Both conditions are asserted, not just expected, because the row's check dereferences
        // the configuration. A failure ends the whole test, so later rows are then not run; the
        // arguments and messages are printed to show which row it was.
        ASSERT_EQ(o.status, 0) << testing::PrintToString(e.args) << testing::PrintToString(o.errors);
        ASSERT_TRUE(o.configuration);
        EXPECT_TRUE(o.errors.empty());
        e.check(o);
    }
}

// Words are matched with their case: P2P, FLAC, TPDF and Normal are refused although their
// lower-case forms are accepted. Some words are valid in one mode and refused in another, such as
// powr1 or a number format in P2D.
TEST(CommandLineConversion, RefusedWords)
{
    Inputs in;
    const std::string pcm = in.pcm, dsd = in.dsd;
    // The text is asked from the configuration class, so the row with the missing file follows its
    // wording instead of repeating it.
    const wxString cannotOpen = SrcConfigurationP2P().GetErrorText(24);
    // Rates fail in three ways: 44.1k is no integer, 4294967296 (2^32) is one but out of range,
    // and 12345, 0 or -44100 can be read but are not among the mode's rates.
    const struct
    {
        std::vector<std::string> args;
        // Compared as a whole, so a changed wording in the program needs the same change here.
        // Where a container cannot hold the number format, the message also lists those it can, in
        // a fixed order.
        std::string error;
        // A refused word gives SRC_EXIT_USAGE; the input that cannot be opened is the one row with
        // SRC_EXIT_FAILURE, as its command line is well formed.
        int status;
    } table[] = {
        {{"-c", "P2P", pcm}, "No or wrong conversion mode specified.", SRC_EXIT_USAGE},
        {{"-c", "pcm", pcm}, "No or wrong conversion mode specified.", SRC_EXIT_USAGE},
        {{"-c", "p2p", in.dir / "missing.wav"},
         "Adding input to configuration failed with \"" + std::string(cannotOpen.utf8_str()) + "\"",
         SRC_EXIT_FAILURE},
        {{"-c", "p2p", "-r", "44.1k", pcm}, "Target sample rate not an integer.", SRC_EXIT_USAGE},
        {{"-c", "p2p", "-r", "4294967296", pcm}, "Target sample rate out of range.", SRC_EXIT_USAGE},
        // Only the library's rates, PCM ones for a PCM target and DSD ones for a DSD target.
        {{"-c", "p2p", "-r", "12345", pcm}, "Invalid target sample rate for P2P conversions.", SRC_EXIT_USAGE},
        {{"-c", "p2p", "-r", "0", pcm}, "Invalid target sample rate for P2P conversions.", SRC_EXIT_USAGE},
        {{"-c", "p2p", "-r", "-44100", pcm}, "Invalid target sample rate for P2P conversions.", SRC_EXIT_USAGE},
        {{"-c", "p2p", "-r", "2822400", pcm}, "Invalid target sample rate for P2P conversions.", SRC_EXIT_USAGE},
        {{"-c", "d2p", "-r", "2822401", dsd}, "Invalid target sample rate for D2P conversions.", SRC_EXIT_USAGE},
        {{"-c", "d2p", "-r", "5644800", dsd}, "Invalid target sample rate for D2P conversions.", SRC_EXIT_USAGE},
        {{"-c", "p2d", "-r", "44100", pcm}, "Invalid target sample rate for P2D conversions.", SRC_EXIT_USAGE},
        {{"-c", "p2d", "-r", "0", pcm}, "Invalid target sample rate for P2D conversions.", SRC_EXIT_USAGE},
        {{"-c", "p2d", "-r", "2822401", pcm}, "Invalid target sample rate for P2D conversions.", SRC_EXIT_USAGE},
        {{"-c", "p2p", "-f", "FLAC", pcm}, "Invalid target format for P2P/D2P conversions.", SRC_EXIT_USAGE},
        {{"-c", "p2p", "-f", "dff", pcm}, "Invalid target format for P2P/D2P conversions.", SRC_EXIT_USAGE},
        {{"-c", "p2p", "-n", "8bit", pcm}, "Invalid target number format for P2P conversions.", SRC_EXIT_USAGE},
        {{"-c", "d2p", "-n", "8bit", dsd}, "Invalid target number format for P2P conversions.", SRC_EXIT_USAGE},
        {{"-c", "p2p", "-d", "TPDF", pcm}, "Invalid dither mode for P2P conversions.", SRC_EXIT_USAGE},
        {{"-c", "d2p", "-d", "dsd", dsd}, "Invalid dither mode for D2P conversions.", SRC_EXIT_USAGE},
        {{"-c", "p2d", "-d", "powr1", pcm}, "Invalid dither mode for P2D conversions.", SRC_EXIT_USAGE},
        {{"-c", "p2d", "-f", "wav", pcm}, "Invalid target format for P2D conversions.", SRC_EXIT_USAGE},
        {{"-c", "p2d", "-n", "24bit", pcm}, "Number format not supported in P2D conversions.", SRC_EXIT_USAGE},
        {{"-c", "p2p", "-g", "loud", pcm}, "Gain not a integer/floating point number.", SRC_EXIT_USAGE},
        {{"-c", "p2p", "-g", "nan", pcm}, "Gain must be a finite number of dB.", SRC_EXIT_USAGE},
        {{"-c", "p2p", "-g", "inf", pcm}, "Gain must be a finite number of dB.", SRC_EXIT_USAGE},
        {{"-c", "p2p", "-g", "1e6", pcm}, "Gain must be a finite number of dB.", SRC_EXIT_USAGE},
        {{"-c", "p2p", "-b", "Normal", pcm}, "Invalid batch mode.", SRC_EXIT_USAGE},
        // A number format the container cannot hold, whichever option comes first.
        {{"-c", "p2p", "-f", "flac", "-n", "float", pcm},
         "Target format flac cannot hold number format float; it holds 16bit, 24bit.",
         SRC_EXIT_USAGE},
        {{"-c", "p2p", "-n", "32bit", "-f", "flac", pcm},
         "Target format flac cannot hold number format 32bit; it holds 16bit, 24bit.",
         SRC_EXIT_USAGE},
        {{"-c", "p2p", "-f", "mat", "-n", "24bit", pcm},
         "Target format mat cannot hold number format 24bit; it holds 16bit, 32bit, float, double.",
         SRC_EXIT_USAGE},
        {{"-c", "p2p", "-f", "sd2", "-n", "float", pcm},
         "Target format sd2 cannot hold number format float; it holds 16bit, 24bit.",
         SRC_EXIT_USAGE},
        {{"-c", "p2p", "-n", "vorbis", pcm},
         "Target format wav cannot hold number format vorbis; it holds 16bit, 24bit, 32bit, float, double.",
         SRC_EXIT_USAGE},
        {{"-c", "d2p", "-n", "vorbis", "-f", "flac", dsd},
         "Target format flac cannot hold number format vorbis; it holds 16bit, 24bit.",
         SRC_EXIT_USAGE},
        {{"-c", "p2p", "-f", "ogg", "-n", "16bit", pcm},
         "Target format ogg cannot hold number format 16bit; it holds vorbis.",
         SRC_EXIT_USAGE},
    };
    for (const auto& e : table)
    {
        const Outcome o = SetUpWith(e.args);
        EXPECT_EQ(o.status, e.status) << testing::PrintToString(e.args);
        // A refused command line must leave the caller's pointer null, so a half-filled
        // configuration is not handed on.
        EXPECT_FALSE(o.configuration);
        // The last line is the command line's; an input's probe may have told its reason before.
        ASSERT_FALSE(o.errors.empty()) << testing::PrintToString(e.args);
        // back() is undefined on an empty vector, which is why the line before asserts.
        EXPECT_EQ(o.errors.back(), e.error);
    }
}
