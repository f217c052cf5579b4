/*
 * Builds DSDIFF files byte by byte with one fault in each and checks how QDspDffFile::OpenRead
 * answers. One table pairs each fault with a result code, a log text and a frame count; a second
 * test covers comments placed ahead of the sound data. The offsets in the expected warnings follow
 * from the helper chunks: PROP at 32, FS at 48, CHNL at 64, CMPR at 86 and, without a start time,
 * the next chunk at 118. Each file goes to disk first, since the class opens paths.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "../fuzz/DsdiffFuzzInput.h"
#include "DffTestSupport.h"
#include "QDspDffFile.h"

using namespace dfftest;

// Each damaged file ends with its code and a warning that names the damage, or
// is refused with an error that names the file and the disagreement; the shared
// fuzz body then reads it to the end. Sizes far beyond the file would show here
// as huge allocations or endless loops. No byte from a file reaches the log or
// the dump unescaped.
TEST(DffMalformed, EveryDamageEndsWithItsCodeOrWarning)
{
    // 8 bytes, which are 4 stereo frames. This is the frame count for the rows that still open,
    // and with its 12-byte header the chunk ends at 138, where trailing chunks begin.
    const std::string d = "DSDdata!";
    const std::string chnl = Chnl({"SLFT", "SRGT"});
    // The fixed start of a comment: year, then month, day, hour and minute as one byte each, type
    // and reference. The text length comes next and is left to each row, which can then claim any
    // length it likes.
    const std::string head = Be(2024, 2) + std::string(4, '\1') + Be(0, 2) + Be(0, 2);
    const std::string mono = Chnl({"C   "});
    // The results fall into three groups. 0 means that the fault is only logged and the sound
    // stays readable, as with unknown chunks or broken comments. 11 means that the structure can't
    // be parsed. 17 means that the file parses but contradicts itself, for example in its channel
    // count or sound data size. Rows with 17 need a warning, because it is appended to the
    // expected text; elsewhere nullptr leaves the log unchecked. For the channel rows, count 1
    // uses 2 + 4 of 10 bytes and leaves 4, while count 2 uses 10 of 12 and leaves 2.
    struct Case
    {
        const char* what;
        std::string bytes;
        int result;
        const char* warning; // or, for result 17, the reason after the file's name
        uint64_t frames;
    } table[] = {
        {"empty file", "", 11, nullptr, 0},
        {"short root header", "FRM8\0\0", 11, nullptr, 0},
        {"other form type", Chunk("FRM8", "AIFF" + Fver()), 11, nullptr, 0},
        {"stray bytes after the form", StereoFile(d) + "DSD\0\0", 0, "Incomplete chunk header at offset 138 ignored.",
         4},
        {"form size ignored", SizedChunk("FRM8", "DSD " + Fver() + StereoProp() + Chunk("DSD ", d), 4), 0, nullptr, 4},
        {"empty sound data", StereoFile(""), 0, nullptr, 0},
        {"odd mono sound data", Form(Fver() + Prop(Fs() + mono + Cmpr()) + Chunk("DSD ", "12345")), 0, nullptr, 5},
        {"empty sound data before comments", StereoFile("", Chunk("COMT", Be(0, 2))), 0, nullptr, 0},
        {"sound data no whole stereo frames", StereoFile("12345"), 17,
         "its DSD chunk of 5 bytes is no whole number of 2-channel frames.", 0},
        {"sound data far beyond the file", Form(Fver() + StereoProp() + SizedChunk("DSD ", d, UINT64_MAX)), 17,
         "its DSD chunk claims 18446744073709551615 bytes, but only 8 follow in the file.", 0},
        {"sound data one frame beyond the file", Form(Fver() + StereoProp() + SizedChunk("DSD ", d, 10)), 17,
         "its DSD chunk claims 10 bytes, but only 8 follow in the file.", 0},
        {"empty sound data chunk before the data",
         Form(Fver() + StereoProp() + SizedChunk("DSD ", std::string(64, '\xaa'), 0)), 17,
         "its DSD chunk is empty, but 64 bytes follow it that are no chunk.", 0},
        {"empty sound data chunk before data that look like text",
         Form(Fver() + StereoProp() + SizedChunk("DSD ", std::string(64, 'i'), 0)), 17,
         "its DSD chunk is empty, but 64 bytes follow it that are no chunk.", 0},
        {"empty sound data chunk before a few bytes", Form(Fver() + StereoProp() + SizedChunk("DSD ", "ab", 0)), 17,
         "its DSD chunk is empty, but 2 bytes follow it that are no chunk.", 0},
        {"one channel counted, two listed",
         Form(Fver() + Prop(Fs() + Chunk("CHNL", Be(1, 2) + "SLFTSRGT") + Cmpr()) + Chunk("DSD ", d)), 17,
         "the channel count 1 of its CHNL chunk leaves 4 bytes of it unused.", 0},
        {"two channels counted, part of a third listed",
         Form(Fver() + Prop(Fs() + Chunk("CHNL", Be(2, 2) + "SLFTSRGTC ") + Cmpr()) + Chunk("DSD ", d)), 17,
         "the channel count 2 of its CHNL chunk leaves 2 bytes of it unused.", 0},
        {"two channel chunks", Form(Fver() + Prop(Fs() + mono + chnl + Cmpr()) + Chunk("DSD ", d)), 17,
         "it holds more than one CHNL chunk.", 0},
        {"two sound data chunks", StereoFile(d, Chunk("DSD ", d + d)), 17, "it holds more than one DSD chunk.", 0},
        {"control bytes in a chunk ID",
         StereoFile(d, Chunk("\x07"
                             "AB\x1b",
                             "xy")),
         0, "Unknown chunk (\\x07AB\\x1b).", 4},
        {"control byte in a channel ID",
         Form(Fver() +
              Prop(Fs() +
                   Chnl({"S\x07"
                         "FT",
                         "SR\xc3T"}) +
                   Cmpr()) +
              Chunk("DSD ", d)),
         0, "Channel ID (S\\x07FT) of", 4},
        {"version too small", Form(Chunk("FVER", "ab") + StereoProp() + Chunk("DSD ", d)), 11,
         "Chunk (FVER) at offset 16 is damaged (3).", 0},
        {"empty property chunk", Form(Fver() + Chunk("PROP", "") + Chunk("DSD ", d)), 11,
         "Chunk (PROP) at offset 32 is damaged (3).", 0},
        {"other property type", Form(Fver() + Chunk("PROP", "XYZ " + Fs() + chnl + Cmpr()) + Chunk("DSD ", d)), 11,
         "Chunk (PROP) at offset 32 is damaged (6).", 0},
        {"property child beyond its parent",
         Form(Fver() + Prop(Fs() + SizedChunk("CHNL", Be(2, 2) + "SLFTSRGT", 100) + Cmpr()) + Chunk("DSD ", d)), 11,
         "Chunk (CHNL) at offset 64 reaches beyond its container.", 0},
        {"channel count beyond its chunk",
         Form(Fver() + Prop(Fs() + Chunk("CHNL", Be(0xFFFF, 2) + "SLFTSRGT") + Cmpr()) + Chunk("DSD ", d)), 11,
         "Chunk (CHNL) at offset 64 is damaged (3).", 0},
        {"compression name beyond its chunk",
         Form(Fver() +
              Prop(Fs() + chnl +
                   Chunk("CMPR", "DSD \xff"
                                 "abc")) +
              Chunk("DSD ", d)),
         11, "Chunk (CMPR) at offset 86 is damaged (3).", 0},
        {"sample rate too small", Form(Fver() + Prop(Chunk("FS  ", "ab") + chnl + Cmpr()) + Chunk("DSD ", d)), 11,
         "Chunk (FS  ) at offset 48 is damaged (3).", 0},
        {"start time too small", Form(Fver() + Prop(Fs() + chnl + Cmpr() + Chunk("ABSS", "1234")) + Chunk("DSD ", d)),
         11, "Chunk (ABSS) at offset 118 is damaged (3).", 0},
        {"start time out of range", Form(Fver() + Prop(Fs() + chnl + Cmpr() + Abss(30, 0, 0, 0)) + Chunk("DSD ", d)), 0,
         "Hours in ABSS out of range.", 4},
        {"loudspeaker chunk", Form(Fver() + Prop(Fs() + chnl + Cmpr() + Chunk("LSCO", Be(0, 2))) + Chunk("DSD ", d)), 0,
         "LSCO chunk not supported.", 4},
        {"unknown property", Form(Fver() + Prop(Fs() + chnl + Cmpr() + Chunk("ABCD", "x")) + Chunk("DSD ", d)), 0,
         "Unknown chunk (ABCD).", 4},
        {"comment text beyond its chunk", StereoFile(d, Chunk("COMT", Be(1, 2) + head + Be(0xFFFFFFFFu, 4) + "abc")), 0,
         "Chunk (COMT) at offset 138 is damaged and skipped.", 4},
        {"comment count beyond its chunk", StereoFile(d, Chunk("COMT", Be(0xFFFF, 2) + head + Be(1, 4) + "a")), 0,
         "Chunk (COMT) at offset 138 is damaged and skipped.", 4},
        {"comments beyond the file", StereoFile(d, SizedChunk("COMT", Be(0, 2), 1ull << 40)), 0,
         "Chunk (COMT) at offset 138 reaches beyond its container.", 4},
        {"endless unknown chunk before the data",
         Form(Fver() + StereoProp() + SizedChunk("XYZW", "", UINT64_MAX) + Chunk("DSD ", d)), 7,
         "Unknown chunk (XYZW).", 0},
        {"zero bytes as ID", StereoFile(d, Chunk(std::string(4, '\0'), "abcd")), 0,
         "Unknown chunk (\\x00\\x00\\x00\\x00).", 4},
        {"edited master info", Form(Fver() + StereoProp() + Chunk("DIIN", Chunk("EMID", "abcd")) + Chunk("DSD ", d)), 0,
         "DIIN chunk not supported.", 4},
        {"DST index", StereoFile(d, Chunk("DSTI", "12345678")), 0, "DSTI chunk not supported.", 4},
    };
    // The size in a chunk header is given apart from its content by SizedChunk, which is how a row
    // claims more or less than it holds. Where a string literal is split after an escape such as
    // \x07, the next letter is a hex digit that would otherwise become part of it.
    for (const Case& c : table)
    {
        const TempFolder tmp;
        const std::string path = tmp / "bad.dff";
        WriteAll(path, c.bytes);
        QDspDffFile f;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The result is kept and both captures are ended before the first check, so that the
        // messages of a failed check are not swallowed and can quote the log.
        const int result = f.OpenRead(path.c_str());
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.result) << c.what << "\n" << log << errors;
        if (c.result == 17)
        {
            // A refusal names the path as well as the reason, so the whole line is put together
            // here. Other warnings are searched for without the path, because they name the chunk
            // instead.
            EXPECT_NE(log.find("[warning] DSDIFF file \"" + path + "\" refused: " + c.warning), std::string::npos)
                << c.what << "\n"
                << log;
        }
        else if (c.warning)
        {
            EXPECT_NE(log.find(std::string("[warning] ") + c.warning), std::string::npos) << c.what << "\n" << log;
        }
        // A refused file must report 0 frames even if its sound data chunk was already seen, so a
        // caller that ignores the code has nothing to read.
        EXPECT_EQ(f.GetByteFrameCount(), c.frames) << c.what;
        std::ostringstream dump;
        f.Dump(dump);
        // Checked for every row, but it matters for the one with a DIIN chunk: the chunk is named
        // in the log as not supported and must not turn up in the tree.
        EXPECT_EQ(dump.str().find("DIIN"), std::string::npos) << c.what;
        for (const std::string& text : {log, errors, dump.str()})
            for (unsigned char b : text)
                EXPECT_TRUE((b >= 0x20 && b < 0x7F) || b == '\n') << c.what << ": byte " << int(b) << " in\n" << text;
        // The result is not checked, because it is 6 for the rows whose open failed.
        f.Close();

        testing::internal::CaptureStdout();
        // The same bytes from memory. The fuzz body has to return 0 for refused files as well as
        // for readable ones.
        EXPECT_EQ(korvane_fuzz::FuzzDsdiffBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), 0)
            << c.what;
        testing::internal::GetCapturedStdout();
    }
}

// Comments before the sound data, as other programs place them: in the padded
// layout, in the unpadded one, and in neither, which costs the comments alone.
TEST(DffMalformed, CommentsBeforeTheSoundData)
{
    // Builds one comment: 14 bytes of fixed fields and the text, with a zero byte after an odd
    // text only if pad is set. "Odd" thus takes 18 bytes padded and 17 unpadded.
    auto comment = [](const std::string& text, bool pad)
    {
        std::string s =
            Be(2025, 2) + Be(6, 1) + Be(30, 1) + Be(12, 1) + Be(5, 1) + Be(0, 2) + Be(0, 2) + Be(text.size(), 4) + text;
        if (pad && (text.size() & 1))
            s.push_back('\0');
        return s;
    };
    // Odd, even and odd lengths. The odd first text is what tells the layouts apart: reading with
    // the wrong one puts the second comment one byte off.
    const std::vector<std::string> texts = {"Odd", "Second comment", "Third"};
    // Both bodies start with the count of 3. They come to 68 bytes padded and 66 unpadded, the
    // difference being one pad byte for each of the two odd texts.
    std::string padded = Be(3, 2), unpadded = Be(3, 2);
    for (const std::string& t : texts)
    {
        padded += comment(t, true);
        unpadded += comment(t, false);
    }
    const std::string d = "DSDdata!";
    // In the last row the count still says 3 but only two comments follow, so neither way of
    // reading fits. The expected list is empty: the comments are dropped as a whole, not kept up
    // to the fault.
    struct Case
    {
        const char* what;
        std::string comt;
        std::vector<std::string> texts;
        const char* warning;
    } table[] = {
        {"padded", padded, texts, nullptr},
        {"unpadded", unpadded, texts, nullptr},
        {"neither",
         Be(3, 2) + comment("Odd", true) + comment("Second comment", false),
         {},
         "[warning] Chunk (COMT) at offset 118 is damaged and skipped."},
    };
    for (const Case& c : table)
    {
        SCOPED_TRACE(c.what);
        const TempFolder tmp;
        const std::string path = tmp / "comments.dff";
        // The COMT chunk stands between PROP and the sound data, so it starts at 118, and the
        // reader has to find the DSD chunk behind it whatever it makes of the content.
        WriteAll(path, Form(Fver() + StereoProp() + Chunk("COMT", c.comt) + Chunk("DSD ", d)));
        QDspDffFile f;
        testing::internal::CaptureStdout();
        const int result = f.OpenRead(path.c_str());
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_EQ(result, 0) << log;
        EXPECT_EQ(f.GetByteFrameCount(), 4u);
        std::vector<std::string> read;
        // GetComments returns nullptr when no comments were kept, which here leaves the list empty
        // as the last row expects.
        if (const std::vector<QDspComment>* comments = f.GetComments())
            for (const QDspComment& m : *comments)
                read.push_back(m.GetText());
        EXPECT_EQ(read, c.texts);
        if (!c.texts.empty())
        {
            // The fields of the last comment show that the reader was still in step after the two
            // before it. One byte off, the year and the day would come out wrong even if some text
            // was found.
            const QDspComment& last = f.GetComments()->back();
            EXPECT_EQ(last.GetYear(), 2025);
            EXPECT_EQ(last.GetDay(), 30);
            EXPECT_EQ(last.GetMinutes(), 5);
        }
        // Rows without an expected warning must log none at all. Trying one layout and then the
        // other is therefore not allowed to leave a trace for a file that can be read.
        if (c.warning)
            EXPECT_NE(log.find(c.warning), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("warning"), std::string::npos) << log;
        // The first frame has to be the first two bytes of the sound data, which proves that
        // reading the comments left the file position where ReadDsd needs it.
        unsigned char frame[2] = {0, 0};
        EXPECT_EQ(f.ReadDsd(frame, 1), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(frame), 2), "DS");
        f.Close();
    }
}
