/*
 * Checks how chunk classes turn their fields into file bytes and back, and how lookup and
 * ownership work in a tree of chunks. WriteAlone returns a whole chunk, a 12-byte header followed
 * by the body, whereas ReadBody expects the body alone, so a written chunk is read back from byte
 * 12 on. Both go through a real file in a temporary folder. The read tests feed hand-built bodies,
 * among them damaged ones, and check the result code together with what the chunk holds
 * afterwards.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "DffTestSupport.h"
#include "QDspAbsoluteStartTimeChunk.h"
#include "QDspChannelsChunk.h"
#include "QDspCommentsChunk.h"
#include "QDspCompressionTypeChunk.h"
#include "QDspDSDSoundDataChunk.h"
#include "QDspFormDSDChunk.h"
#include "QDspPosixFile.h"
#include "QDspPropertyChunk.h"
#include "QDspSampleRateChunk.h"

using namespace dfftest;

namespace
{
// Writes one chunk alone into a file and gives back the file's bytes.
std::string WriteAlone(QDspDffChunk& chunk)
{
    const TempFolder tmp;
    const std::string path = tmp / "chunk.bin";
    QDspPosixFile file;
    EXPECT_EQ(file.Create(path.c_str()), 0);
    EXPECT_EQ(chunk.Write(file), 0);
    // Closed before ReadAll opens the path, so the bytes read are those of the finished file.
    EXPECT_EQ(file.Close(), 0);
    return ReadAll(path);
}

// Reads a chunk's body from bytes that hold just that body.
int ReadBody(QDspDffChunk& chunk, const std::string& body)
{
    const TempFolder tmp;
    const std::string path = tmp / "body.bin";
    WriteAll(path, body);
    QDspPosixFile file;
    EXPECT_EQ(file.OpenRead(path.c_str()), 0);
    // The size passed is that of the whole file, as there is no header. The result is returned
    // unchecked because many callers expect a failure code.
    return chunk.Read(file, body.size());
}
} // namespace

TEST(DffChannels, StandardIdsPerCount)
{
    // Counts 2, 5 and 6 have speaker names; the other counts are numbered from CH00. An ID has
    // four characters, so index 100 becomes C100, and the count is capped at 1000, where C999 is
    // the last that fits. Zero and negative counts give an empty list.
    struct Case
    {
        int channels;
        size_t count;
        std::vector<std::string> first;
        std::string last;
    } table[] = {
        {1, 1, {"CH00"}, "CH00"},
        {2, 2, {"SLFT", "SRGT"}, "SRGT"},
        {3, 3, {"CH00", "CH01"}, "CH02"},
        {5, 5, {"MLFT", "MRGT", "C   ", "LS  ", "RS  "}, "RS  "},
        {6, 6, {"MLFT", "MRGT", "C   ", "LFE ", "LS  ", "RS  "}, "RS  "},
        {101, 101, {"CH00", "CH01"}, "C100"},
        {1200, 1000, {"CH00"}, "C999"},
        {0, 0, {}, ""},
        {-4, 0, {}, ""},
    };
    for (const Case& c : table)
    {
        QDspChannelsChunk chunk;
        chunk.SetStandardIds(c.channels);
        ASSERT_EQ(chunk.GetIds().size(), c.count) << c.channels;
        // Only the leading IDs are listed in the table; the last one is checked separately.
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(chunk.GetIds()[i], c.first[i]) << c.channels;
        // back() on an empty vector is undefined, so the empty cases skip it.
        if (c.count)
        {
            EXPECT_EQ(chunk.GetIds().back(), c.last) << c.channels;
        }
        EXPECT_EQ(chunk.GetChannelId(-1), nullptr);
        // The count itself is the first index past the end; like -1 it gives null.
        EXPECT_EQ(chunk.GetChannelId(static_cast<int>(c.count)), nullptr);
    }
    QDspChannelsChunk hundred;
    // Index 99 is the last with two digits, just before the form changes to C100.
    hundred.SetStandardIds(101);
    EXPECT_STREQ(hundred.GetChannelId(99), "CH99");
}

TEST(DffChannels, IdsAreWrittenAsFourCharacters)
{
    QDspChannelsChunk chunk;
    // One ID too long, one too short and one empty: LONG is cut off, L gets three spaces, and the
    // empty one becomes four spaces.
    const char* ids[] = {"LONGER", "L", ""};
    chunk.SetIds(3, ids);
    const std::string bytes = WriteAlone(chunk);
    EXPECT_EQ(bytes, Chunk("CHNL", Be(3, 2) + "LONGL       "));

    // Read back, an ID ends at its first zero byte.
    QDspChannelsChunk back;
    // The length 8 is given because a string built from the bare literal would end at the first
    // zero byte.
    EXPECT_EQ(ReadBody(back, Be(2, 2) + std::string("AB\0\0CDEF", 8)), 0);
    ASSERT_EQ(back.GetChannelCount(), 2);
    EXPECT_STREQ(back.GetChannelId(0), "AB");
    EXPECT_STREQ(back.GetChannelId(1), "CDEF");
}

TEST(DffComments, OddTextsPadded)
{
    QDspCommentsChunk chunk;
    // The body is 2 bytes of count, 14 of header, 57 of text and 1 of padding: 74.
    chunk.AddComment(0, 0, std::string(57, 'x'));
    std::string bytes = WriteAlone(chunk);
    EXPECT_EQ(chunk.GetSize(), 74u);
    ASSERT_EQ(bytes.size(), 12u + 74);
    // The size field follows the four-character ID and counts the body without the 12 header
    // bytes, but with the pad.
    EXPECT_EQ(GetBe(bytes, 4, 8), 74u);
    // Within a comment header the text length comes after 10 bytes: the year in 2, four one-byte
    // fields, and type and reference in 2 each.
    EXPECT_EQ(GetBe(bytes, 12 + 2 + 10, 4), 57u); // the length field counts the text alone
    EXPECT_EQ(bytes.back(), '\0');

    // An odd text is followed by its pad, then the next header.
    QDspCommentsChunk two;
    two.AddComment(QDspComment(2024, 12, 31, 23, 59, 1, 7, "abc"));
    two.AddComment(QDspComment(1999, 1, 2, 3, 4, 2, 8, "defghij"));
    bytes = WriteAlone(two);
    // The body has 42 bytes, two of them pads, as both texts are odd.
    ASSERT_EQ(bytes.size(), 12u + 2 + 14 + 3 + 1 + 14 + 7 + 1);
    EXPECT_EQ(GetBe(bytes, 4, 8), bytes.size() - 12);
    EXPECT_EQ(GetBe(bytes, 12, 2), 2u);
    EXPECT_EQ(GetBe(bytes, 12 + 2 + 10, 4), 3u);
    EXPECT_EQ(bytes.substr(12 + 2 + 14, 4), std::string("abc\0", 4));
    // Finding the year at byte 32 shows that the first pad is there; without it the second header
    // would start at byte 31.
    EXPECT_EQ(GetBe(bytes, 12 + 2 + 14 + 4, 2), 1999u);
    EXPECT_EQ(GetBe(bytes, 12 + 2 + 14 + 4 + 10, 4), 7u);
    EXPECT_EQ(bytes.substr(12 + 2 + 14 + 4 + 14), std::string("defghij\0", 8));

    QDspCommentsChunk back;
    // Skips the 12 header bytes and passes exactly the 42 bytes of the body.
    EXPECT_EQ(ReadBody(back, bytes.substr(12, two.GetSize())), 0);
    ASSERT_EQ(back.GetComments().size(), 2u);
    const QDspComment& c = back.GetComments()[0];
    EXPECT_EQ(c.GetYear(), 2024);
    EXPECT_EQ(c.GetMonth(), 12);
    EXPECT_EQ(c.GetDay(), 31);
    EXPECT_EQ(c.GetHour(), 23);
    EXPECT_EQ(c.GetMinutes(), 59);
    EXPECT_EQ(c.GetType(), 1);
    EXPECT_EQ(c.GetReference(), 7);
    EXPECT_EQ(c.GetText(), "abc");
    EXPECT_EQ(back.GetComments()[1].GetText(), "defghij");
}

// Bodies in the padded layout, in the unpadded one written before, and in
// neither, which leaves the chunk with no comments at all.
TEST(DffComments, LayoutsRead)
{
    // Builds one comment record. For texts of even length the two layouts are the same, so the
    // flag matters for odd ones only.
    auto comment = [](const std::string& text, bool pad)
    {
        std::string s = Be(2024, 2) + std::string(4, '\1') + Be(0, 2) + Be(0, 2) + Be(text.size(), 4) + text;
        if (pad && (text.size() & 1))
            s.push_back('\0');
        return s;
    };
    const std::vector<std::string> three = {"Odd", "Second comment", "Third"};
    // Two of the three texts are odd, so the unpadded body is two bytes shorter. A reader that
    // took the wrong layout would start the second header one byte off.
    std::string padded = Be(3, 2), unpadded = Be(3, 2);
    for (const std::string& t : three)
    {
        padded += comment(t, true);
        unpadded += comment(t, false);
    }
    // The header up to the length field, for cases that supply a length of their own.
    const std::string head = Be(2024, 2) + std::string(4, '\1') + Be(0, 2) + Be(0, 2);
    // A body is accepted if one layout uses it up, except that the very last pad may be absent;
    // two stray bytes make it fail. The text "ab\0d" is stored with length 4 but ends at its zero
    // byte. A length of 0xFFFFFFFF would wrap a 32-bit sum of offset and length, so it tests the
    // bounds check at its limit.
    struct Case
    {
        const char* what;
        std::string body;
        int result;
        std::vector<std::string> texts;
    } table[] = {
        {"padded", padded, 0, three},
        {"unpadded", unpadded, 0, three},
        {"padded, last pad left out", padded.substr(0, padded.size() - 1), 0, three},
        {"one odd text unpadded", Be(1, 2) + comment("abc", false), 0, {"abc"}},
        {"two odd texts", Be(2, 2) + comment("a", true) + comment("bcd", true), 0, {"a", "bcd"}},
        {"even texts", Be(2, 2) + comment("ab", false) + comment("", false), 0, {"ab", ""}},
        {"zero comments", Be(0, 2), 0, {}},
        {"text with zero byte", Be(1, 2) + head + Be(4, 4) + std::string("ab\0d", 4), 0, {"ab"}},
        {"bytes left over", padded + "xy", QDSP_CHUNK_SKIPPED, {}},
        {"no count", "\x01", QDSP_CHUNK_SKIPPED, {}},
        {"count without header", Be(1, 2) + "1234", QDSP_CHUNK_SKIPPED, {}},
        {"text beyond chunk", Be(1, 2) + head + Be(0xFFFFFFFFu, 4) + "abc", QDSP_CHUNK_SKIPPED, {}},
        {"second header missing", Be(2, 2) + comment("abc", true) + "12", QDSP_CHUNK_SKIPPED, {}},
        {"huge count, one comment", Be(0xFFFF, 2) + comment("a", true), QDSP_CHUNK_SKIPPED, {}},
    };
    for (const Case& c : table)
    {
        SCOPED_TRACE(c.what);
        QDspCommentsChunk chunk;
        EXPECT_EQ(ReadBody(chunk, c.body), c.result);
        std::vector<std::string> texts;
        for (const QDspComment& m : chunk.GetComments())
            texts.push_back(m.GetText());
        // On failure the list must be empty, even where the first comment was complete, as in the
        // case with the second header missing.
        EXPECT_EQ(texts, c.texts);
    }
}

TEST(DffComments, StampIsTheLocalTimeNow)
{
    // Taken before the comment is built. Finer fields could turn over between the two clock
    // readings; year and month are the ones compared.
    time_t before = time(nullptr);
    QDspComment c(3, 4, "t");
    struct tm local;
    localtime_r(&before, &local);
    // tm_year counts from 1900 and tm_mon from 0, whereas the chunk stores the calendar year and
    // months 1 to 12.
    EXPECT_EQ(c.GetYear(), local.tm_year + 1900);
    EXPECT_EQ(c.GetMonth(), local.tm_mon + 1);
    EXPECT_GE(c.GetMonth(), 1);
    EXPECT_LE(c.GetMonth(), 12);
    EXPECT_EQ(c.GetType(), 3);
    EXPECT_EQ(c.GetReference(), 4);
}

TEST(DffCompression, DefaultBodyAndTypes)
{
    QDspCompressionTypeChunk chunk;
    // Four characters of type, a length byte of 14 and 14 characters of name make 19, so a zero
    // byte pads the body to 20.
    EXPECT_EQ(WriteAlone(chunk), Chunk("CMPR", std::string("DSD \x0enot compressed", 19) + '\0'));
    EXPECT_EQ(chunk.GetSize(), 20u);

    // Type 0 is DSD, 1 is DST and 2 is anything else. The DST literal is split after \x0e because
    // the D that follows is a hex digit and would be read as part of the escape. A name length of
    // 255 with 5 bytes left, or no length byte at all, gives 3.
    struct Case
    {
        std::string body;
        int result;
        int type;
        const char* name;
    } table[] = {
        {std::string("DST \x0e"
                     "DST compressed\0",
                     20),
         0, 1, "DST compressed"},
        {std::string("ABCD\x03xyz", 8), 0, 2, "xyz"},
        {std::string("DSD \x00\x00", 6), 0, 0, ""},
        {std::string("DSD \xff"
                     "short",
                     10),
         3, 0, "not compressed"}, // name beyond the chunk
        {"DSD ", 3, 0, "not compressed"},
    };
    for (const Case& c : table)
    {
        // A new chunk for each case, so that after a failed read the name is the default one, not
        // that of the row before.
        QDspCompressionTypeChunk read;
        EXPECT_EQ(ReadBody(read, c.body), c.result) << c.body;
        EXPECT_EQ(read.GetCompressionType(), c.type) << c.body;
        EXPECT_STREQ(read.GetName(), c.name) << c.body;
        EXPECT_EQ(read.IsDsd(), c.type == 0);
        // Type 2 must answer no to both questions.
        EXPECT_EQ(read.IsDst(), c.type == 1);
    }
}

TEST(DffStartTime, ClipsAndConvertsSamples)
{
    QDspAbsoluteStartTimeChunk chunk;
    // The warnings go to standard output, so capturing has to begin before the read.
    testing::internal::CaptureStdout();
    // Hours take 2 bytes, minutes and seconds 1 each, samples 4. All three time fields are too
    // large here, while the sample count passes unchanged.
    EXPECT_EQ(ReadBody(chunk, Be(30, 2) + Be(70, 1) + Be(61, 1) + Be(5, 4)), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(chunk.GetHours(), 23);
    EXPECT_EQ(chunk.GetMinutes(), 59);
    EXPECT_EQ(chunk.GetSeconds(), 59);
    EXPECT_EQ(chunk.GetSamples(), 5u);
    const size_t h = log.find("[warning] Hours in ABSS out of range. Allowed < 23, encountered 30. Clipped to 23.");
    const size_t m = log.find("[warning] Minutes in ABSS out of range. Allowed < 59, encountered 70. Clipped to 59.");
    const size_t s = log.find("[warning] Seconds in ABSS out of range. Allowed < 59, encountered 61. Clipped to 59.");
    ASSERT_NE(h, std::string::npos) << log;
    ASSERT_NE(m, std::string::npos) << log;
    ASSERT_NE(s, std::string::npos) << log;
    EXPECT_LT(h, m);
    EXPECT_LT(m, s);

    const int rate = 2822400;
    // 3723 seconds are 1 h, 2 min and 3 s, with 100 samples left over. The ull suffix matters, as
    // 3723 * 2822400 does not fit 32 bits. The rows share one chunk and depend on their order: the
    // last, with rate 0, expects the values left by the row before it.
    struct Case
    {
        uint64_t samples;
        int rate;
        int h, m, s;
        uint32_t rest;
    } table[] = {
        {3723ull * rate + 100, rate, 1, 2, 3, 100},
        {(25ull * 3600 + 61) * rate + 7, rate, 23, 1, 1, 7},                     // beyond a day: hours stay at 23
        {UINT64_MAX, 1, 23, int(UINT64_MAX / 60 % 60), int(UINT64_MAX % 60), 0}, // hours beyond 16 bits clip too
        {12345, 0, 23, int(UINT64_MAX / 60 % 60), int(UINT64_MAX % 60), 0},      // no rate: unchanged
    };
    // Keeps the clipping warnings of the table out of the test's output; the matching call after
    // the loop ends the capture.
    testing::internal::CaptureStdout();
    for (const Case& c : table)
    {
        chunk.SetFromSamples(c.samples, c.rate);
        EXPECT_EQ(chunk.GetHours(), c.h) << c.samples;
        EXPECT_EQ(chunk.GetMinutes(), c.m) << c.samples;
        EXPECT_EQ(chunk.GetSeconds(), c.s) << c.samples;
        EXPECT_EQ(chunk.GetSamples(), c.rest) << c.samples;
    }
    testing::internal::GetCapturedStdout();

    std::ostringstream dump;
    chunk.Dump(dump);
    // Still the time from the UINT64_MAX row, printed without leading zeros: that number of
    // seconds leaves 0 minutes and 15 seconds.
    EXPECT_EQ(dump.str(), "ABSS: (0, 0)\n  absolute start time: 23:0:15.0\n");
}

TEST(DffTree, FindAddRemoveAndCopy)
{
    QDspFormDSDChunk root;
    // Children are created with new because the tree takes them over and deletes them; the root
    // itself stays on the stack.
    QDspPropertyChunk* prop = new QDspPropertyChunk();
    QDspSampleRateChunk* fs = new QDspSampleRateChunk(5644800);
    QDspChannelsChunk* chnl = new QDspChannelsChunk();
    prop->AddChild(fs);
    prop->AddChild(chnl);
    // A null child must be ignored, and the searches below must still work with it having been
    // passed.
    prop->AddChild(nullptr);
    root.AddChild(prop);
    QDspDSDSoundDataChunk* sound = new QDspDSDSoundDataChunk();
    root.AddChild(sound);

    // The search begins with the chunk it is called on, then goes down through its children.
    EXPECT_EQ(root.Find("FRM8"), &root);
    EXPECT_EQ(root.Find("FS  "), fs);
    EXPECT_EQ(root.Find("DSD "), sound);
    EXPECT_EQ(root.Find("FS"), nullptr); // exact IDs only
    EXPECT_EQ(root.Find(nullptr), nullptr);

    // A second CHNL after the first is never found first: parents and earlier children win.
    QDspChannelsChunk* later = new QDspChannelsChunk();
    root.AddChild(later);
    // The search goes to the bottom of one child before trying the next. chnl lies a level deeper
    // than later, but inside an earlier child of the root, so it wins.
    EXPECT_EQ(root.Find("CHNL"), chnl);

    // Removal hands the chunk back to the caller. The second call finds nothing to remove and
    // returns false.
    EXPECT_TRUE(prop->RemoveChild(chnl));
    EXPECT_FALSE(prop->RemoveChild(chnl));
    EXPECT_EQ(root.Find("CHNL"), later);
    delete chnl; // given back, so the tree must not delete it again

    QDspCommentsChunk comments;
    comments.AddComment(0, 0, "keep");
    comments.SetPosition(100);
    // Set by hand to differ from the 20 bytes this comment would need, so the check below shows
    // that the copy takes over the stored size.
    comments.SetSize(18);
    comments.AddChild(new QDspSampleRateChunk(1));
    QDspCommentsChunk copy(comments);
    // Copying the child pointers would leave two owners deleting the same chunk.
    EXPECT_EQ(copy.Find("FS  "), nullptr); // a copy has no children
    EXPECT_EQ(copy.GetPosition(), 100u);
    EXPECT_EQ(copy.GetSize(), 18u);
    EXPECT_STREQ(copy.GetId(), "COMT");
    ASSERT_EQ(copy.GetComments().size(), 1u);
    EXPECT_EQ(copy.GetComments()[0].GetText(), "keep");
}
