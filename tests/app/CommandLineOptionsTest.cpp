/*
 * Checks the command line apart from conversions: the help text, what the parser accepts, whether
 * a start opens the window, how argument bytes are decoded, and what Run does with verbosity words
 * and plain parameters. Most tests walk a table of argument lists through the Parsed helper; the
 * window decision goes through SrcArguments instead, from raw char pointers as main receives them.
 * The tests that call Run share a fixture, because Run changes the process-wide verbosity.
 */
#include <gtest/gtest.h>

#include "CommandLineTestSupport.h"
#include "SrcCommandLine.h"
#include "SrcLogMessage.h"
#include "SrcMultiBytePath.h"

using cltest::Parsed;

namespace
{
// The raw string begins right after the parenthesis, so the expected text starts with a line break
// and ends with one. Spaces and line breaks count: a changed option needs the same edit here, to
// the character.
const char* const kHelp = R"(
 Korvane commandline help. Usage:

    <executable> <switch> <<option> <option value>> <parameters>


  -h --help       (switch) Display this help


  -s --sig        (switch) Run the signal generator.
  -q --s_freq     (option) Generator frequency in Hz.
  -a --s_amp      (option) Generator amplitude in dB.
  -l --s_len      (option) Generator signal length in seconds.
  -o --s_out      (option) Generator output file name.
  -e --s_rate     (option) Generator sample rate in Hz.
  -m --s_format   (option) Generator file format, one of {wav, rf64, mat,
                           aiff, raw, au, dff}.
  -u --s_number   (option) Generator number format. One of {16bit, 24bit,
                           32bit, float, double}.
  -k --s_channels (option) Generator number of channels.


  -c --conv       (option) Run a conversion from the command line. One of
                           {p2p, p2d, d2p}. Source files passed as parameters.
  -r --rate       (option) Set target sample rate. One of {44100, 48000,
                           88200, 96000, 176400, 192000, 352800, 384000} for
                           P2P and D2P, one of {2822400, 5644800} for P2D.
  -t --target     (option) Set target directory.
  -f --format     (option) Set target file format. One of {wav, aif, rf64,
                           sd2, mat, caf, raw, flac, ogg} for P2P and D2P, one of {dff} for P2D.
  -n --number     (option) Set target number format. One of {16bit, 24bit,
                           32bit, float, double, vorbis}. P2P and D2P only.
  -d --dither     (option) Set dither. One of {off, tpdf, powr1, powr2, powr3}
                           in P2P and D2P, one of {off, tpdf} in P2D.
  -g --gain       (option) Set conversion gain in dB.
  -b --batch      (option) Set conversion batch mode. One of {normal, smart,
                           all, split}.


  -p --process    (switch) Process configuration files from the command line.
                           Configuration passed as parameters.


  -R --regression (switch) Enable regression testing mode (disable random/time
                           dependent code).

  -T --tolerant   (switch) Set Korvane into tolerant mode. In tolerant mode
                           overwrites and collisions are ignored.

  -V --verbose    (option) Set Korvane's verbose mode. One of {none, error,
                           warning, all}.


  (parameters) If conversion pass source files, if process configurations pass
                           configuration files.
)";

class CommandLineRun : public testing::Test
{
protected:
    // The verbosity outlives a test, so it is set back to 3, the value of the word "all".
    // GoogleTest calls this after a failed assertion too.
    void TearDown() override { SrcSetVerbosity(3); }
};
} // namespace

TEST(CommandLineOptions, HelpTextIsGolden)
{
    EXPECT_EQ(SrcCommandLine::GetHelpText(), wxString::FromUTF8(kHelp));
}

TEST(CommandLineOptions, ParserOutcomes)
{
    // The parser judges the form alone: an unknown switch or an option without a value is an
    // error, and -h gives -1 even when another switch stands before it.
    const struct
    {
        std::vector<std::string> args;
        int result; // 0 parsed, -1 help, 1 error
    } table[] = {
        {{}, 0},
        {{"-h"}, -1},
        {{"--help"}, -1},
        {{"-R", "-h"}, -1},
        {{"-x"}, 1},
        {{"-c"}, 1},         // an option without its value
        {{"-q", "loud"}, 0}, // values are checked by the program, not the parser
        {{"-g", "-3"}, 0},   // a negative number is the option's value
        {{"--s_freq=440"}, 0},
    };
    for (const auto& e : table)
        EXPECT_EQ(Parsed(e.args).result, e.result) << testing::PrintToString(e.args);

    // Case decides the entry: -r is the target rate, -R the regression switch.
    Parsed p({"-R", "-r", "48000", "-T"});
    wxString rate;
    EXPECT_TRUE((*p).Found("R"));
    EXPECT_TRUE((*p).Found("T"));
    // The overload with a pointer also fetches the option's value, as text.
    EXPECT_TRUE((*p).Found("r", &rate));
    EXPECT_EQ(rate, "48000");
    Parsed lower({"-r", "48000"});
    EXPECT_FALSE((*lower).Found("R"));
}

// The presence of -s, -c or -p is enough to rule the window out, even with a value that will be
// refused later, as in "-c bogus". The switches -R and -T and a valid -V leave the decision open
// to the window.
TEST(CommandLineOptions, WindowStartDecision)
{
    const struct
    {
        std::vector<std::string> args;
        bool window;
    } table[] = {
        {{}, true},
        {{"a.src", "x.wav"}, true},
        {{"-V", "error", "a.src"}, true},
        {{"-R", "-T"}, true},
        {{"-h"}, false},
        {{"-x"}, false},
        {{"-V", "Error"}, false}, // refused by the command line, without a window
        {{"-s"}, false},
        {{"-c", "p2p", "a.wav"}, false},
        {{"-c", "bogus"}, false},
        {{"-p", "a.src"}, false},
    };
    for (const auto& e : table)
    {
        std::vector<std::string> args = e.args;
        // Index 0 holds the program's name, as in main's argv. It is inserted before the pointers
        // are taken, since an insertion moves the strings and would leave earlier pointers
        // dangling.
        args.insert(args.begin(), "korvane");
        std::vector<char*> raw;
        for (std::string& a : args)
            raw.push_back(&a[0]);
        // The raw pointers refer to the strings in args, which therefore stays unchanged while
        // they are in use.
        SrcArguments converted(static_cast<int>(raw.size()), raw.data());
        testing::internal::CaptureStderr();
        EXPECT_EQ(SrcCommandLine::IsWindowStart(converted.Argc(), converted.Argv()), e.window)
            << testing::PrintToString(e.args);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the decision is silent";
    }
}

TEST(CommandLineOptions, ArgumentsKeepEveryByte)
{
    // C3 AB is the UTF-8 form of one letter, so the ten bytes decode to nine characters.
    EXPECT_EQ(SrcArguments::Decode("t\xC3\xABst.wav"), wxString::FromUTF8("t\xC3\xABst.wav"));
    // No valid UTF-8: still an argument, never an empty one, and it names the same bytes.
    EXPECT_FALSE(SrcArguments::Decode("bad\xFF.wav").empty());
    // The byte FF cannot occur in UTF-8. Converting the decoded argument back must give the same
    // bytes, or the program could not open a file with such a name.
    SrcMultiBytePath path;
    EXPECT_STREQ(path.Convert(SrcArguments::Decode("bad\xFF.wav")), "bad\xFF.wav");
    EXPECT_EQ(SrcArguments::Decode(""), "");
}

TEST_F(CommandLineRun, VerbosityWords)
{
    const struct
    {
        const char* word;
        int verbosity; // -1: refused
    } table[] = {{"none", 0}, {"error", 1}, {"warning", 2}, {"all", 3}, {"Error", -1}, {"", -1}, {"3", -1}};
    for (const auto& e : table)
    {
        // Each row starts from 3, so a level set by the row before cannot pass for this row's
        // result.
        SrcSetVerbosity(3);
        SrcCommandLine cl;
        Parsed p({"-V", e.word});
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // False tells the caller not to go on; the reason is then in m_exitStatus. The digit "3"
        // and the empty word are refused like a misspelt one, since only the four words count.
        const bool go = cl.Run(*p);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        if (e.verbosity < 0)
        {
            EXPECT_FALSE(go) << e.word;
            EXPECT_EQ(cl.m_exitStatus, SRC_EXIT_USAGE);
            EXPECT_TRUE(cltest::Holds(cltest::Messages(err), std::string("Invalid verbose mode \"") + e.word + "\"."))
                << err;
        }
        else
        {
            EXPECT_TRUE(go) << e.word;
            EXPECT_EQ(SrcGetVerbosity(), e.verbosity) << e.word;
            // A valid -V by itself is not work done on the command line, so the program still goes
            // on to its window.
            EXPECT_FALSE(cl.m_handledOnCommandLine);
        }
    }
}

TEST_F(CommandLineRun, WindowStartCollectsSrcFilesLastFirst)
{
    SrcCommandLine cl;
    Parsed p({"a.src", "B.SRC", "x.wav"});
    testing::internal::CaptureStdout();
    EXPECT_TRUE(cl.Run(*p));
    const auto lines = cltest::Messages(testing::internal::GetCapturedStdout());
    EXPECT_FALSE(cl.m_handledOnCommandLine);
    ASSERT_EQ(cl.m_configurationFiles.size(), 2u);
    // The files come in reverse order of the parameters, and the extension is matched without
    // regard to case, so B.SRC counts and comes first.
    EXPECT_EQ(cl.m_configurationFiles[0], "B.SRC");
    EXPECT_EQ(cl.m_configurationFiles[1], "a.src");
    ASSERT_EQ(lines.size(), 1u);
    // A parameter that is no .src file is skipped with a warning, and Run still returns true. The
    // warning is expected on stdout, while the refusals in VerbosityWords are read from stderr.
    EXPECT_EQ(lines[0], "[warning] Invalid parameter \"x.wav\".");
}
