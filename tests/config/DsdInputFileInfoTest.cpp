#include <sys/stat.h>

#include "ConfigTestSupport.h"
#include "DffFixture.h"
#include "SrcInputFileInfoDsd.h"

namespace
{
// Overwrites bytes of a file in place.
void Patch(const wxString& path, long offset, const std::string& bytes)
{
    FILE* f = fopen(path.utf8_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fseek(f, offset, SEEK_SET), 0);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    fclose(f);
}
} // namespace

TEST(InputFileInfoDsd, ProbeReadsRateLengthChannelsAndComments)
{
    TempFolder tmp;
    ASSERT_TRUE(WriteDff(tmp / "take.DFF", 2822400, 2, 1000, DffExtras{{"made here"}}));
    SrcInputFileInfoDsd record;
    ASSERT_TRUE(record.Analyse(wxFileName(tmp / "take.DFF"), true));
    EXPECT_TRUE(record.IsValid());
    EXPECT_EQ(record.GetType(), 1);
    EXPECT_EQ(record.GetSampleRate(), 2822400);
    EXPECT_EQ(record.GetChannels(), 2);
    EXPECT_EQ(record.GetLength(), 8000u);
    EXPECT_EQ(record.GetChannelIds(), (std::vector<std::string>{"SLFT", "SRGT"}));
    EXPECT_EQ(record.GetDsdFileType(), SRC_DSD_FILE_DSDIFF);
    ASSERT_EQ(record.GetComments().size(), 1u);
    EXPECT_EQ(record.GetComments()[0].GetText(), "made here");

    // Rewritten longer: the same file, no longer identical.
    SrcInputFileInfoDsd copy = record;
    EXPECT_TRUE(copy.IsIdentical(record));
    ASSERT_TRUE(WriteDff(tmp / "take.DFF", 2822400, 2, 1001));
    ASSERT_TRUE(copy.Reanalyse(false));
    EXPECT_TRUE(copy == record);
    EXPECT_FALSE(copy.IsIdentical(record));
    EXPECT_EQ(copy.GetComments().size(), 1u); // a file without comments keeps the earlier ones
}

TEST(InputFileInfoDsd, RefusesWhatCannotBeConverted)
{
    TempFolder tmp;
    ASSERT_TRUE(WriteDff(tmp / "pcmrate.dff", 44100, 2, 10));
    ASSERT_TRUE(WriteDff(tmp / "none.dff", 2822400, 0, 0));
    ASSERT_TRUE(WriteDff(tmp / "take.raw", 2822400, 2, 10));
    ASSERT_TRUE(WriteDff(tmp / "take.dsf", 2822400, 2, 10));
    ASSERT_TRUE(WriteRampFile(tmp / "pcm.dff", 44100, 2, 10));
    ASSERT_EQ(mkfifo((tmp / "pipe.dff").c_str(), 0600), 0);
    struct
    {
        const char* name;
        int type;
        const char* message;
    } table[] = {
        {"take.raw", SRC_DSD_FILE_RAW, "Raw DSD not supported."},
        {"take.dsf", SRC_DSD_FILE_UNKNOWN, "Unknown DSD file format."},
        {"pcmrate.dff", SRC_DSD_FILE_UNKNOWN, "DSDIFF sample rate (44100 Hz) not supported."},
        {"none.dff", SRC_DSD_FILE_UNKNOWN, "DSDIFF"}, // the reader or the record refuses it
        {"pcm.dff", SRC_DSD_FILE_UNKNOWN, "DSDIFF open failed with \""},
        {"missing.dff", SRC_DSD_FILE_UNKNOWN, "DSDIFF open failed with \""},
        {"pipe.dff", SRC_DSD_FILE_UNKNOWN, "is not a regular file."},
    };
    for (const auto& e : table)
    {
        SrcInputFileInfoDsd record;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(record.Analyse(wxFileName(tmp / e.name), true)) << e.name;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(e.message), std::string::npos) << e.name << ": " << err;
        EXPECT_FALSE(record.IsValid());
        EXPECT_EQ(record.GetDsdFileType(), e.type) << e.name;
        // Not verbose: nothing at all.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(record.Analyse(wxFileName(tmp / e.name), false));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << e.name;
    }
}

TEST(InputFileInfoDsd, MultiMonoSetsInterleave)
{
    TempFolder tmp;
    ASSERT_TRUE(WriteDff(tmp / "take.L.dff", 2822400, 1, 100));
    ASSERT_TRUE(WriteDff(tmp / "take.R.dff", 5644800, 1, 100));
    TestMode<SrcInputFileInfoDsd> c;
    ASSERT_EQ(c.AddInputFile(wxFileName(tmp / "take.R.dff"), true), 0);
    ASSERT_EQ(c.GetInputFiles().size(), 2u);
    ASSERT_EQ(c.GetFileGroups().size(), 2u);
    EXPECT_EQ(c.GetJobCount(), 1u);
    EXPECT_EQ(c.GetTargetPath(0), tmp / "src/take-src.wav");
    EXPECT_EQ(c.Check(false), 18); // two rates in one output file
    ASSERT_TRUE(WriteDff(tmp / "take.R.dff", 2822400, 1, 100));
    EXPECT_EQ(c.Check(false), 0);
}

// A file that passed the check and was then changed so that its header
// disagrees with itself is refused by the probe, with the file and the reason
// named, and so by the configuration check.
TEST(InputFileInfoDsd, InconsistentHeaderRefusedByProbeAndCheck)
{
    struct
    {
        const char* what;
        long offset; // in the stereo layout the writer produces without a start time
        std::string bytes;
        const char* reason;
    } table[] = {
        {"one channel counted, two listed", 76, std::string("\0\1", 2), "the channel count 1 of its CHNL chunk"},
        {"sound data size never written", 122, std::string(8, '\0'), "its DSD chunk is empty, but 2000 bytes follow"},
        {"sound data size past the end", 122, std::string("\0\0\0\0\0\0\x07\xd2", 8), "claims 2002 bytes"},
        {"sound data no whole frames", 122, std::string("\0\0\0\0\0\0\x07\xcf", 8), "of 1999 bytes"},
    };
    for (const auto& e : table)
    {
        TempFolder tmp;
        const wxString path = tmp / "take.dff";
        ASSERT_TRUE(WriteDff(tmp / "take.dff", 2822400, 2, 1000));
        TestMode<SrcInputFileInfoDsd> c;
        ASSERT_EQ(c.AddInputFile(wxFileName(path), false), 0) << e.what;
        ASSERT_EQ(c.Check(false), 0) << e.what;
        Patch(path, e.offset, e.bytes);

        SrcInputFileInfoDsd record;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(record.Analyse(wxFileName(path), true)) << e.what;
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("[warning] DSDIFF file \"" + std::string(path.utf8_str()) + "\" refused: "),
                  std::string::npos)
            << e.what << ": " << out;
        EXPECT_NE(out.find(e.reason), std::string::npos) << e.what << ": " << out;
        EXPECT_NE(err.find("DSDIFF open failed with \"The DSDIFF header disagrees"), std::string::npos) << err;

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.Check(false), SRC_CONFIG_INPUT_NOT_LOADABLE) << e.what;
        testing::internal::GetCapturedStdout();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Erroneous input file \"" + path + "\""),
                  std::string::npos);
    }
}

// An odd channel ID only labels its channel: the file is taken, and the ID is
// kept and logged with its control and invalid bytes escaped.
TEST(InputFileInfoDsd, OddChannelIdsKeptEscaped)
{
    TempFolder tmp;
    const wxString path = tmp / "odd.dff";
    ASSERT_TRUE(WriteDff(tmp / "odd.dff", 2822400, 2, 10,
                         DffExtras{{"line 1\nline\x1b[2J 2"},
                                   {"S\x07"
                                    "FT",
                                    "\xffRGT"}}));
    SrcInputFileInfoDsd record;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(record.Analyse(wxFileName(path), true));
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(record.GetChannelIds(), (std::vector<std::string>{"S\\x07FT", "\\xffRGT"}));
    EXPECT_NE(log.find("Channel ID (S\\x07FT) of"), std::string::npos) << log;
    EXPECT_NE(log.find("  channel IDs: S\\x07FT, \\xffRGT, "), std::string::npos) << log;
    EXPECT_NE(log.find("line 1\\x0aline\\x1b[2J 2"), std::string::npos) << log;
    for (unsigned char b : log)
        EXPECT_TRUE((b >= 0x20 && b < 0x7F) || b == '\n') << "byte " << int(b) << " in\n" << log;
    // The comment itself is kept as written; only its display is escaped.
    ASSERT_EQ(record.GetComments().size(), 1u);
    EXPECT_EQ(record.GetComments()[0].GetText(), "line 1\nline\x1b[2J 2");
}
