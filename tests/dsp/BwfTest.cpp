/*
 * Tests the broadcast (bext) record in memory, its text listing, and its way through a sink into a
 * file and back through a source, along with the text tags that files carry. The in-memory tests
 * write raw bytes into the record with the helpers below and read them back through its accessors.
 * The transfer tests set the metadata on an open sink before the first block is written, close the
 * sink, and only then open the file for reading. Where libsndfile may add text of its own, the
 * checks look at the start of a string instead of the whole.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "PcmTestHelpers.h"
#include "QDspBwfInfo.h"
#include "QDspSink.h"
#include "QDspSource.h"

using namespace pcmtest;

namespace
{
// Copies the bytes without a closing zero and without a length check, so the text must fit its
// field and the bytes after it must already be zero unless it fills the field.
void PutText(QDspBwfInfo& info, int offset, const std::string& text)
{
    std::memcpy(info.Data() + offset, text.data(), text.size());
}

// The stated size is separate from the text so that a test can make them disagree. Nothing grows
// here: the record must already have room for the text, which is 256 bytes by default (864 less
// the 608 before the history).
void PutHistory(QDspBwfInfo& info, const std::string& text, uint32_t sizeField)
{
    std::memcpy(info.Data() + QDspBwfInfo::FIXED_BYTES, text.data(), text.size());
    std::memcpy(info.Data() + QDspBwfInfo::CODING_HISTORY_SIZE, &sizeField, 4);
}

// The mode brings its own trailing comma, so "M=stereo,", 48000 and 24 give
// "A=PCM,F=48000,W=24,M=stereo,T=..." and a line end.
std::string Line(const char* mode, int rate, int bits)
{
    return "A=PCM,F=" + std::to_string(rate) + ",W=" + std::to_string(bits) + "," + mode +
           "T=Korvane SRC (Quelmar Labs)\r\n";
}
} // namespace

TEST(BwfInfo, DefaultRecord)
{
    QDspBwfInfo info;
    EXPECT_EQ(info.AllocatedSize(), 864u);
    EXPECT_EQ(info.GetVersion(), 1);
    EXPECT_EQ(info.GetCodingHistorySize(), 0u);
    // 5 characters of facility code, 12 of serial and 15 digits fill the 32-byte field exactly,
    // leaving no room for a closing zero.
    EXPECT_TRUE(std::regex_match(info.GetText(QDspBwfInfo::ORIGINATOR_REFERENCE, 32),
                                 std::regex("XXQLMKORVANExxxxx[0-9]{15}")));
    QDspBwfInfo copy(info);
    EXPECT_EQ(std::memcmp(copy.Data(), info.Data(), 864), 0);
}

TEST(BwfInfo, CodingHistoryLines)
{
    struct
    {
        int channels;
        const char* mode;
    } table[] = {{1, "M=mono,"}, {2, "M=stereo,"}, {6, "M=6-channel,"}};
    for (auto& e : table)
    {
        QDspBwfInfo info;
        ASSERT_TRUE(info.AddCodingHistory(e.channels, 48000, 24));
        EXPECT_EQ(info.GetCodingHistory(), Line(e.mode, 48000, 24));
        EXPECT_EQ(info.GetCodingHistorySize(), Line(e.mode, 48000, 24).size());
        // One line fits in the default 256 bytes of history, so the record must not be
        // reallocated.
        EXPECT_EQ(info.AllocatedSize(), 864u);
    }

    // A record read with 300 bytes of history grows to exactly what the new history needs.
    QDspBwfInfo info;
    // Makes room for the 300 bytes first, as the default record would be overrun by the copy that
    // follows.
    ASSERT_TRUE(info.Reset(300));
    const std::string old(300, 'h');
    PutHistory(info, old, 300);
    PutText(info, QDspBwfInfo::DESCRIPTION, "kept");
    ASSERT_TRUE(info.AddCodingHistory(2, 96000, 16));
    const std::string line = Line("M=stereo,", 96000, 16);
    // The old text has no line end, so two bytes are added for one: 608 + 302 + 58 for the new
    // line makes 968 bytes.
    EXPECT_EQ(info.AllocatedSize(), 608u + 302u + line.size());
    EXPECT_EQ(info.GetCodingHistory(), old + "\r\n" + line);
    EXPECT_EQ(info.GetText(QDspBwfInfo::DESCRIPTION, 256), "kept");

    // The old history ends at a zero byte before its stated size, and never beyond the room.
    QDspBwfInfo early;
    // The explicit length 7 keeps the embedded zero in the string. The history then counts as
    // "abc", and "def" is dropped when the new line is added.
    PutHistory(early, std::string("abc\0def", 7), 7);
    ASSERT_TRUE(early.AddCodingHistory(1, 44100, 16));
    EXPECT_EQ(early.GetCodingHistory(), "abc\r\n" + Line("M=mono,", 44100, 16));
    QDspBwfInfo lying;
    // The field claims 100000 bytes where only 256 exist. Reading stops at the room without
    // touching the field; BoundCodingHistorySize() then writes the lower number into it.
    PutHistory(lying, std::string(256, 'x'), 100000);
    EXPECT_EQ(lying.GetCodingHistory(), std::string(256, 'x'));
    lying.BoundCodingHistorySize();
    EXPECT_EQ(lying.GetCodingHistorySize(), 256u);
}

// The new line starts a line of its own whatever the source's last line ends with.
TEST(BwfInfo, CodingHistoryLastLineEnded)
{
    const std::string first = "A=PCM,F=96000,W=24,M=stereo,T=other";
    struct
    {
        std::string old;
        std::string kept;
    } table[] = {
        {first, first + "\r\n"},
        {first + "\r\n", first + "\r\n"},
        {first + "\n", first + "\r\n"},
        {first + "\r", first + "\r\n"},
        {"\r\n", "\r\n"},
        {"x", "x\r\n"},
    };
    // A lone CR or LF is turned into CR LF, a complete one is left alone and a missing one is
    // added. For "x" that means 3 bytes kept plus a line of 58, so a stated size of 61.
    for (auto& e : table)
    {
        SCOPED_TRACE(e.old);
        QDspBwfInfo info;
        PutHistory(info, e.old, static_cast<uint32_t>(e.old.size()));
        ASSERT_TRUE(info.AddCodingHistory(2, 44100, 16));
        EXPECT_EQ(info.GetCodingHistory(), e.kept + Line("M=stereo,", 44100, 16));
        EXPECT_EQ(info.GetCodingHistorySize(), e.kept.size() + Line("M=stereo,", 44100, 16).size());
    }
}

// Parts that are too long are cut, and short ones are filled up from the start of the default:
// "AB" takes "XXQ" from "XXQLM", and "123" takes the first nine characters of "KORVANExxxxx".
TEST(BwfInfo, OriginatorReferenceRepair)
{
    struct
    {
        const char* facility;
        const char* serial;
        const char* prefix;
        const char* warnings[2];
    } table[] = {
        {"XXQLM", "KORVANExxxxx", "XXQLMKORVANExxxxx", {nullptr, nullptr}},
        {"AB",
         "123",
         "ABXXQ123KORVANExx",
         {"[warning] BWF: Facility code not five characters wide. Modified it to ABXXQ.",
          "[warning] BWF: Recorder serial not 12 characters wide. Modified it to 123KORVANExx."}},
        {"ABCDEFG",
         "SERIAL123456",
         "ABCDESERIAL123456",
         {"[warning] BWF: Facility code not five characters wide. Modified it to ABCDE.", nullptr}},
        {"",
         "0123456789ABCDEF",
         "XXQLM0123456789AB",
         {"[warning] BWF: Facility code not five characters wide. Modified it to XXQLM.",
          "[warning] BWF: Recorder serial not 12 characters wide. Modified it to 0123456789AB."}},
    };
    for (auto& e : table)
    {
        QDspBwfInfo info;
        // The date field follows the reference directly, so this mark would be lost if a closing
        // zero were written after the 32 characters.
        info.Data()[QDspBwfInfo::ORIGINATION_DATE] = 'Z';
        testing::internal::CaptureStdout();
        QDspSetOriginatorReference(info, e.facility, e.serial);
        std::string out = testing::internal::GetCapturedStdout();
        int expectedLines = 0;
        for (const char* w : e.warnings)
            if (w)
            {
                ++expectedLines;
                EXPECT_NE(out.find(w), std::string::npos) << out;
            }
        // Counting the line ends catches surplus output too, such as a warning for a part that
        // already had the right width.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), expectedLines) << out;
        // Takes the 32 bytes by length, because a full field has no zero to stop at.
        std::string reference(reinterpret_cast<const char*>(info.Data() + QDspBwfInfo::ORIGINATOR_REFERENCE), 32);
        // The 17 characters of the prefix are followed by a time of day as six digits and then
        // nine more digits, 32 in all.
        EXPECT_TRUE(std::regex_match(
            reference, std::regex(std::string(e.prefix) + "([01][0-9]|2[0-3])[0-5][0-9][0-5][0-9][0-9]{9}")))
            << reference;
        EXPECT_EQ(info.Data()[QDspBwfInfo::ORIGINATION_DATE], 'Z');
    }
}

TEST(BwfInfo, DumpListing)
{
    QDspBwfInfo info;
    // A new record already holds a generated reference that differs between runs. Clearing the
    // fixed part makes the whole listing predictable, but also wipes the version, which is set
    // again below.
    std::memset(info.Data(), 0, QDspBwfInfo::FIXED_BYTES);
    PutText(info, QDspBwfInfo::DESCRIPTION, "Desc");
    PutText(info, QDspBwfInfo::ORIGINATOR, "Orig");
    PutText(info, QDspBwfInfo::ORIGINATOR_REFERENCE, "REF");
    PutText(info, QDspBwfInfo::ORIGINATION_DATE, "2024-01-02"); // fills its width, no zero after it
    PutText(info, QDspBwfInfo::ORIGINATION_TIME, "03:04:05");
    // At 48000 Hz this is 3600 seconds, listed as 1:0:0:0.
    info.SetTimeReference(172800000);
    int16_t version = 1;
    std::memcpy(info.Data() + QDspBwfInfo::VERSION, &version, 2);
    PutHistory(info, "A=PCM\r\nB\r\n", 10);

    const std::string head =
        "BEXT\n  description          : Desc\n  originator           : Orig\n  originator reference : REF\n"
        "  origination date     : 2024-01-02\n  origination time     : 03:04:05\n  time reference low   : 172800000\n"
        "  time reference high  : 0\n  time reference 64bit : 172800000\n";
    // In the listing each CR of the history shows as a space, while the LF still breaks the line.
    const std::string tail =
        "  version              : 1\n  UMID                 :  <not implemented> \n  coding history size  : 10\n"
        "  coding history       : A=PCM \nB \n";
    std::ostringstream at48k, noRate;
    QDspDumpBext(info, at48k, 48000);
    // Without a sample rate the count can't be turned into a time, so that one line is left out
    // and the rest stays the same.
    QDspDumpBext(info, noRate, 0);
    EXPECT_EQ(at48k.str(), head + "  time reference       : 1:0:0:0 (h:m:s:samples)\n" + tail);
    EXPECT_EQ(noRate.str(), head + tail);

    // Needs the high word. 2^32 samples are 97391 s and 24196 samples; with 18061 s and 7 samples
    // more that is 115452 s and 24203 samples, or 32:4:12:24203. Hours run on past 24.
    info.SetTimeReference((1ull << 32) + 5 * 3600 * 44100ull + 61 * 44100ull + 7);
    std::ostringstream high;
    QDspDumpBext(info, high, 44100);
    EXPECT_NE(high.str().find("time reference high  : 1\n"), std::string::npos);
    EXPECT_NE(high.str().find("time reference       : 32:4:12:24203 (h:m:s:samples)"), std::string::npos) << high.str();
}

// Texts from a file's bext chunk reach the log with control and invalid bytes
// escaped; the history keeps its lines.
TEST(BwfInfo, DumpEscapesFileText)
{
    QDspBwfInfo info;
    std::memset(info.Data(), 0, QDspBwfInfo::FIXED_BYTES);
    PutText(info, QDspBwfInfo::DESCRIPTION, "Take\x1b[2J 3");
    // A lone 0xe9 begins a UTF-8 sequence that never continues, so it counts as invalid and is
    // listed as four plain characters.
    PutText(info, QDspBwfInfo::ORIGINATOR, "Caf\xe9");
    PutHistory(info, "A=PCM\x07\r\nB\r\n", 11);
    std::ostringstream dump;
    QDspDumpBext(info, dump, 0);
    EXPECT_NE(dump.str().find("  description          : Take\\x1b[2J 3\n"), std::string::npos) << dump.str();
    EXPECT_NE(dump.str().find("  originator           : Caf\\xe9\n"), std::string::npos) << dump.str();
    EXPECT_NE(dump.str().find("  coding history       : A=PCM\\x07 \nB \n"), std::string::npos) << dump.str();
}

// The record reaches WAV and RF64 targets only; what libsndfile adds (its own history
// line, version 2) is its business, the fields we set must arrive.
TEST(BwfTransfer, WavAndRf64Only)
{
    struct
    {
        int major;
        bool carries;
    } table[] = {
        {SF_FORMAT_WAV, true},   {SF_FORMAT_RF64, true}, {SF_FORMAT_WAVEX, false},
        {SF_FORMAT_AIFF, false}, {SF_FORMAT_W64, false}, {SF_FORMAT_FLAC, false},
    };
    for (auto& e : table)
    {
        TempFolder dir;
        const std::string path = dir / "bext.out";
        QDspBwfInfo info;
        PutText(info, QDspBwfInfo::DESCRIPTION, "Session 12, take 3");
        // Wider than 32 bits, so both halves of the time reference have to survive the trip.
        info.SetTimeReference(0x123456789ull);
        QDspSetOriginatorReference(info, "DEQLM", "KORVANE00001");
        ASSERT_TRUE(info.AddCodingHistory(2, 96000, 24));
        {
            QDspSink sink;
            ASSERT_EQ(sink.Open({path}, {Format(e.major | SF_FORMAT_PCM_24, 2, 96000)}, 0, 256, 1.0f), 0);
            // The sink has one file, so only index 0 is valid; other indexes are refused without
            // disturbing the call that follows.
            EXPECT_FALSE(sink.SetBroadcastInfo(1, info));
            EXPECT_FALSE(sink.SetBroadcastInfo(-1, info));
            // Must come before the first Write(), since libsndfile takes the broadcast record only
            // while no audio has been written.
            EXPECT_EQ(sink.SetBroadcastInfo(0, info), e.carries) << std::hex << e.major;
            QDspNChAudioBuffer<double> block;
            ASSERT_TRUE(block.Resize(2, 256));
            ASSERT_TRUE(sink.Write(block));
            ASSERT_TRUE(sink.Close());
        }
        QDspSource source;
        ASSERT_EQ(source.Open({path}, Identity(2), 256), 0);
        QDspBwfInfo read;
        EXPECT_FALSE(source.GetBroadcastInfo(1, read));
        ASSERT_EQ(source.GetBroadcastInfo(0, read), e.carries) << std::hex << e.major;
        if (!e.carries)
            continue;
        EXPECT_EQ(read.GetText(QDspBwfInfo::DESCRIPTION, 256), "Session 12, take 3");
        // Compared with the record that was sent, because the digits in the reference are
        // generated and can't be written down here.
        EXPECT_EQ(read.GetText(QDspBwfInfo::ORIGINATOR_REFERENCE, 32),
                  info.GetText(QDspBwfInfo::ORIGINATOR_REFERENCE, 32));
        EXPECT_EQ(read.GetTimeReference(), 0x123456789ull);
        // Our line must come first; anything that libsndfile appends after it is accepted.
        EXPECT_EQ(read.GetCodingHistory().find(Line("M=stereo,", 96000, 24)), 0u) << read.GetCodingHistory();
    }
}

// A history longer than the default room is read in full into a grown record.
TEST(BwfTransfer, LongHistoryGrowsTheRecord)
{
    TempFolder dir;
    const std::string path = dir / "long.wav";
    QDspBwfInfo info;
    // Twenty lines with differing channel counts come to more than 1000 bytes, so the record has
    // to grow while writing as well as while reading.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(info.AddCodingHistory(i + 1, 44100, 16));
    const std::string written = info.GetCodingHistory();
    ASSERT_GT(written.size(), 1000u);
    {
        QDspSink sink;
        ASSERT_EQ(sink.Open({path}, {Format(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1)}, 0, 64, 1.0f), 0);
        ASSERT_TRUE(sink.SetBroadcastInfo(0, info));
        QDspNChAudioBuffer<double> block;
        ASSERT_TRUE(block.Resize(1, 64));
        ASSERT_TRUE(sink.Write(block));
        ASSERT_TRUE(sink.Close());
    }
    QDspSource source;
    ASSERT_EQ(source.Open({path}, Identity(1), 64), 0);
    QDspBwfInfo read;
    ASSERT_TRUE(source.GetBroadcastInfo(0, read));
    // The size read may exceed what was written if libsndfile added a line, so the room is checked
    // against the size found in the file.
    EXPECT_GE(read.AllocatedSize(), 608u + read.GetCodingHistorySize());
    EXPECT_EQ(read.GetCodingHistory().substr(0, written.size()), written);
}

TEST(Tags, GetTagsAppendsEightEntries)
{
    TempFolder dir;
    std::vector<double> s(64, 0.0);
    ASSERT_TRUE(WritePcmFile(dir / "title.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, s,
                             PcmFileExtras{nullptr, 0, {{SF_STR_TITLE, "Only a title"}}}));
    ASSERT_TRUE(WritePcmFile(dir / "bare.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, s));
    QDspSource source;
    ASSERT_EQ(source.Open({dir / "title.wav", dir / "bare.wav"}, Identity(2), 64), 0);
    std::vector<std::string> tags = {"kept"};
    // The result tells whether the file has a tag at all. Either way eight entries are appended
    // after those already in the list, with empty strings for missing tags.
    EXPECT_TRUE(source.GetTags(0, tags));
    std::vector<std::string> expected = {"kept", "Only a title", "", "", "", "", "", "", ""};
    EXPECT_EQ(tags, expected);
    tags.clear();
    EXPECT_FALSE(source.GetTags(1, tags));
    EXPECT_EQ(tags, std::vector<std::string>(8, ""));
    // A file index out of range appends nothing, so the list stays at the eight entries of the
    // call before.
    EXPECT_FALSE(source.GetTags(2, tags));
    EXPECT_FALSE(source.GetTags(-1, tags));
    EXPECT_EQ(tags.size(), 8u);
}

// With more than two entries the software tag becomes ours; only types 1 to 8 are set.
TEST(Tags, SetTagsReplacesTheSoftwareTag)
{
    // Entry i goes to libsndfile string type i + 1: the third is the software tag that gets
    // replaced, and the ninth would be the track number.
    const std::vector<std::string> nine = {"Title",      "Copyright", "Their Editor 2.0", "Artist", "Comment",
                                           "2024-05-06", "Album",     "License",          "Track 9"};
    struct
    {
        size_t entries;
    } table[] = {{2}, {9}};
    for (auto& e : table)
    {
        TempFolder dir;
        const std::string path = dir / "tags.flac";
        // Two entries stop just before the software tag; nine go one past the last type that is
        // set.
        std::vector<std::string> tags(nine.begin(), nine.begin() + static_cast<long>(e.entries));
        {
            QDspSink sink;
            ASSERT_EQ(sink.Open({path}, {Format(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1)}, 0, 64, 1.0f), 0);
            EXPECT_FALSE(sink.SetTags(1, tags));
            EXPECT_FALSE(sink.SetTags(-1, tags));
            EXPECT_TRUE(sink.SetTags(0, tags));
            QDspNChAudioBuffer<double> block;
            ASSERT_TRUE(block.Resize(1, 64));
            ASSERT_TRUE(sink.Write(block));
            ASSERT_TRUE(sink.Close());
        }
        SF_INFO info;
        // libsndfile expects the format field to be zero when it opens a file for reading.
        std::memset(&info, 0, sizeof info);
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr);
        auto text = [&](int type)
        {
            // A missing tag comes back as null, which can't be made into a string; the substitute
            // also sets it apart from an empty tag.
            const char* s = sf_get_string(f, type);
            return std::string(s ? s : "<none>");
        };
        EXPECT_EQ(text(SF_STR_TITLE), "Title");
        EXPECT_EQ(text(SF_STR_COPYRIGHT), "Copyright");
        if (e.entries == 2)
        {
            // The file may still carry a software text from libsndfile itself, so only the absence
            // of ours is checked.
            EXPECT_EQ(text(SF_STR_SOFTWARE).find(QDspSink::kSoftwareTag), std::string::npos);
            EXPECT_EQ(text(SF_STR_ARTIST), "<none>");
        }
        else
        {
            // Only the beginning is compared, as libsndfile may add its own name after the text.
            EXPECT_EQ(text(SF_STR_SOFTWARE).find("Quelmar Labs Korvane 01.61-27"), 0u) << text(SF_STR_SOFTWARE);
            EXPECT_EQ(text(SF_STR_ARTIST), "Artist");
            EXPECT_EQ(text(SF_STR_COMMENT), "Comment");
            EXPECT_EQ(text(SF_STR_DATE), "2024-05-06");
            EXPECT_EQ(text(SF_STR_ALBUM), "Album");
            EXPECT_EQ(text(SF_STR_LICENSE), "License");
            EXPECT_EQ(text(SF_STR_TRACKNUMBER), "<none>");
        }
        sf_close(f);
    }
}
