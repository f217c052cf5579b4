/*
 * Checks which stream a log message reaches, what its line looks like and how held lines come out
 * later. Tests that log for real capture both standard streams and match the clock with a pattern,
 * as its time is not known beforehand. Those that format a given instant compare whole strings,
 * with the time zone fixed first. Verbosity lasts beyond the call that sets it, so the fixture
 * puts it back after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <thread>

#include "ScopedTimeZone.h"
#include "SrcLogMessage.h"

namespace
{
using namespace std::chrono;

struct Captured
{
    std::string out, err;
};

// Both captures begin before the message and end as they are read. GoogleTest allows one capture
// per stream at a time, so a caller must not be capturing already.
Captured Log(const wxString& message, int level)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    SrcLogMessage(message, level);
    Captured c;
    c.out = testing::internal::GetCapturedStdout();
    c.err = testing::internal::GetCapturedStderr();
    return c;
}

// Counts from the epoch, so the result lies on 1 January 1970: AtUtc(9, 5, 3, 7) is 32703 seconds
// and 7 milliseconds after it. The milliseconds are a double so that a case can lie between two of
// them, such as 999.9.
system_clock::time_point AtUtc(int h, int m, int s, double ms)
{
    return system_clock::time_point(
        duration_cast<system_clock::duration>(seconds(h * 3600 + m * 60 + s) + duration<double, std::milli>(ms)));
}

class LogMessage : public testing::Test
{
protected:
    // OutOfRangeVerbosityIsIgnored ends at verbosity 1, where information is dropped; without
    // this, tests that expect such lines would depend on their order.
    void TearDown() override { SrcSetVerbosity(3); }
};
} // namespace

TEST_F(LogMessage, VerbosityDecidesStreamOrNothing)
{
    enum
    {
        None,
        Out,
        Err
    };
    // Rows: verbosity 0..3; columns: information, warning, error, an unknown level (as information).
    const int expected[4][4] = {
        {None, None, None, None},
        {None, None, Err, None},
        {None, Out, Err, None},
        {Out, Out, Err, Out},
    };
    const int levels[4] = {SRC_LOG_INFO, SRC_LOG_WARNING, SRC_LOG_ERROR, 7};
    const std::regex line(R"(^\{\d\d:\d\d:\d\d\.\d\d\d\} (\[warning\] )?text\n$)");
    for (int v = 0; v < 4; ++v)
    {
        SrcSetVerbosity(v);
        for (int l = 0; l < 4; ++l)
        {
            Captured c = Log("text", levels[l]);
            const int want = expected[v][l];
            SCOPED_TRACE(testing::Message() << "verbosity " << v << " level " << levels[l]);
            // Both streams are checked in each round, so a line written to both fails: a warning
            // at verbosity 2 must fill the output and leave the error stream empty.
            EXPECT_EQ(c.out.empty(), want != Out);
            EXPECT_EQ(c.err.empty(), want != Err);
            const std::string& written = want == Err ? c.err : c.out;
            if (want != None)
            {
                EXPECT_TRUE(std::regex_match(written, line)) << written;
                EXPECT_EQ(written.find("[warning]") != std::string::npos, levels[l] == SRC_LOG_WARNING);
            }
        }
    }
}

TEST_F(LogMessage, OutOfRangeVerbosityIsIgnored)
{
    // Starting at 1 tells ignoring from clamping, which would turn 4 into 3 and -1 into 0.
    SrcSetVerbosity(1);
    SrcSetVerbosity(4);
    EXPECT_EQ(SrcGetVerbosity(), 1);
    SrcSetVerbosity(-1);
    EXPECT_EQ(SrcGetVerbosity(), 1);
    EXPECT_TRUE(Log("info", SRC_LOG_INFO).out.empty());
}

TEST_F(LogMessage, StampFromOneInstant)
{
    const ScopedTimeZone utc("UTC");
    const struct
    {
        system_clock::time_point when;
        const char* stamp;
    } table[] = {
        {AtUtc(12, 0, 0, 5), "{12:00:00.005} "},
        {AtUtc(9, 5, 3, 7), "{09:05:03.007} "},
        {AtUtc(23, 59, 59, 999), "{23:59:59.999} "},
        // Just below the next second: milliseconds truncate, the seconds do not roll over.
        {AtUtc(12, 59, 59, 999.9), "{12:59:59.999} "},
        {AtUtc(0, 0, 0, 0), "{00:00:00.000} "},
    };
    for (const auto& e : table)
        EXPECT_EQ(SrcLogStamp(e.when), e.stamp);
}

TEST_F(LogMessage, LineShape)
{
    const ScopedTimeZone utc("UTC");
    const system_clock::time_point t = AtUtc(9, 5, 3, 7);
    EXPECT_EQ(SrcLogLine(t, "Good bye.", SRC_LOG_INFO), "{09:05:03.007} Good bye.\n");
    EXPECT_EQ(SrcLogLine(t, "Careful.", SRC_LOG_WARNING), "{09:05:03.007} [warning] Careful.\n");
    // An error carries no mark of its own; the window adds it.
    EXPECT_EQ(SrcLogLine(t, "Broken.", SRC_LOG_ERROR), "{09:05:03.007} Broken.\n");
    EXPECT_EQ(SrcLogLine(t, "", SRC_LOG_INFO), "{09:05:03.007} \n");
    // Only the first line of a message carries the stamp.
    EXPECT_EQ(SrcLogLine(t, "one\ntwo", SRC_LOG_INFO), "{09:05:03.007} one\ntwo\n");
    // UTF-8 whatever the locale; what UTF-8 cannot carry becomes U+FFFD instead of losing the line.
    EXPECT_EQ(SrcLogLine(t, wxString::FromUTF8("T\xC3\xB6n \xF0\x9F\x8E\xB5"), SRC_LOG_INFO),
              "{09:05:03.007} T\xC3\xB6n \xF0\x9F\x8E\xB5\n");
    // A lone surrogate has no UTF-8 form, so it is added as a code point; the three bytes expected
    // for it are U+FFFD.
    wxString broken("a");
    broken += wxUniChar(0xD800);
    EXPECT_EQ(SrcLogLine(t, broken, SRC_LOG_INFO), "{09:05:03.007} a\xEF\xBF\xBD\n");
}

TEST_F(LogMessage, ErrorLineGoesWholeToStandardError)
{
    Captured c = Log("Disk full.", SRC_LOG_ERROR);
    EXPECT_TRUE(c.out.empty());
    EXPECT_TRUE(std::regex_match(c.err, std::regex(R"(^\{\d\d:\d\d:\d\d\.\d\d\d\} Disk full\.\n$)"))) << c.err;
}

TEST_F(LogMessage, HeldLinesOfTheWorkAndItsHelpersAndTheLibraryComeOutTogetherWhenWritten)
{
    SrcLogLines lines;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        SrcLogHold hold(&lines);
        SrcLogMessage("first", SRC_LOG_INFO);
        QDspLogMessage("from the library", QDSP_LOG_ERROR);
        // A helper thread takes its starter's lines.
        std::thread helper(
            [held = SrcHeldLogLines()]
            {
                // held was read on the starting thread as the lambda was made; read in here, it
                // would be asked of the helper instead.
                SrcLogHold helperHold(held);
                QDspLogMessage("from a helper", QDSP_LOG_WARNING);
            });
        // Joining before the last message fixes the order that is compared below.
        helper.join();
        SrcLogMessage("last", SRC_LOG_INFO);
    }
    EXPECT_EQ(SrcHeldLogLines(), nullptr);
    const std::string outBefore = testing::internal::GetCapturedStdout();
    const std::string errBefore = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(outBefore.empty()) << outBefore;
    EXPECT_TRUE(errBefore.empty()) << errBefore;

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    lines.Write();
    QDspLogMessage("after the hold", QDSP_LOG_INFO);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t first = out.find("first"), helper = out.find("[warning] from a helper"), last = out.find("last");
    // npos is the largest size_t, so a missing helper line would pass the first comparison; these
    // stop the test before that.
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(helper, std::string::npos) << out;
    ASSERT_NE(last, std::string::npos) << out;
    EXPECT_LT(first, helper);
    EXPECT_LT(helper, last);
    EXPECT_NE(out.find("after the hold"), std::string::npos) << out;
    // Standard error is captured apart, so the place of this line among the others can not be
    // checked, only that it went there.
    EXPECT_NE(err.find("[error] from the library"), std::string::npos) << err;
}
