// The built program, run as a subprocess without a display.
#include <gtest/gtest.h>

#include "CommandLineTestSupport.h"
#include "SrcCommandLine.h"

using cltest::Holds;
using cltest::Messages;
using cltest::RunKorvane;
using cltest::TempDir;

TEST(Program, HelpErrorsAndWindowStartWithoutDisplay)
{
    TempDir dir;
    const cltest::ProgramRun help = RunKorvane({"-h"}, dir.path);
    EXPECT_EQ(help.status, 0);
    // The banner, then the help text as it is.
    const size_t at = help.out.find("\n Korvane commandline help.");
    ASSERT_NE(at, std::string::npos) << help.out;
    EXPECT_EQ(help.out.substr(at), std::string(SrcCommandLine::GetHelpText().utf8_str()));
    EXPECT_NE(help.out.find(" Korvane 01.61-27 ("), std::string::npos);

    const cltest::ProgramRun wrong = RunKorvane({"-V", "none", "-x"}, dir.path);
    EXPECT_EQ(wrong.status, SRC_EXIT_USAGE);
    EXPECT_TRUE(Holds(Messages(wrong.out), "Command line parser error. Refer to help (-h) for more information."));
    // Written before the command line is read: -V none cannot hide it.
    EXPECT_NE(wrong.out.find(" Korvane 01.61-27 ("), std::string::npos);

    const cltest::ProgramRun verbose = RunKorvane({"-V", "Error"}, dir.path);
    EXPECT_EQ(verbose.status, SRC_EXIT_USAGE);
    EXPECT_TRUE(Holds(Messages(verbose.err), "Invalid verbose mode \"Error\"."));

    const cltest::ProgramRun window = RunKorvane({"a.src"}, dir.path);
    EXPECT_NE(window.status, 0);
    EXPECT_NE(window.err.find("main window is not available"), std::string::npos) << window.err;
}
