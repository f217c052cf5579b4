// The built program, run as a subprocess without a display.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

#include "CommandLineTestSupport.h"
#include "SineFit.h"
#include "SrcCommandLine.h"

using cltest::Holds;
using cltest::Messages;
using cltest::RunKorvane;

// Four runs share one folder and differ in exit status: 0 for the help, SRC_EXIT_USAGE for a
// refused command line, SRC_EXIT_FAILURE for one that is accepted but cannot open its window.
TEST(Program, HelpErrorsAndWindowStartWithoutDisplay)
{
    TempFolder dir;
    const cltest::ProgramRun help = RunKorvane({"-h"}, dir.Path());
    EXPECT_EQ(help.status, 0);
    // The banner, then the help text as it is.
    const size_t at = help.out.find("\n Korvane commandline help.");
    // Fatal, because substr below throws when its start is npos.
    ASSERT_NE(at, std::string::npos) << help.out;
    // The comparison runs to the end of the output, so text printed after the help fails it too.
    EXPECT_EQ(help.out.substr(at), std::string(SrcCommandLine::GetHelpText().utf8_str()));
    EXPECT_NE(help.out.find(" Korvane 01.61-27 ("), std::string::npos);

    const cltest::ProgramRun wrong = RunKorvane({"-V", "none", "-x"}, dir.Path());
    EXPECT_EQ(wrong.status, SRC_EXIT_USAGE);
    // This error is looked for in the output stream, the one about the verbose mode below in the
    // error stream.
    EXPECT_TRUE(Holds(Messages(wrong.out), "Command line parser error. Refer to help (-h) for more information."));
    // Written before the command line is read: -V none cannot hide it.
    EXPECT_NE(wrong.out.find(" Korvane 01.61-27 ("), std::string::npos);

    const cltest::ProgramRun verbose = RunKorvane({"-V", "Error"}, dir.Path());
    EXPECT_EQ(verbose.status, SRC_EXIT_USAGE);
    EXPECT_TRUE(Holds(Messages(verbose.err), "Invalid verbose mode \"Error\"."));

    // A window start without a display: one line, and no window of the toolkit's own.
    const cltest::ProgramRun window = RunKorvane({"a.src"}, dir.Path());
    EXPECT_EQ(window.status, SRC_EXIT_FAILURE);
    const auto errors = Messages(window.err);
    // Fatal, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u) << window.err;
    // An rfind from position 0 that yields 0 means "starts with"; the line may go on after this
    // text.
    EXPECT_EQ(errors[0].rfind("Cannot open the display: DISPLAY is not set.", 0), 0u) << window.err;
    EXPECT_EQ(window.out, "");
}

// The window toolkit's libraries take longer to load than a short run takes: only a window start
// may load them. The loader's own trace names every library it maps.
TEST(Program, OnlyAWindowStartLoadsTheWindowToolkit)
{
    TempFolder dir;
    const cltest::ProgramRun help = RunKorvane({"-h"}, dir.Path(), "LD_DEBUG=files");
    EXPECT_EQ(help.status, 0);
    // Shows that a trace was written at all; without it the three absence checks below would pass
    // on an empty stream.
    ASSERT_NE(help.err.find("libwx_baseu"), std::string::npos) << "no trace of the loader";
    EXPECT_EQ(help.err.find("libkorvane_window.so"), std::string::npos);
    EXPECT_EQ(help.err.find("libwx_gtk"), std::string::npos);
    EXPECT_EQ(help.err.find("libgtk"), std::string::npos);

    // No argument at all is a window start as well; the libraries are mapped although the run then
    // fails.
    const cltest::ProgramRun window = RunKorvane({}, dir.Path(), "LD_DEBUG=files");
    EXPECT_EQ(window.status, SRC_EXIT_FAILURE);
    EXPECT_NE(window.err.find("libkorvane_window.so"), std::string::npos);
    EXPECT_NE(window.err.find("libwx_gtk3u_core"), std::string::npos);
    // Searched as plain text, since the loader's trace shares the error stream with the message.
    EXPECT_NE(window.err.find("Cannot open the display: DISPLAY is not set."), std::string::npos) << window.err;
}

TEST(Program, SignalGeneratorWritesAMeasuredTone)
{
    TempFolder dir;
    const cltest::ProgramRun run =
        RunKorvane({"-s", "-q", "997", "-a", "-3", "-e", "48000", "-u", "24bit", "-k", "1", "-o", "tone"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const auto lines = Messages(run.out);
    for (int p = 10; p <= 100; p += 10)
        EXPECT_TRUE(Holds(lines, std::to_string(p) + "%")) << p;
    EXPECT_EQ(lines.back(), "Done.");

    SF_INFO info = {};
    SNDFILE* f = sf_open((dir / "tone.wav").c_str(), SFM_READ, &info);
    ASSERT_TRUE(f);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_EQ(info.samplerate, 48000);
    // 48000 / 4096 = 11.7, hence 12 blocks or 49152 frames.
    EXPECT_EQ(info.frames, 12 * 4096); // 1 s rounded up to whole blocks
    std::vector<double> x(static_cast<size_t>(info.frames));
    // Reads frames times channels values; x has room for them only because -k 1 makes the file
    // mono.
    sf_readf_double(f, x.data(), info.frames);
    sf_close(f);
    const sinefit::Fit fit = sinefit::FitSine(x.data(), 0, x.size(), 48000, 997.0);
    EXPECT_NEAR(20.0 * std::log10(fit.amplitude), -3.0, 1e-4);
    // 990 is passed rather than 997, so a result of 997 has to come from the samples.
    EXPECT_NEAR(sinefit::MeasureFrequency(x.data(), x.size(), 48000, 990.0), 997.0, 1e-5);
}

TEST(Program, SignalGeneratorFailuresEndNonZero)
{
    TempFolder dir;
    const cltest::ProgramRun refused = RunKorvane({"-s", "-l", "-5"}, dir.Path());
    EXPECT_EQ(refused.status, SRC_EXIT_USAGE);
    EXPECT_TRUE(Holds(Messages(refused.err), "Length must be a number of seconds from 0 to 86400."));

    // The folder "missing" does not exist: the command line is well formed, so the status is that
    // of a failed run.
    const cltest::ProgramRun nowhere = RunKorvane({"-s", "-o", dir / "missing/x"}, dir.Path());
    EXPECT_EQ(nowhere.status, SRC_EXIT_FAILURE);
    EXPECT_TRUE(
        Holds(Messages(nowhere.err), "Allocation of signal generator failed with \"Can not create PCM sink.\"."));
    EXPECT_FALSE(Holds(Messages(nowhere.out), "Done."));
}
