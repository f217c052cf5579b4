#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include "QDspBinaryIo.h"
#include "QDspLogMessage.h"
#include "QDspRandomSeed.h"
#include "QDspRateIndex.h"
#include "QDspSink.h"
#include "QDspVersion.h"
#include "ScopedTimeZone.h"

TEST(FormatString, AnyLengthAndNull)
{
    std::string longText(1000, 'a');
    EXPECT_EQ(QDspFormatString("%s|%i", longText.c_str(), 7), longText + "|7");
    EXPECT_EQ(QDspFormatString("%.9u", 42u), "000000042");
    EXPECT_EQ(QDspFormatString(nullptr), "");
    std::string exact(256, 'b'); // exactly fills the first buffer
    EXPECT_EQ(QDspFormatString("%s", exact.c_str()), exact);
}

TEST(Version, TextHasTwoDigitsPerPartOfTheProjectVersion)
{
    EXPECT_EQ(QDspFormatString("%02d.%02d-%02d", KORVANE_VERSION_MAJOR, KORVANE_VERSION_MINOR, KORVANE_VERSION_PATCH),
              KORVANE_VERSION_TEXT);
    EXPECT_EQ(std::string(QDspSink::kSoftwareTag), std::string("Quelmar Labs Korvane ") + KORVANE_VERSION_TEXT);
}

// A rate that only matches a DSD rate after being cut to 32 bits must not count as one.
TEST(RateIndex, DsdRatesAndTheirIndices)
{
    for (int i = -1; i <= QDSP_RATE_COUNT; ++i)
    {
        const int rate = QDspRateFromIndex(i);
        const bool dsd = rate == 2822400 || rate == 5644800;
        EXPECT_EQ(QDspIsDsdRateIndex(i), dsd) << i;
        EXPECT_EQ(QDspIsDsdRate(rate), dsd) << rate;
        if (rate != 0)
        {
            EXPECT_EQ(QDspIndexFromRate(rate), i);
        }
    }
    EXPECT_FALSE(QDspIsDsdRate(2822400LL + (1LL << 32)));
    EXPECT_FALSE(QDspIsDsdRate(2822401));
}

TEST(RandomSeed, FixedCycleWrapsAfter64)
{
    // This test owns the process's seed position: it is the only user in this program, and it
    // starts at the head of the cycle. Only regression mode turns fixed seeds on besides it.
    const bool wasFixed = QDspIsRegressionTestMode();
    QDspSetFixedSeeds(true);
    EXPECT_EQ(QDspRandomSeed(), 0xAFB66B25u);
    EXPECT_EQ(QDspRandomSeed(), 0x9DD12457u);
    EXPECT_EQ(QDspRandomSeed(), 0xA1005745u);
    EXPECT_EQ(QDspRandomSeed(), 0x64C718EBu);
    EXPECT_EQ(QDspRandomSeed(), 0x9C4211C3u);
    uint32_t last = 0, at32 = 0;
    for (int i = 5; i < 64; ++i)
    {
        uint32_t s = QDspRandomSeed();
        if (i == 32)
            at32 = s;
        last = s;
    }
    EXPECT_EQ(at32, 0xE1F425A8u);
    EXPECT_EQ(last, 0x60D644A4u);
    EXPECT_EQ(QDspRandomSeed(), 0xAFB66B25u); // the 65th call
    QDspSetFixedSeeds(false);
    QDspRandomSeed();
    QDspSetFixedSeeds(true);
    EXPECT_EQ(QDspRandomSeed(), 0x9DD12457u); // continues where it stopped
    // 66 fixed seeds drawn: 62 more give the cycle back at its head, then the mode as it was.
    for (int i = 0; i < 62; ++i)
        QDspRandomSeed();
    QDspSetFixedSeeds(wasFixed);
}

TEST(LogMessage, LineShapePerLevel)
{
    const std::regex stamp(R"(^\{\d\d:\d\d:\d\d\} )");
    struct
    {
        int level;
        const char* prefix;
        bool err;
    } table[] = {
        {0, "", false}, {1, "[warning] ", false}, {2, "[error] ", true}, {3, "[exception] ", false}, {7, "", false},
    };
    for (auto& e : table)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        QDspLogMessage("hello", e.level, true);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        const std::string& line = e.err ? err : out;
        EXPECT_TRUE((e.err ? out : err).empty()) << e.level;
        EXPECT_TRUE(std::regex_search(line, stamp)) << line;
        EXPECT_EQ(line.substr(11), std::string(e.prefix) + "hello\n") << e.level;
    }
    testing::internal::CaptureStdout();
    QDspLogMessage("a", QDSP_LOG_INFO, false);
    QDspLogMessage("b", QDSP_LOG_INFO, true);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.size(), 11u + 1 + 11 + 2);
    EXPECT_EQ(out.substr(11, 1), "a");
}

TEST(LogMessage, StampIsLocalTimeOfDay)
{
    const ScopedTimeZone utc("UTC");
    EXPECT_EQ(QDspLogStamp(0), "{00:00:00} ");
    EXPECT_EQ(QDspLogStamp(13 * 3600 + 5 * 60 + 9), "{13:05:09} ");
}

// (bytes from a file) -> what a log line shows: printable text and valid UTF-8
// as they are, every other byte as \xNN.
TEST(EscapeText, ControlAndInvalidBytesBecomeVisible)
{
    struct
    {
        std::string bytes;
        const char* shown;
    } table[] = {
        {"SLFT", "SLFT"},
        {"", ""},
        {"a b~\\x07", "a b~\\x07"}, // printable, backslash included, stays as typed
        {std::string("\0\a\t\n\r\x1b[2J\x7f", 10), "\\x00\\x07\\x09\\x0a\\x0d\\x1b[2J\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b"
         "31m"},                    // C1 control sequence introducer
        {"\xff\xfe", "\\xff\\xfe"}, // no UTF-8 lead byte
        {"\xc3", "\\xc3"},          // sequence cut off at the end
        {"\xc3"
         "A",
         "\\xc3"
         "A"},                                        // continuation missing
        {"\xc0\xaf", "\\xc0\\xaf"},                   // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},          // surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"}, // beyond U+10FFFF
    };
    for (const auto& c : table)
        EXPECT_EQ(QDspEscapeText(c.bytes), c.shown) << c.shown;

    for (const char* id : {"SLFT", "C   ", "L", "", "a~ !"})
        EXPECT_TRUE(QDspIsPrintableId(id)) << id;
    for (const std::string& id :
         {std::string("S\x07"
                      "FT"),
          std::string("\xc3\x89T"), std::string("LEFT1"), std::string("\x7f"), std::string("A\0", 2)})
        EXPECT_FALSE(QDspIsPrintableId(id)) << QDspEscapeText(id);
}

TEST(BinaryIo, RoundTripAndShortRead)
{
    std::stringstream s(std::ios::in | std::ios::out | std::ios::binary);
    const double v[2] = {1.25, -3.5};
    QDspWriteBinary(s, v, sizeof v);
    double r[2] = {0, 0};
    QDspReadBinary(s, r, sizeof r);
    EXPECT_EQ(r[0], 1.25);
    EXPECT_EQ(r[1], -3.5);
    char more;
    QDspReadBinary(s, &more, 1);
    EXPECT_TRUE(s.fail());
}
