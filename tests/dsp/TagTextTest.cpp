// Tag text on its way to targets: UTF-8 where the container needs it, the bytes elsewhere, and
// tags no reader would take back refused.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "PcmTestHelpers.h"
#include "QDspSink.h"
#include "QDspTagText.h"
#include "TempFolder.h"

using namespace pcmtest;

namespace
{
const int kTruncate = 4;

std::string Read(const std::string& path, int type)
{
    // Zeroed because libsndfile expects the format field to be 0 when it opens a file for reading.
    SF_INFO info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return "<unreadable>";
    const char* text = sf_get_string(f, type);
    // Copied before sf_close, since the text belongs to the open handle and the pointer dangles
    // afterwards.
    const std::string out = text ? text : "<none>";
    sf_close(f);
    return out;
}

// Opens a one-channel target, sets the tags, writes a few frames and closes it.
bool WriteTagged(const std::string& path, int format, const std::vector<std::string>& tags, bool& tagged)
{
    // Two results leave here: the return value says whether the steps worked, tagged whether the
    // sink took the tags. If Open fails tagged is not touched, so callers set it first.
    QDspSink sink;
    if (sink.Open({path}, {Format(format, 1)}, kTruncate, 64, 1.0f) != 0)
        return false;
    tagged = sink.SetTags(0, tags);
    if (!tagged)
    {
        // A refusal is an outcome the tests expect, so the target is dropped without audio and the
        // call still returns true.
        sink.Discard();
        return true;
    }
    QDspNChAudioBuffer<double> block;
    if (!block.Resize(1, 64))
        return false;
    for (int t = 0; t < 64; ++t)
        block.Channel(0)[t] = 0.25;
    // Close runs only after a successful Write and its result counts too, so true means the file
    // was finished before a test reads it.
    return sink.Write(block) && sink.Close();
}
} // namespace

TEST(TagText, Utf8IsKeptAndAnythingElseIsLatin1)
{
    const struct
    {
        const char* name;
        std::string in;
        // Narrower than well-formed UTF-8: U+FFFE and U+FFFF count as false although their three
        // bytes are well formed, while control bytes and U+10FFFF count as true.
        bool utf8;
        // Equal to in for the UTF-8 rows. In the others each byte from 0x80 up becomes two: 0xFC
        // gives 0xC0 | 3 = 0xC3, then 0x80 | 0x3C = 0xBC.
        std::string out;
    } cases[] = {
        {"ascii with control bytes", "a\x01\tb\x7f", true, "a\x01\tb\x7f"},
        {"two, three and four bytes", "K\xc3\xbcnstler \xe2\x82\xac \xf0\x9f\x8e\xbb", true,
         "K\xc3\xbcnstler \xe2\x82\xac \xf0\x9f\x8e\xbb"},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", true, "\xf4\x8f\xbf\xbf"},
        {"Latin-1", "K\xfcnstler", false, "K\xc3\xbcnstler"},
        {"Latin-1 at the end", "Caf\xe9", false, "Caf\xc3\xa9"},
        {"truncated sequence", "a\xe2\x82", false, "a\xc3\xa2\xc2\x82"},
        {"overlong slash", "\xc0\xaf", false, "\xc3\x80\xc2\xaf"},
        {"overlong three bytes", "\xe0\x80\xaf", false, "\xc3\xa0\xc2\x80\xc2\xaf"},
        {"surrogate", "\xed\xa0\x80", false, "\xc3\xad\xc2\xa0\xc2\x80"},
        {"U+FFFE", "\xef\xbf\xbe", false, "\xc3\xaf\xc2\xbf\xc2\xbe"},
        {"U+FFFF", "\xef\xbf\xbf", false, "\xc3\xaf\xc2\xbf\xc2\xbf"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false, "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},
        {"five-byte lead", "\xf8\x88\x80\x80\x80", false, "\xc3\xb8\xc2\x88\xc2\x80\xc2\x80\xc2\x80"},
        {"lone continuation", "\x80", false, "\xc2\x80"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QDspTagText::IsUtf8(c.in), c.utf8);
        EXPECT_EQ(QDspTagText::ToUtf8(c.in), c.out);
        // The result has to pass the check itself, so that converting it again changes nothing;
        // encoded twice, C3 BC would grow to C3 83 C2 BC.
        EXPECT_TRUE(QDspTagText::IsUtf8(QDspTagText::ToUtf8(c.in)));
        EXPECT_EQ(QDspTagText::ForFormat(c.in, SF_FORMAT_FLAC | SF_FORMAT_PCM_16), c.out);
        EXPECT_EQ(QDspTagText::ForFormat(c.in, SF_FORMAT_OGG | SF_FORMAT_VORBIS), c.out);
        // WAV and AIFF get the input even where it is not UTF-8: "Caf\xe9" stays four bytes here
        // and is five for FLAC.
        EXPECT_EQ(QDspTagText::ForFormat(c.in, SF_FORMAT_WAV | SF_FORMAT_PCM_16), c.in);
        EXPECT_EQ(QDspTagText::ForFormat(c.in, SF_FORMAT_AIFF | SF_FORMAT_PCM_16), c.in);
    }
}

// Every text that libFLAC would refuse (and libsndfile then free twice) arrives converted, as do
// the other tags beside it; INFO and AIFF text keep the bytes.
TEST(TagText, SinkWritesEveryTextItsContainerTakes)
{
    const std::vector<std::string> refused = {"K\xfcnstler", "\xef\xbf\xbe", "\xed\xa0\x80", "\xc0\xaf", "a\xe2\x82"};
    const struct
    {
        const char* name;
        int format;
        bool utf8;
    } containers[] = {
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true}, {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, true},
        {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, false},  {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, false},
        {"caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, false},
    };
    for (const auto& c : containers)
        for (const std::string& text : refused)
        {
            // PrintToString escapes the raw bytes, which would otherwise garble the trace.
            SCOPED_TRACE(testing::Message() << c.name << " " << testing::PrintToString(text));
            TempFolder dir;
            const std::string path = dir / (std::string("t.") + c.name);
            bool tagged = false;
            // Position 0 reads back as title, 3 as artist and 4 as comment.
            ASSERT_TRUE(WriteTagged(path, c.format, {"Title", "", "", text, "A comment"}, tagged));
            ASSERT_TRUE(tagged);
            const std::string artist = Read(path, SF_STR_ARTIST);
            // Latin1ToUtf8 converts without checking first, so this expectation holds only while
            // no text in refused is valid UTF-8.
            EXPECT_EQ(artist, c.utf8 ? QDspTagText::Latin1ToUtf8(text) : text);
            EXPECT_EQ(Read(path, SF_STR_TITLE), "Title");
            EXPECT_EQ(Read(path, SF_STR_COMMENT), "A comment");
        }
}

// A tag longer than the container's readers take fails the file with a line naming it, before
// libsndfile could write a file that does not open; containers without tags ignore them.
TEST(TagText, TagsTooLongForTheContainerAreRefused)
{
    const struct
    {
        const char* name;
        int format;
        size_t bytes;
        bool tagged;
    } cases[] = {
        {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, QDspTagText::kMaxAiffBytes, true},
        {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, QDspTagText::kMaxAiffBytes + 1, false},
        {"caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 9000, true},
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, QDspTagText::kMaxBytes + 1, false},
        {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, QDspTagText::kMaxBytes + 1, false},
        {"w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, QDspTagText::kMaxBytes + 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.bytes);
        TempFolder dir;
        const std::string path = dir / (std::string("t.") + c.name);
        bool tagged = false;
        // The capture spans opening to closing, so an accepted case also proves that no step
        // printed an error.
        testing::internal::CaptureStderr();
        // Plain ASCII has the same length after conversion, so c.bytes is the tag's size in every
        // container.
        ASSERT_TRUE(WriteTagged(path, c.format, {"Title", "", "", "", std::string(c.bytes, 'x')}, tagged));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(tagged, c.tagged);
        if (c.tagged)
        {
            EXPECT_EQ(err, "");
            EXPECT_NE(Read(path, SF_STR_TITLE), "<unreadable>");
        }
        else
        {
            EXPECT_NE(err.find("The Comment tag (" + std::to_string(c.bytes) + " bytes) is too long for " + path),
                      std::string::npos)
                << err;
        }
    }
}
