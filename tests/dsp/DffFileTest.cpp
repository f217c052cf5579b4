/*
 * Drives QDspDffFile through writing, reading, cutting, copying and failing, and judges it by the
 * bytes on disk, the returned codes and the captured log. Helpers allocate the chunks and hand
 * them to OpenWrite, so a typical test runs OpenWriter, WriteDsd and Close, then looks at the
 * result with ReadAll or a second object's OpenRead. WriteDsd and ReadDsd count byte frames, one
 * byte per channel holding 8 samples, while Truncate and SetTrailingSilence count samples. A
 * stereo file with the default start time has its sound data at offset 150, which many expected
 * sizes build on.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DffTestSupport.h"
#include "FolderEntries.h"
#include "QDspAbsoluteStartTimeChunk.h"
#include "QDspChannelsChunk.h"
#include "QDspCommentsChunk.h"
#include "QDspCompressionTypeChunk.h"
#include "QDspDffFile.h"
#include "QDspLoudspeakerConfigurationChunk.h"
#include "QDspPosixFile.h"
#include "QDspSampleRateChunk.h"

using namespace dfftest;

namespace
{
// Samples per second and channel for the files written here. The layout test also expects this
// number as four big-endian bytes at offset 60.
const uint32_t kRate = 2822400;

// Returns a bare pointer that the caller must pass on to OpenWrite, which takes the chunk over.
// Until then more comments can be added to it, as the round trip test does.
QDspCommentsChunk* OneComment(const std::string& text)
{
    QDspCommentsChunk* c = new QDspCommentsChunk();
    c->AddComment(0, 0, text);
    return c;
}

// The IDs depend on the count: 2 channels give SLFT and SRGT, while 3 give CH00, CH01 and CH02.
QDspChannelsChunk* StandardChannels(int n)
{
    QDspChannelsChunk* c = new QDspChannelsChunk();
    c->SetStandardIds(n);
    return c;
}

// The default start time is built anew on each call, because C++ evaluates a default argument
// every time it is used, so no two files share a chunk. Passing nullptr instead leaves the chunk
// out, which moves the sound data 20 bytes forward. Nothing here is deleted by the caller, even
// when the open fails.
int OpenWriter(QDspDffFile& f, const std::string& path, int channels, QDspCommentsChunk* comments = nullptr,
               QDspAbsoluteStartTimeChunk* start = new QDspAbsoluteStartTimeChunk())
{
    return f.OpenWrite(path.c_str(), StandardChannels(channels), new QDspSampleRateChunk(kRate),
                       new QDspCompressionTypeChunk(), comments, start, nullptr);
}

// Makes test data in which a lost, doubled or shifted byte shows. The factor 131 is odd, so the
// first 256 bytes are all different, and i >> 8 moves each following block of 256 by one: with
// seed 1, byte 0 is 17 and byte 256 is 18. Another seed shifts the whole sequence.
std::vector<unsigned char> Pattern(size_t bytes, unsigned seed = 1)
{
    std::vector<unsigned char> v(bytes);
    for (size_t i = 0; i < bytes; ++i)
        v[i] = static_cast<unsigned char>((i * 131 + seed * 17 + (i >> 8)) & 0xFF);
    return v;
}

// Returns the sound bytes, two per frame, so that callers can compare them with what they read
// back. The checks are EXPECT and not ASSERT because a gtest ASSERT returns without a value and so
// can't be used in a function that returns a string.
std::string WriteStereo(const std::string& path, size_t frames)
{
    QDspDffFile f;
    EXPECT_EQ(OpenWriter(f, path, 2), 0);
    std::vector<unsigned char> data = Pattern(frames * 2);
    EXPECT_EQ(f.WriteDsd(data.data(), static_cast<uint32_t>(frames)), 0);
    EXPECT_EQ(f.Close(), 0);
    return std::string(data.begin(), data.end());
}

// A CMPR chunk of another type, as only the reader can make one.
QDspCompressionTypeChunk* ReadCompression(const TempFolder& dir, const std::string& body)
{
    const std::string path = dir / "cmpr.bin";
    WriteAll(path, body);
    QDspPosixFile file;
    EXPECT_EQ(file.OpenRead(path.c_str()), 0);
    QDspCompressionTypeChunk* c = new QDspCompressionTypeChunk();
    // The file holds only the content of the chunk, without its 12-byte header, so reading begins
    // at offset 0 and the size is passed separately.
    EXPECT_EQ(c->Read(file, body.size()), 0);
    return c;
}
} // namespace

TEST(DffFile, StereoLayoutAndTruncatedData)
{
    const TempFolder tmp;
    const std::string path = tmp / "layout.dff";
    // An odd length, so that a pad byte must follow the text. The COMT size then comes to 2 for
    // the count, 14 for the fixed fields of the comment, 57 for the text and 1 for the pad, which
    // is 74.
    const std::string text(57, 'c');
    QDspDffFile f;
    ASSERT_EQ(OpenWriter(f, path, 2, OneComment(text)), 0);
    EXPECT_EQ(f.GetChannelCount(), 2);
    EXPECT_EQ(f.GetSampleRate(), kRate);
    EXPECT_EQ(f.GetComments(), nullptr); // the comments are kept for Close, not in the tree
    std::vector<unsigned char> data = Pattern(1001 * 2);
    ASSERT_EQ(f.WriteDsd(data.data(), 1001), 0);
    // 8000 samples are 1000 byte frames, or 2000 bytes in stereo, so the last of the 1001 frames
    // written must vanish from the file and from the DSD size.
    ASSERT_EQ(f.Truncate(8000), 0);
    ASSERT_EQ(f.Close(), 0);

    const std::string b = ReadAll(path);
    // 150 bytes up to the sound data, the 2000 bytes kept, then a 12-byte COMT header with its 74
    // bytes of content.
    ASSERT_EQ(b.size(), 150u + 2000 + 12 + 74);
    // Expected bytes by absolute offset. Each chunk is a 4-byte ID, an 8-byte big-endian size and
    // the content, so the offsets follow from each other: PROP starts at 32, its content at 44,
    // and 44 + 94 gives 138, where the DSD chunk begins. A change in the size of one chunk moves
    // all offsets behind it as well as the sizes of the containers around it.
    struct Field
    {
        size_t at;
        std::string bytes;
    } layout[] = {
        {0, "FRM8"},
        {4, Be(b.size() - 12, 8)},
        {12, "DSD "},
        {16, "FVER"},
        {20, Be(4, 8)},
        {28, Be(0x01050000, 4)},
        {32, "PROP"},
        {36, Be(94, 8)},
        {44, "SND "},
        {48, "FS  "},
        {52, Be(4, 8)},
        {60, Be(kRate, 4)},
        {64, "CHNL"},
        {68, Be(10, 8)},
        {76, Be(2, 2)},
        {78, "SLFTSRGT"},
        {86, "CMPR"},
        {90, Be(20, 8)},
        {98, "DSD "},
        {102, "\x0e"},
        {103, "not compressed"},
        {117, std::string(1, '\0')},
        {118, "ABSS"},
        {122, Be(8, 8)},
        {130, std::string(8, '\0')},
        {138, "DSD "},
        {142, Be(2000, 8)},
        {2150, "COMT"},
        {2154, Be(74, 8)},
        {2162, Be(1, 2)},
        {2174, Be(57, 4)},
        {2178, text},
        {2235, std::string(1, '\0')},
    };
    // The length of the expected string decides how much is compared. One-byte strings such as the
    // pad at 117 are built with a count, because a plain literal holding a zero would convert to
    // an empty string and match anything.
    for (const Field& e : layout)
        EXPECT_EQ(b.substr(e.at, e.bytes.size()), e.bytes) << "offset " << e.at;
    EXPECT_EQ(b.substr(150, 2000), std::string(data.begin(), data.begin() + 2000));
    EXPECT_EQ(b.back(), '\0');
}

TEST(DffFile, TruncateNeverLengthensAndNeedsAWriter)
{
    const TempFolder dir;
    const std::string path = dir / "short.dff";
    QDspDffFile f;
    ASSERT_EQ(OpenWriter(f, path, 2), 0);
    std::vector<unsigned char> data = Pattern(20);
    ASSERT_EQ(f.WriteDsd(data.data(), 10), 0);
    // 10 byte frames are 80 samples. A larger limit changes nothing, and UINT64_MAX must not wrap
    // round into a small one when it is turned into bytes.
    EXPECT_EQ(f.Truncate(1000), 0);
    EXPECT_EQ(f.Truncate(UINT64_MAX), 0);
    EXPECT_EQ(f.Truncate(80), 0); // exactly what was written
    // A limit inside a byte frame rounds down: 79 / 8 is 9, which leaves 18 bytes of stereo data.
    EXPECT_EQ(f.Truncate(79), 0); // 9 whole byte frames
    ASSERT_EQ(f.Close(), 0);
    EXPECT_EQ(ReadAll(path).size(), 150u + 18);

    // An input is never cut.
    QDspDffFile r;
    // The file just written serves as the input. Truncate answers 2, the code for a call that
    // needs a writer, and the size on disk afterwards proves that the file was left alone.
    ASSERT_EQ(r.OpenRead(path.c_str()), 0);
    EXPECT_EQ(r.Truncate(0), 2);
    EXPECT_EQ(r.Close(), 0);
    EXPECT_EQ(ReadAll(path).size(), 150u + 18);
}

TEST(DffFile, RoundTripReadsBackWhatWasWritten)
{
    const TempFolder tmp;
    const std::string path = tmp / "round.dff";
    const int channels = 3;
    const size_t frames = 333; // 999 bytes: odd, so a pad byte precedes the comments
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds, so with the 100 extra samples every field
    // of the start time is in use. The product is above 10 billion, hence the 64-bit literal.
    const uint64_t start = 3723ull * kRate + 100;
    QDspAbsoluteStartTimeChunk* abss = new QDspAbsoluteStartTimeChunk();
    abss->SetFromSamples(start, static_cast<int>(kRate));
    QDspCommentsChunk* comments = OneComment("Quelmar Labs Korvane");
    comments->AddComment(QDspComment(2020, 2, 29, 12, 30, 1, 2, "odd"));
    // Copied before the chunk goes to the writer. From then on the writer owns it, and the pointer
    // must not be used to fetch the expected values later.
    const std::vector<QDspComment> written = comments->GetComments();
    std::vector<unsigned char> data = Pattern(frames * channels, 7);
    {
        // The inner scope ends the writer before the reader opens the same path. The data go in as
        // blocks of 100, 100, 100 and 33 frames, so the offsets between several WriteDsd calls are
        // covered too.
        QDspDffFile w;
        ASSERT_EQ(OpenWriter(w, path, channels, comments, abss), 0);
        for (size_t i = 0; i < frames; i += 100)
        {
            uint32_t n = static_cast<uint32_t>(std::min<size_t>(100, frames - i));
            ASSERT_EQ(w.WriteDsd(data.data() + i * channels, n), 0);
        }
        ASSERT_EQ(w.Close(), 0);
    }

    QDspDffFile r;
    ASSERT_EQ(r.OpenRead(path.c_str()), 0);
    EXPECT_EQ(r.GetChannelCount(), channels);
    EXPECT_EQ(r.GetSampleRate(), kRate);
    EXPECT_EQ(r.GetStartSample(), start);
    EXPECT_EQ(r.GetByteFrameCount(), frames);
    EXPECT_EQ(r.GetCompression(), 1);
    // Three channels have numbered standard IDs. An index equal to the channel count gives nullptr
    // and not an error, so callers have to test for it.
    EXPECT_STREQ(r.GetChannelId(0), "CH00");
    EXPECT_STREQ(r.GetChannelId(2), "CH02");
    EXPECT_EQ(r.GetChannelId(3), nullptr);
    ASSERT_NE(r.GetComments(), nullptr);
    ASSERT_EQ(r.GetComments()->size(), written.size());
    for (size_t i = 0; i < written.size(); ++i)
    {
        const QDspComment& a = written[i];
        const QDspComment& b = (*r.GetComments())[i];
        EXPECT_EQ(b.GetText(), a.GetText());
        EXPECT_EQ(b.GetYear(), a.GetYear());
        EXPECT_EQ(b.GetMonth(), a.GetMonth());
        EXPECT_EQ(b.GetDay(), a.GetDay());
        EXPECT_EQ(b.GetHour(), a.GetHour());
        EXPECT_EQ(b.GetMinutes(), a.GetMinutes());
        EXPECT_EQ(b.GetType(), a.GetType());
        EXPECT_EQ(b.GetReference(), a.GetReference());
    }
    // One frame more than the file holds, filled with zeros, so that a silence byte found there
    // can only come from ReadDsd.
    std::vector<unsigned char> back(frames * channels + channels, 0);
    // Asking for more than is left is no error: the call returns 0 and fills the rest with the
    // silence byte 0xAA. With no trailing silence set, the end is reached in the same call.
    ASSERT_EQ(r.ReadDsd(back.data(), frames + 1), 0);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
    EXPECT_EQ(back[frames * channels], 0xAA);
    EXPECT_TRUE(r.IsEof());

    // Containers after their children, the root last.
    std::ostringstream dump;
    // Lines without indentation are chunk headings, and their first four characters are the ID.
    // Joining these gives the order in which the tree is printed.
    r.Dump(dump);
    std::istringstream lines(dump.str());
    std::string line, order;
    while (std::getline(lines, line))
        if (!line.empty() && line[0] != ' ')
            order += line.substr(0, 4) + "|";
    EXPECT_EQ(order, "FVER|FS  |CHNL|CMPR|ABSS|PROP|DSD |COMT|FRM8|");
    // The heading shows offset and size. CMPR sits at 90 here and not at 86 as in stereo, because
    // the third channel ID makes CHNL 4 bytes longer.
    EXPECT_NE(dump.str().find("CMPR: (90, 20)\n  compression type: DSD \n  compression name: not compressed\n"),
              std::string::npos)
        << dump.str();
    EXPECT_NE(dump.str().find("  channel IDs: CH00, CH01, CH02, \n"), std::string::npos);
    EXPECT_NE(dump.str().find("  [1] odd\n"), std::string::npos);
    EXPECT_EQ(r.Close(), 0);
}

TEST(DffFile, SilenceAfterTheDataUntilTheTailIsDelivered)
{
    const TempFolder tmp;
    const std::string path = tmp / "tail.dff";
    const std::string data = WriteStereo(path, 4);
    QDspDffFile f;
    ASSERT_EQ(f.OpenRead(path.c_str()), 0);
    // The tail is given in samples and rounded up to whole byte frames: 20 samples need 3 frames,
    // which hold 24.
    ASSERT_EQ(f.SetTrailingSilence(20), 0); // 3 byte frames
    unsigned char frame[10];
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(f.IsEof());
        ASSERT_EQ(f.ReadDsd(frame, 1), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(frame), 2), data.substr(2 * i, 2));
    }
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(f.IsEof()) << i;
        // Cleared before each read, so the 0xAA bytes must have been written by this call and are
        // not left from the one before.
        memset(frame, 0, sizeof frame);
        ASSERT_EQ(f.ReadDsd(frame, 1), 0);
        EXPECT_EQ(frame[0], 0xAA);
        EXPECT_EQ(frame[1], 0xAA);
    }
    // IsEof turns true only once the last tail frame is delivered. A loop that reads until IsEof
    // therefore passes on the whole tail.
    EXPECT_TRUE(f.IsEof());

    // A block across the end: the data, then silence counted as tail.
    QDspDffFile g;
    ASSERT_EQ(g.OpenRead(path.c_str()), 0);
    ASSERT_EQ(g.SetTrailingSilence(9), 0); // 2 byte frames
    // Five frames from a file of four: 8 data bytes, then one silent frame taken off the tail of
    // two. That leaves one frame, so the end comes after one more read.
    ASSERT_EQ(g.ReadDsd(frame, 5), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(frame), 8), data);
    EXPECT_EQ(frame[8], 0xAA);
    EXPECT_FALSE(g.IsEof());
    ASSERT_EQ(g.ReadDsd(frame, 1), 0);
    EXPECT_TRUE(g.IsEof());
}

TEST(DffFile, FileCutWhileReadingEndsInSilence)
{
    const TempFolder tmp;
    const std::string path = tmp / "cut.dff";
    const std::string data = WriteStereo(path, 100);
    QDspDffFile f;
    ASSERT_EQ(f.OpenRead(path.c_str()), 0);
    // This is the POSIX call on the path, not the method of the class. It must come after
    // OpenRead, which has taken the length of 100 frames from the header; a file already cut
    // before the open would be refused there.
    ASSERT_EQ(truncate(path.c_str(), 150 + 50), 0); // 25 byte frames left
    std::vector<unsigned char> block(2 * 40);
    testing::internal::CaptureStdout();
    ASSERT_EQ(f.ReadDsd(block.data(), 40), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("ends before its sound data"), std::string::npos) << log;
    EXPECT_EQ(std::string(block.begin(), block.begin() + 50), data.substr(0, 50));
    // 40 frames were asked for and 25 are left, so the other 15 stereo frames are 30 bytes of
    // silence. The call still returns 0 and reports the loss in the log alone.
    EXPECT_EQ(std::count(block.begin() + 50, block.end(), 0xAA), 30);
    EXPECT_TRUE(f.IsEof()); // the shortened data count as the end, so a reader loop stops
}

TEST(DffFile, OpenErrors)
{
    const TempFolder dir;
    const std::string data(8, '\x69');
    // Each row gives the code OpenRead must return. 1 means the path can't be opened, 11 a file
    // that can't be parsed, 7 no sound data that can be read, 8 no usable channels, and 10 a
    // compression type that disagrees with the kind of sound data chunk. A warning of nullptr
    // means that the log is not checked.
    struct Case
    {
        const char* name;
        std::string bytes; // not written for the missing file
        int result;
        const char* warning;
    } table[] = {
        {"missing.dff", "", 1, nullptr},
        {"wave.dff", "RIFF" + Be(36, 4) + "WAVEfmt " + std::string(40, '\0'), 11, nullptr},
        {"dst.dff",
         Form(Fver() + Prop(Fs() + Chnl({"SLFT", "SRGT"}) + Cmpr("DST ", "DST Encoded")) +
              Chunk("DST ", Chunk("FRTE", Be(1, 4) + Be(75, 2)))),
         7, "[warning] DST chunk not supported."},
        {"mismatch.dff", Form(Fver() + Prop(Fs() + Chnl({"SLFT", "SRGT"}) + Cmpr("DST ", "x")) + Chunk("DSD ", data)),
         10, nullptr},
        {"nochnl.dff", Form(Fver() + Prop(Fs() + Cmpr()) + Chunk("DSD ", data)), 8, nullptr},
        {"zero.dff", Form(Fver() + Prop(Fs() + Chnl({}) + Cmpr()) + Chunk("DSD ", data)), 8, nullptr},
        {"bigprop.dff", Form(Fver() + SizedChunk("PROP", "SND " + Fs() + Chnl({"SLFT", "SRGT"}) + Cmpr(), 1000)), 11,
         "[warning] Chunk (PROP) at offset 32 reaches beyond its container. Reading stopped."},
        {"nosound.dff", Form(Fver() + StereoProp()), 7, nullptr},
    };
    for (const Case& c : table)
    {
        const std::string path = dir / c.name;
        if (!c.bytes.empty())
            WriteAll(path, c.bytes);
        // A new object for each row, so nothing from the previous failure can hide a value that
        // should have been reset.
        QDspDffFile f;
        testing::internal::CaptureStdout();
        EXPECT_EQ(f.OpenRead(path.c_str()), c.result) << c.name;
        const std::string log = testing::internal::GetCapturedStdout();
        if (c.warning)
        {
            EXPECT_NE(log.find(c.warning), std::string::npos) << c.name << ": " << log;
        }
        // A failed open leaves the object closed and empty: a read loop ends at once, and Close
        // answers 6 for not open. The file name alone is kept, so that a message can still name
        // the path.
        EXPECT_TRUE(f.IsEof()) << c.name;
        EXPECT_EQ(f.GetByteFrameCount(), 0u) << c.name;
        EXPECT_EQ(f.GetSampleRate(), 0u) << c.name; // no tree kept
        EXPECT_EQ(f.Close(), 6) << c.name;
        EXPECT_EQ(f.GetFileName(), path) << c.name;
    }
    QDspDffFile other;
    EXPECT_EQ(other.OpenRead(dir.Path().c_str()), 1);
    EXPECT_EQ(other.OpenRead(nullptr), 1);
    // Nobody opens the other end of this FIFO. A plain blocking open for reading would hang the
    // whole test run here instead of failing.
    ASSERT_EQ(mkfifo((dir / "fifo.dff").c_str(), 0600), 0);
    EXPECT_EQ(other.OpenRead((dir / "fifo.dff").c_str()), 1); // and does not wait for a writer
}

// The edge files this program itself writes pass the reader's consistency
// checks: no sound data at all, no data before comments, an odd mono length with
// its pad byte, many channels, custom IDs filled with spaces.
TEST(DffFile, WrittenEdgeFilesStillRead)
{
    const TempFolder tmp;
    // The frames and channels are chosen for their byte counts: 0 bytes with and without comments
    // behind them, 5 bytes in mono, 18 for six channels, and 21 for three channels with IDs of
    // their own.
    struct Case
    {
        int channels;
        uint32_t frames;
        bool comments;
        std::vector<std::string> ids; // standard IDs when empty
    } table[] = {
        {2, 0, false, {}}, {2, 0, true, {}}, {1, 5, true, {}}, {6, 3, false, {}}, {3, 7, true, {"L", "R", "C"}},
    };
    for (const Case& c : table)
    {
        const std::string path = tmp / "edge.dff";
        const std::vector<unsigned char> data = Pattern(static_cast<size_t>(c.frames) * c.channels, 3);
        {
            // The standard IDs are set first and then replaced as a whole through the reference
            // that GetIds returns. The number of custom IDs has to equal the channel count, which
            // also sizes the data.
            QDspChannelsChunk* ids = StandardChannels(c.channels);
            if (!c.ids.empty())
                ids->GetIds() = c.ids;
            QDspDffFile w;
            ASSERT_EQ(w.OpenWrite(path.c_str(), ids, new QDspSampleRateChunk(kRate), new QDspCompressionTypeChunk(),
                                  c.comments ? OneComment("take 1") : nullptr, new QDspAbsoluteStartTimeChunk(),
                                  nullptr),
                      0);
            ASSERT_EQ(w.WriteDsd(data.data(), c.frames), 0);
            ASSERT_EQ(w.Close(), 0);
        }
        QDspDffFile r;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int result = r.OpenRead(path.c_str());
        // Both streams are collected because any output at all counts as a failure: a file from
        // the own writer must be read without a single warning.
        const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        ASSERT_EQ(result, 0) << c.channels << " channels, " << c.frames << " frames\n" << log;
        EXPECT_EQ(log, "") << c.channels << " channels";
        EXPECT_EQ(r.GetChannelCount(), c.channels);
        EXPECT_EQ(r.GetByteFrameCount(), c.frames);
        if (!c.ids.empty())
        {
            EXPECT_STREQ(r.GetChannelId(0), "L   ");
        }
        // One byte more than needed, so the buffer is not empty when the file has no frames.
        std::vector<unsigned char> back(data.size() + 1);
        ASSERT_EQ(r.ReadDsd(back.data(), c.frames), 0);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
        EXPECT_TRUE(r.IsEof());
    }
}

TEST(DffFile, StateErrorsAndCloseTwice)
{
    const TempFolder dir;
    const std::string path = dir / "state.dff";
    unsigned char b[4] = {0, 0, 0, 0};
    QDspDffFile f;
    // On an object that was never opened, calls that need a reader answer 3, those that need a
    // writer answer 2, and Close answers 6. IsEof is true, so a read loop does not start.
    EXPECT_EQ(f.ReadDsd(b, 1), 3);
    EXPECT_EQ(f.SetTrailingSilence(8), 3);
    EXPECT_EQ(f.WriteDsd(b, 1), 2);
    EXPECT_EQ(f.Truncate(0), 2);
    EXPECT_TRUE(f.IsEof());
    EXPECT_EQ(f.Close(), 6);

    // Missing mandatory chunks and opens of an open file give every chunk back to the heap.
    EXPECT_EQ(f.OpenWrite(path.c_str(), nullptr, new QDspSampleRateChunk(kRate), new QDspCompressionTypeChunk(),
                          OneComment("x"), new QDspAbsoluteStartTimeChunk(), new QDspLoudspeakerConfigurationChunk()),
              12);
    ASSERT_EQ(OpenWriter(f, path, 2, OneComment("x")), 0);
    // Opening an open object fails with 5 and must not disturb the file in progress: the write and
    // the Close that follow still succeed.
    EXPECT_EQ(OpenWriter(f, path, 2, OneComment("y")), 5);
    EXPECT_EQ(f.OpenRead(path.c_str()), 5);
    EXPECT_EQ(f.ReadDsd(b, 1), 3);
    EXPECT_EQ(f.WriteDsd(b, 2), 0);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(f.Close(), 6);
    // Close keeps the name, for writers and readers alike, so it can still be asked for after the
    // file is finished.
    EXPECT_EQ(f.GetFileName(), path);

    ASSERT_EQ(f.OpenRead(path.c_str()), 0);
    EXPECT_EQ(f.WriteDsd(b, 1), 2);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(f.Close(), 6);
    EXPECT_EQ(f.GetFileName(), path);

    EXPECT_EQ(OpenWriter(f, dir / "no/such/folder.dff", 2), 1);
    EXPECT_EQ(f.Close(), 6);
}

TEST(DffFile, OverwriteLeavesNoOldBytes)
{
    const TempFolder tmp;
    const std::string path = tmp / "over.dff";
    // Far longer than the new file, so anything kept from the old content would show in the size
    // or as a z. The six sound bytes written are 17, 148, 23, 154, 29 and 160, none of which is a
    // z (122).
    WriteAll(path, std::string(100000, 'z'));
    WriteStereo(path, 3);
    const std::string b = ReadAll(path);
    EXPECT_EQ(b.size(), 150u + 6);
    EXPECT_EQ(b.find('z'), std::string::npos);
}

TEST(DffFile, WriterWithoutSoundData)
{
    const TempFolder dir;
    const std::string path = dir / "dst.dff";
    QDspDffFile f;
    // The type has to come from ReadCompression, since a chunk made with its constructor alone
    // describes uncompressed DSD. The literal is split after \x0b because the D that follows is a
    // hex digit and would be taken into the escape. The 16 bytes are 4 for the type, 1 for the
    // length and 11 for the name.
    ASSERT_EQ(f.OpenWrite(path.c_str(), StandardChannels(2), new QDspSampleRateChunk(kRate),
                          ReadCompression(dir, std::string("DST \x0b"
                                                           "DST Encoded",
                                                           16)),
                          OneComment("c"), nullptr, nullptr),
              0);
    EXPECT_EQ(f.GetCompression(), 2);
    unsigned char b[2] = {1, 2};
    EXPECT_EQ(f.WriteDsd(b, 1), 9);
    EXPECT_EQ(f.Truncate(0), 9); // would otherwise cut into the header
    EXPECT_EQ(f.Close(), 0);
    const std::string bytes = ReadAll(path);
    EXPECT_EQ(GetBe(bytes, 4, 8), bytes.size() - 12);
    // The search starts at 16 to pass over the form type DSD at offset 12. No sound data chunk may
    // follow, though the comments are still written and the form size still covers the whole file.
    EXPECT_EQ(bytes.find("DSD ", 16), std::string::npos);
    EXPECT_NE(bytes.find("COMT"), std::string::npos);

    QDspDffFile r;
    testing::internal::CaptureStdout();
    EXPECT_EQ(r.OpenRead(path.c_str()), 7);
    testing::internal::GetCapturedStdout();
}

// A writer dropped unclosed belongs to a job that did not end well: it never takes its name.
TEST(DffFile, AWriterDroppedUnclosedKeepsNothing)
{
    const TempFolder dir;
    const std::string path = dir / "out.dff";
    {
        std::ofstream(path) << "the earlier take";
    }
    {
        // The scope ends without Close, so the destructor has to give up the file. The old content
        // under the name must survive, and the folder listing shows that no working file is left
        // beside it.
        QDspDffFile w;
        ASSERT_EQ(OpenWriter(w, path, 2), 0);
        const unsigned char frames[4] = {1, 2, 3, 4};
        ASSERT_EQ(w.WriteDsd(frames, 2), 0);
    }
    EXPECT_EQ(ReadAll(path), "the earlier take");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"out.dff"});
}

TEST(DffFile, CopiesNeverShareAnOpenFile)
{
    const TempFolder dir;
    const std::string readPath = dir / "in.dff";
    const std::string data = WriteStereo(readPath, 6);
    QDspDffFile reader;
    ASSERT_EQ(reader.OpenRead(readPath.c_str()), 0);
    unsigned char b[4];
    // Moves the reader on by one frame, so that its position differs from the data start where the
    // copy begins.
    ASSERT_EQ(reader.ReadDsd(b, 1), 0);

    // A copy of a reader opens the file anew at its data start.
    QDspDffFile copy(reader);
    // Equality does not look at the read position: the two compare equal although the reader is
    // already one frame further. The next reads show that each has its own position, frame 0 for
    // the copy and frame 1 for the original.
    EXPECT_TRUE(copy == reader);
    ASSERT_EQ(copy.ReadDsd(b, 1), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 2), data.substr(0, 2));
    ASSERT_EQ(reader.ReadDsd(b, 1), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 2), data.substr(2, 2));
    // Self-assignment must not close the file first, or there would be nothing left to open again.
    copy = copy; // still open
    EXPECT_FALSE(copy.IsEof());
    EXPECT_EQ(copy.GetByteFrameCount(), 6u);

    // A copy of a writer is closed, and only the original finishes the file.
    const std::string writePath = dir / "out.dff";
    {
        QDspDffFile writer;
        ASSERT_EQ(OpenWriter(writer, writePath, 2, OneComment("once")), 0);
        // Two objects that finish one file would write the comments and sizes twice, so the copy
        // starts closed and without a name. Its Close answers 6 and leaves the original untouched.
        QDspDffFile writerCopy(writer);
        EXPECT_EQ(writerCopy.Close(), 6);
        EXPECT_EQ(writerCopy.GetFileName(), "");
        unsigned char frames[4] = {1, 2, 3, 4};
        ASSERT_EQ(writer.WriteDsd(frames, 2), 0);

        // Assigning over an open writer finishes it first.
        QDspDffFile target;
        ASSERT_EQ(OpenWriter(target, dir / "target.dff", 2), 0);
        // The target first finishes its own file, with no sound data in it, and then ends up
        // closed because its source is a writer. It keeps the name of the file it finished.
        target = writer;
        EXPECT_EQ(target.Close(), 6);
        EXPECT_EQ(target.GetFileName(), dir / "target.dff");
        // A reader as the source does open the target, with the file's 6 frames to read.
        target = reader;
        EXPECT_EQ(target.GetByteFrameCount(), 6u);
        QDspDffFile closed;
        QDspDffFile closedCopy(closed);
        EXPECT_EQ(closedCopy.Close(), 6);
        ASSERT_EQ(writer.Close(), 0);
    }
    const std::string out = ReadAll(writePath);
    // Two stereo frames are 4 bytes, so COMT follows at 150 + 4. Searching again from 155 shows
    // that there is no second one.
    EXPECT_EQ(GetBe(out, 142, 8), 4u);
    EXPECT_EQ(out.find("COMT"), 154u);
    EXPECT_EQ(out.find("COMT", 155), std::string::npos); // finished once
    EXPECT_EQ(GetBe(ReadAll(dir / "target.dff"), 142, 8), 0u);
}

TEST(DffFile, FailedWritesAreReported)
{
    const TempFolder dir;
    if (access("/dev/full", W_OK) == 0)
    {
        QDspDffFile full;
        // On Linux every write to this device fails for lack of space. The header is written while
        // opening, so the open itself already gives 14 and leaves the object closed. Systems
        // without the device skip this part.
        EXPECT_EQ(OpenWriter(full, "/dev/full", 2), 14);
        EXPECT_EQ(full.Close(), 6);
    }

    // A file-size limit makes the data writes fail like a full disk.
    const std::string path = dir / "limited.dff";
    QDspDffFile f;
    ASSERT_EQ(OpenWriter(f, path, 2, OneComment("never")), 0);
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, write returns an error that the class can report.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    // Only the soft limit is lowered, since a process without privileges can raise it again up to
    // the hard limit. The 150 header bytes fit below 1000, the 2000 data bytes do not.
    limited.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::vector<unsigned char> data = Pattern(2 * 1000);
    testing::internal::CaptureStderr();
    const int first = f.WriteDsd(data.data(), 1000);
    // The failure stays: a single further frame and then Close report 14 as well, so a caller that
    // missed the first code still learns of it.
    const int second = f.WriteDsd(data.data(), 1);
    const int close = f.Close();
    const std::string log = testing::internal::GetCapturedStderr();
    // The limit and the handler apply to the whole process, so both are put back before the
    // results are checked. Until then the codes are only kept in variables.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(first, 14);
    EXPECT_EQ(second, 14);
    EXPECT_EQ(close, 14);
    EXPECT_NE(log.find("[error] Writing DSD data to \"" + path + "\" failed"), std::string::npos) << log;
    // A Close that reported a failure has closed the object all the same, so the next one answers
    // 6.
    EXPECT_EQ(f.Close(), 6);
}

TEST(DffFile, ErrorTexts)
{
    // The texts are compared character by character, spacing included, so a change of wording has
    // to be made here too. Codes outside the known range, negative ones among them, give a text
    // with the number in it.
    EXPECT_EQ(QDspDffFile::GetErrorText(0), "No error.");
    EXPECT_EQ(QDspDffFile::GetErrorText(1), "Can not open file.");
    EXPECT_EQ(QDspDffFile::GetErrorText(10), "Compression type mismatch (DSD indicated but DST ound or vice versa).");
    EXPECT_EQ(QDspDffFile::GetErrorText(12), "Mandatory  chunk missing when opening file for writing.");
    EXPECT_EQ(QDspDffFile::GetErrorText(13), "Reading DST not supported.");
    EXPECT_EQ(QDspDffFile::GetErrorText(99), "Unknown error (99).");
    EXPECT_EQ(QDspDffFile::GetErrorText(-2), "Unknown error (-2).");
    std::vector<std::string> texts;
    // Each code from 0 to 17 needs a text of its own. A new code without one would fall into the
    // unknown branch, and a copied text would be found in the list.
    for (int code = 0; code <= 17; ++code)
    {
        const std::string t = QDspDffFile::GetErrorText(code);
        EXPECT_EQ(t.find("Unknown"), std::string::npos) << code;
        EXPECT_EQ(std::count(texts.begin(), texts.end(), t), 0) << code;
        texts.push_back(t);
    }
}

TEST(DffFile, SeekReportsThePosition)
{
    const TempFolder tmp;
    const std::string path = tmp / "seek.bin";
    WriteAll(path, std::string(100, 'a'));
    QDspPosixFile file;
    ASSERT_EQ(file.OpenRead(path.c_str()), 0);
    // Origins are 0 for the start, 1 for the current position and 2 for the end, and the result is
    // the new absolute position. From the end of 100 bytes, -30 gives 70.
    EXPECT_EQ(QDspSeek64(file, 10, 0), 10u);
    EXPECT_EQ(QDspSeek64(file, 5, 1), 15u);
    EXPECT_EQ(QDspSeek64(file, 5, 7), 20u); // unknown origin: from the current position
    EXPECT_EQ(QDspSeek64(file, -30, 2), 70u);
    // A target before the start fails with UINT64_MAX and leaves the position at 70, as Tell
    // confirms.
    EXPECT_EQ(QDspSeek64(file, -1, 0), UINT64_MAX);
    EXPECT_EQ(file.Tell(), 70u);
}
