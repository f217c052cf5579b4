#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PcmTestHelpers.h"
#include "QDspId3.h"
#include "QDspSink.h"
#include "QDspSource.h"

using namespace pcmtest;

namespace
{
typedef std::vector<unsigned char> Bytes;

Bytes Str(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}
// The left operand is taken by value and extended, so long chains of pieces leave the named
// constants in them unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Le32(uint32_t v)
{
    return {Bytes::value_type(v), Bytes::value_type(v >> 8), Bytes::value_type(v >> 16), Bytes::value_type(v >> 24)};
}
Bytes Be32(uint32_t v)
{
    return {Bytes::value_type(v >> 24), Bytes::value_type(v >> 16), Bytes::value_type(v >> 8), Bytes::value_type(v)};
}
Bytes Le64(uint64_t v)
{
    return Le32(static_cast<uint32_t>(v)) + Le32(static_cast<uint32_t>(v >> 32));
}
uint32_t GetLe32(const Bytes& b, size_t at)
{
    // The top byte is widened before the shift because a promoted int shifted by 24 could reach
    // the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint32_t GetBe32(const Bytes& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// An ID3v2 header of a version, flags and body size, then the body (and footer).
Bytes Id3(int version, int flags, uint32_t body, bool withBody = true)
{
    // The size is stored syncsafe, seven bits to a byte, and leaves out the ten header bytes. A
    // body of 1001 is written as 0, 0, 7, 105, since 7 * 128 + 105 = 1001.
    Bytes h = Str("ID3") + Bytes{Bytes::value_type(version),
                                 0,
                                 Bytes::value_type(flags),
                                 Bytes::value_type((body >> 21) & 0x7F),
                                 Bytes::value_type((body >> 14) & 0x7F),
                                 Bytes::value_type((body >> 7) & 0x7F),
                                 Bytes::value_type(body & 0x7F)};
    // A header without its body lets a test claim a size that the bytes do not back up.
    if (!withBody)
        return h;
    Bytes b(body, 0);
    for (uint32_t i = 0; i < body; ++i)
        b[i] = static_cast<unsigned char>('a' + i % 26);
    h = h + b;
    // A footer follows only in v2.4 with flag 0x10. It repeats the ten header bytes with the mark
    // reversed and is not counted in the size field: a body of 12 gives 10 + 12 + 10 = 32 bytes.
    if (version == 4 && (flags & 0x10))
    {
        Bytes footer = h;
        footer.resize(10);
        footer[0] = '3', footer[1] = 'D', footer[2] = 'I';
        h = h + footer;
    }
    return h;
}

// A chunk with little-endian or big-endian size. A sizeField of zero or more replaces the true
// size; it is 64 bits wide so that 0xFFFFFFFF stays positive and is not taken for the default of
// -1.
Bytes Chunk(const std::string& id, const Bytes& data, bool big = false, int64_t sizeField = -1)
{
    uint32_t size = sizeField < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(sizeField);
    Bytes c = Str(id) + (big ? Be32(size) : Le32(size)) + data;
    // The pad byte follows the real length, not the claimed one, and is left out of the size
    // field: a 35-byte tag takes 8 + 35 + 1 = 44 bytes.
    if (data.size() & 1)
        c.push_back(0);
    return c;
}

// The size field covers the form type and the chunks, which is the file size less 8. It stays
// little-endian for any kind passed in.
Bytes Riff(const Bytes& chunks, const char* kind = "RIFF")
{
    return Str(kind) + Le32(static_cast<uint32_t>(chunks.size() + 4)) + Str("WAVE") + chunks;
}

// The chunks passed in must be built with big set, as the container's own size is big-endian too.
Bytes Aiff(const Bytes& chunks)
{
    return Str("FORM") + Be32(static_cast<uint32_t>(chunks.size() + 4)) + Str("AIFF") + chunks;
}

// An RF64 file whose 32-bit size is a placeholder. The real sizes stand in the ds64 chunk, which
// takes 8 + 28 = 36 bytes right after the 12-byte file header.
Bytes Rf64(const Bytes& afterDs64, uint64_t dataSize)
{
    Bytes ds = Str("ds64") + Le32(28) + Le64(0) + Le64(dataSize) + Le64(0) + Le32(0);
    Bytes file = Str("RF64") + Le32(0xFFFFFFFFu) + Str("WAVE") + ds + afterDs64;
    Bytes riff = Le64(file.size() - 8);
    // The whole length is known only now, so the 64-bit file size is filled in afterwards, at 12 +
    // 8 = 20, where the ds64 body begins.
    std::copy(riff.begin(), riff.end(), file.begin() + 20);
    return file;
}

// A file of a claimed size whose bytes past the prefix read as zeros.
class SparseBytes : public QDspId3::Bytes
{
public:
    // Inside this class plain Bytes names the base class, so the vector type has to be written as
    // ::Bytes.
    SparseBytes(const ::Bytes& prefix, uint64_t size) : m_prefix(prefix), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    bool Read(uint64_t offset, void* out, size_t n) const override
    {
        // Comparing n with what is left avoids a sum of offset and n that could wrap; the first
        // test keeps the subtraction from going below zero.
        if (offset > m_size || n > m_size - offset)
            return false;
        unsigned char* p = static_cast<unsigned char*>(out);
        for (size_t i = 0; i < n; ++i)
            p[i] = offset + i < m_prefix.size() ? m_prefix[offset + i] : 0;
        return true;
    }

private:
    ::Bytes m_prefix;
    uint64_t m_size;
};
} // namespace

TEST(Id3Find, WhereTheTagIs)
{
    const Bytes fmt = Chunk("fmt ", Bytes(16, 1));
    const Bytes tag = Id3(3, 0, 25); // odd: 35 bytes
    // Offsets point at the tag itself, past its chunk header. After odd data that is 12 for the
    // file header, 24 for fmt, 8 + 3 + 1 for data and 8 more, 56 in all, while the size stays 35
    // without the pad byte. The tag chunk that claims 37 bytes is one too long, as 35 and a pad
    // byte are there.
    struct
    {
        const char* what;
        Bytes file;
        bool found;
        uint64_t offset;
        uint32_t size;
    } table[] = {
        {"leading v2.3", Id3(3, 0, 20) + Str("fLaC...."), true, 0, 30},
        {"leading v2.4, footer", Id3(4, 0x10, 12) + Str("x"), true, 0, 32},
        {"leading v2.4, no footer", Id3(4, 0, 12), true, 0, 22},
        {"footer flag of v2.3 means nothing", Id3(3, 0x10, 12), true, 0, 22},
        {"leading v2.2", Id3(2, 0, 5), true, 0, 15},
        {"version 5", Id3(5, 0, 12), false, 0, 0},
        {"size byte not syncsafe", Str("ID3") + Bytes{3, 0, 0, 0, 0, 0x80, 0x10} + Bytes(200, 0), false, 0, 0},
        {"leading tag past the end", Id3(3, 0, 100, false) + Bytes(50, 0), false, 0, 0},
        {"RIFF id3 after odd data", Riff(fmt + Chunk("data", Bytes(3, 7)) + Chunk("id3 ", tag)), true, 12 + 24 + 12 + 8,
         35},
        {"RIFF ID3", Riff(fmt + Chunk("ID3 ", tag)), true, 12 + 24 + 8, 35},
        {"WAVEX-style chunks before it",
         Riff(Chunk("fmt ", Bytes(40, 2)) + Chunk("fact", Bytes(4, 0)) + Chunk("id3 ", tag)), true, 12 + 48 + 12 + 8,
         35},
        {"RIFF without tag", Riff(fmt + Chunk("data", Bytes(8, 0))), false, 0, 0},
        {"chunk before it runs past the end", Riff(fmt + Chunk("data", Bytes(8, 0), false, 5000) + Chunk("id3 ", tag)),
         false, 0, 0},
        {"tag chunk runs past the end", Riff(fmt + Chunk("id3 ", tag, false, 37)), false, 0, 0},
        {"empty tag chunk", Riff(fmt + Chunk("id3 ", Bytes())), false, 0, 0},
        {"RIFX not walked", Riff(fmt + Chunk("id3 ", tag), "RIFX"), false, 0, 0},
        {"AIFF ID3",
         Aiff(Chunk("COMM", Bytes(18, 0), true) + Chunk("SSND", Bytes(9, 0), true) + Chunk("ID3 ", tag, true)), true,
         12 + 26 + 18 + 8, 35},
        {"AIFF id3 is not an AIFF tag chunk", Aiff(Chunk("COMM", Bytes(18, 0), true) + Chunk("id3 ", tag, true)), false,
         0, 0},
        {"RF64 data of size -1", Rf64(fmt + Chunk("data", Bytes(6, 0), false, 0xFFFFFFFFu) + Chunk("id3 ", tag), 6),
         true, 12 + 36 + 24 + 14 + 8, 35},
        {"RF64 data size from ds64 past the end",
         Rf64(fmt + Chunk("data", Bytes(6, 0), false, 0xFFFFFFFFu) + Chunk("id3 ", tag), 1ull << 40), false, 0, 0},
        {"RF64 other chunk of size -1", Rf64(Chunk("LIST", Bytes(4, 0), false, 0xFFFFFFFFu) + Chunk("id3 ", tag), 0),
         false, 0, 0},
        {"RF64 without ds64", Str("RF64") + Le32(0xFFFFFFFFu) + Str("WAVE") + fmt + Chunk("id3 ", tag), false, 0, 0},
        {"nothing", Bytes(), false, 0, 0},
        {"short", Str("RIFF"), false, 0, 0},
    };
    for (auto& e : table)
    {
        QDspId3::MemoryBytes bytes(e.file.data(), e.file.size());
        // Starting values that no row expects show up if Find reports a tag without setting its
        // outputs.
        uint64_t offset = 99;
        uint32_t size = 99;
        ASSERT_EQ(QDspId3::Find(bytes, offset, size), e.found) << e.what;
        if (!e.found)
            continue;
        EXPECT_EQ(offset, e.offset) << e.what;
        EXPECT_EQ(size, e.size) << e.what;
        // Rows with a tag inside a container all use the same tag, so its bytes can be compared;
        // leading tags at offset 0 differ from row to row.
        if (e.offset > 0)
        {
            EXPECT_EQ(
                Bytes(e.file.begin() + static_cast<long>(offset), e.file.begin() + static_cast<long>(offset + size)),
                tag)
                << e.what;
        }
    }
}

// The claimed file size of 300 MiB leaves room for every tag here, so a leading tag of 40 MiB is
// refused for its own size and not for running past the end.
TEST(Id3Find, SizeCap)
{
    uint64_t offset;
    uint32_t size;
    SparseBytes small(Id3(4, 0, 1u << 20, false), 300u << 20);
    EXPECT_TRUE(QDspId3::Find(small, offset, size));
    EXPECT_EQ(size, (1u << 20) + 10);
    SparseBytes large(Id3(4, 0, 40u << 20, false), 300u << 20);
    EXPECT_FALSE(QDspId3::Find(large, offset, size));
    Bytes riff = Riff(Chunk("fmt ", Bytes(16, 0)) + Str("id3 ") + Le32(40u << 20));
    SparseBytes chunk(riff, 300u << 20);
    EXPECT_FALSE(QDspId3::Find(chunk, offset, size));
}

// The seeds of the fuzz target are well-formed files that each carry a tag.
TEST(Id3Find, FuzzCorpusSeeds)
{
    const std::filesystem::path corpus = std::filesystem::path(KORVANE_TEST_SOURCE_DIR) / "fuzz/corpus/Id3Find";
    ASSERT_TRUE(std::filesystem::is_directory(corpus));
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
    {
        Bytes file = FileBytes(entry.path().string());
        QDspId3::MemoryBytes bytes(file.data(), file.size());
        uint64_t offset;
        uint32_t size;
        // Stops at a failure because offset and size have no starting values and are used right
        // below.
        ASSERT_TRUE(QDspId3::Find(bytes, offset, size)) << entry.path();
        EXPECT_LE(offset + size, file.size());
        EXPECT_EQ(std::memcmp(&file[offset], "ID3", 3), 0) << entry.path();
        ++seeds;
    }
    // Without a minimum count, an empty folder would pass with nothing checked.
    EXPECT_GE(seeds, 5);
}

// Through sink and source for every container that carries a tag: the tag arrives
// byte for byte, the audio stays exactly as written and the container sizes add up.
TEST(Id3Transfer, RoundTripPerCarrier)
{
    struct
    {
        int major;
        bool rf64;
        bool aiff;
    } table[] = {
        {SF_FORMAT_WAV, false, false},
        {SF_FORMAT_WAVEX, false, false},
        {SF_FORMAT_RF64, true, false},
        {SF_FORMAT_AIFF, false, true},
    };
    // With its header the tag has 1011 bytes. The audio has 900 bytes for 300 frames and 903 for
    // 301, so the tag is tested behind data with and without a pad byte.
    const Bytes tag = Id3(3, 0, 1001); // odd size: padded
    for (auto& e : table)
        for (int frames : {300, 301}) // 24-bit mono: an odd data chunk for 301
        {
            SCOPED_TRACE(testing::Message() << std::hex << e.major << std::dec << " frames " << frames);
            TempFolder dir;
            const std::string first = dir / "first.out", second = dir / "second.out";
            // Whole multiples of 2^-23 from -500 to 499 fit 24-bit samples exactly, which is why
            // the samples read back can be compared for equality.
            auto value = [](long t) { return static_cast<double>((t * 37) % 1000 - 500) / 8388608.0; };
            {
                QDspSink sink;
                ASSERT_EQ(sink.Open({first}, {Format(e.major | SF_FORMAT_PCM_24, 1)}, 4, frames, 1.0f), 0);
                // One output is open, so index 1 is refused, and so is an empty tag. Neither
                // refusal keeps the valid call below from working.
                EXPECT_FALSE(sink.SetId3Tag(1, tag.data(), static_cast<int>(tag.size())));
                EXPECT_FALSE(sink.SetId3Tag(0, tag.data(), 0));
                ASSERT_TRUE(sink.SetId3Tag(0, tag.data(), static_cast<int>(tag.size())));
                QDspNChAudioBuffer<double> block;
                ASSERT_TRUE(block.Resize(1, static_cast<uint64_t>(frames)));
                for (int t = 0; t < frames; ++t)
                    block.Channel(0)[t] = value(t);
                ASSERT_TRUE(sink.Write(block));
                ASSERT_TRUE(sink.Close());
            }
            Bytes file = FileBytes(first);
            // Both the audio and the tag chunk must be padded for the length to come out even.
            ASSERT_EQ(file.size() % 2, 0u);
            // The container size has to include the tag added to it. AIFF keeps it big-endian at
            // 4, RF64 as 64 bits in ds64 at 20, and the WAV kinds little-endian at 4.
            if (e.aiff)
                EXPECT_EQ(GetBe32(file, 4), file.size() - 8);
            else if (e.rf64)
                EXPECT_EQ(GetLe32(file, 20) | static_cast<uint64_t>(GetLe32(file, 24)) << 32, file.size() - 8);
            else
                EXPECT_EQ(GetLe32(file, 4), file.size() - 8);

            // Carried on from the finished file to a second one.
            QDspSource source;
            ASSERT_EQ(source.Open({first}, Identity(1), 512), 0);
            ASSERT_EQ(source.GetTotalFrames(), static_cast<uint64_t>(frames));
            ASSERT_TRUE(source.ReadBlock());
            for (int t = 0; t < frames; ++t)
                ASSERT_EQ(source.GetBlock().Channel(0)[t], value(t)) << t;
            const int size = source.GetId3TagSize(0);
            ASSERT_EQ(size, static_cast<int>(tag.size()));
            Bytes read(static_cast<size_t>(size), 0);
            // A buffer one byte too small is refused; the caller asks for the size first and
            // passes at least that much.
            EXPECT_FALSE(source.GetId3Tag(0, read.data(), size - 1));
            ASSERT_TRUE(source.GetId3Tag(0, read.data(), size));
            EXPECT_EQ(read, tag);
            {
                QDspSink sink;
                // Only the tag is carried over: the second file has its own 16-bit format and a
                // block of 64 frames.
                ASSERT_EQ(sink.Open({second}, {Format(e.major | SF_FORMAT_PCM_16, 1)}, 0, 64, 1.0f), 0);
                ASSERT_TRUE(sink.SetId3Tag(0, read.data(), size));
                QDspNChAudioBuffer<double> block;
                ASSERT_TRUE(block.Resize(1, 64));
                ASSERT_TRUE(sink.Write(block));
                ASSERT_TRUE(sink.Close());
            }
            std::vector<unsigned char> again;
            ASSERT_TRUE(QDspId3::ReadFromFile(second, again));
            EXPECT_EQ(again, tag);
            // The tag behind the audio must not be counted as frames.
            EXPECT_EQ(ReadFile(second).info.frames, 64);
        }
}

// A FLAC input with a leading ID3v2 tag (libsndfile skips it when reading the audio).
TEST(Id3Transfer, LeadingTagOfAnInput)
{
    TempFolder dir;
    const std::string plain = dir / "plain.flac", tagged = dir / "tagged.flac";
    // Steps of 1/2048 are whole 16-bit sample values.
    std::vector<double> s(1000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<double>(i) / 2048.0;
    ASSERT_TRUE(WritePcmFile(plain, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, s));
    const Bytes tag = Id3(3, 0, 310); // libsndfile does not skip a v2.4 footer
    // The tag goes in front of the untouched FLAC bytes, with 10 + 310 = 320 bytes in all.
    PutFileBytes(tagged, tag + FileBytes(plain));
    QDspSource source;
    ASSERT_EQ(source.Open({tagged}, Identity(1), 1000), 0);
    EXPECT_EQ(source.GetTotalFrames(), 1000u);
    ASSERT_EQ(source.GetId3TagSize(0), 320);
    Bytes read(320, 0);
    ASSERT_TRUE(source.GetId3Tag(0, read.data(), 320));
    EXPECT_EQ(read, tag);
    // Indexes outside the single input report size 0 and no tag, the same answer as an input
    // without one gets below.
    EXPECT_EQ(source.GetId3TagSize(1), 0);
    EXPECT_EQ(source.GetId3TagSize(-1), 0);
    EXPECT_FALSE(source.GetId3Tag(1, read.data(), 320));

    QDspSource none;
    ASSERT_EQ(none.Open({plain}, Identity(1), 1000), 0);
    EXPECT_EQ(none.GetId3TagSize(0), 0);
    EXPECT_FALSE(none.GetId3Tag(0, read.data(), 320));
}

// A refused tag must leave the sink usable, so Close still has to succeed. The last format is a
// big-endian WAV, though little-endian WAV does carry tags.
TEST(Id3Transfer, OtherContainersCannotCarryIt)
{
    const int formats[] = {
        SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
        SF_FORMAT_CAF | SF_FORMAT_PCM_16,
        SF_FORMAT_W64 | SF_FORMAT_PCM_16,
        SF_FORMAT_AU | SF_FORMAT_PCM_16,
        SF_FORMAT_RAW | SF_FORMAT_PCM_16,
        SF_FORMAT_OGG | SF_FORMAT_VORBIS,
        SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG,
    };
    const Bytes tag = Id3(3, 0, 10);
    for (int format : formats)
    {
        TempFolder dir;
        QDspSink sink;
        ASSERT_EQ(sink.Open({dir / "x.out"}, {Format(format, 1)}, 0, 64, 1.0f), 0) << std::hex << format;
        // Captures just the output of the refused call, which has to name the reason.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(sink.SetId3Tag(0, tag.data(), static_cast<int>(tag.size()))) << std::hex << format;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot carry an ID3 tag"), std::string::npos);
        EXPECT_TRUE(sink.Close());
    }
}

// Attaching never touches a file whose container does not end where the file ends.
TEST(Id3Transfer, AttachLeavesForeignFilesAlone)
{
    TempFolder dir;
    const Bytes tag = Id3(3, 0, 10);
    const Bytes fmt = Chunk("fmt ", Bytes(16, 1));
    Bytes wrongSize = Riff(fmt + Chunk("data", Bytes(8, 0)));
    // The true size field is 4 + 24 + 16 = 44; 16 makes the container end before the file does.
    // The second file below has six stray bytes after its container, the third is no chunk
    // container and the last is empty.
    wrongSize[4] = 0x10;
    const Bytes files[] = {wrongSize, Riff(fmt) + Bytes(6, 0), Str("fLaC") + Bytes(100, 0), Bytes()};
    for (const Bytes& f : files)
    {
        const std::string path = dir / "foreign";
        PutFileBytes(path, f);
        std::string why;
        EXPECT_FALSE(QDspId3::AttachToFile(path, tag.data(), static_cast<uint32_t>(tag.size()), why));
        EXPECT_FALSE(why.empty());
        // A refusal must leave the file as it was, byte for byte.
        EXPECT_EQ(FileBytes(path), f);
    }
    std::string why;
    EXPECT_FALSE(QDspId3::AttachToFile(dir / "missing", tag.data(), static_cast<uint32_t>(tag.size()), why));
    const std::string ok = dir / "ok.wav";
    PutFileBytes(ok, Riff(fmt + Chunk("data", Bytes(3, 0)))); // odd data without its pad byte
    // Dropping the pad byte leaves 47 bytes while the size field still describes 48. This mismatch
    // is accepted, unlike those above.
    Bytes before = FileBytes(ok);
    before.pop_back();
    PutFileBytes(ok, before);
    ASSERT_TRUE(QDspId3::AttachToFile(ok, tag.data(), static_cast<uint32_t>(tag.size()), why)) << why;
    Bytes after = FileBytes(ok);
    EXPECT_EQ(GetLe32(after, 4), after.size() - 8);
    QDspId3::MemoryBytes bytes(after.data(), after.size());
    uint64_t offset;
    uint32_t size;
    ASSERT_TRUE(QDspId3::Find(bytes, offset, size));
    // Attaching first supplies the missing pad byte and then writes the chunk header, so the tag
    // starts at 47 + 1 + 8 = 56.
    EXPECT_EQ(offset, before.size() + 1 + 8);
    EXPECT_EQ(size, tag.size());
}
