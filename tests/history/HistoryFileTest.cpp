/*
 * Checks the history file format byte by byte and the store that saves and loads it. One side
 * saves a store filled by AppendRamp and reads the raw words back. The other builds files in
 * memory with File, spoils them where a case needs it, writes them to a temporary folder and loads
 * them. A refused load must leave the store's points and history id as they were, while a good one
 * replaces both. The failure codes of a save are checked as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "HistoryTestSupport.h"
#include "SrcModHistoryFile.h"
#include "SrcModHistoryStore.h"

using namespace histtest;

namespace
{
// Reads a little-endian word whatever the host's byte order. The top byte is cast before its shift
// because a promoted int would overflow for values from 0x80 up. There is no bounds check, so
// offset + 4 must not pass the end of the vector.
uint32_t Word(const std::vector<uint8_t>& b, size_t offset)
{
    return b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 | static_cast<uint32_t>(b[offset + 3]) << 24;
}

// A valid file of 2 channels: header words as given, then records of the ramp.
std::vector<uint8_t> File(int32_t channels, int32_t capacity, int32_t growth, int32_t count, size_t recordsHeld,
                          int32_t view = 0)
{
    // The count in the header and recordsHeld are separate, so a header can promise more records
    // than follow. Record r has input level -1 - r, modulation level -r / 2 and r resets; File(2,
    // 160, 80, 100, 100) gives 44 + 100 * 12 = 1244 bytes.
    std::vector<uint8_t> b;
    const uint32_t words[11] = {0xAAAAAAAAu,
                                static_cast<uint32_t>(channels),
                                2822400,
                                65536,
                                static_cast<uint32_t>(capacity),
                                static_cast<uint32_t>(growth),
                                static_cast<uint32_t>(count),
                                static_cast<uint32_t>(view),
                                100,
                                100,
                                0};
    for (int i = 0; i < 11; ++i)
        PutWord(b, 4 * i, words[i]);
    for (size_t r = 0; r < recordsHeld; ++r)
    {
        float in = -1.0f - r, mod = -0.5f * r;
        // memcpy takes the float's bit pattern; a cast to uint32_t would convert the number
        // instead.
        uint32_t bits;
        std::memcpy(&bits, &in, 4);
        PutWord(b, 44 + 12 * r, bits);
        std::memcpy(&bits, &mod, 4);
        PutWord(b, 48 + 12 * r, bits);
        PutWord(b, 52 + 12 * r, static_cast<uint32_t>(r));
    }
    return b;
}
} // namespace

TEST(HistoryFile, SavesTheHeaderAndTheFilledRecords)
{
    TempDir dir;
    SrcModHistoryStore store(1280);
    store.Init(2, 65536, 5644800);
    AppendRamp(store, 2, 3);
    {
        SrcModHistoryStore::Locked locked(store);
        locked.SetViewPosition(4);
        locked.SetLevelZoom(150);
        locked.SetTimeZoom(25);
    }
    ASSERT_EQ(store.Save((dir / "a.mlh").c_str()), SrcModHistoryFile::OK);
    const std::vector<uint8_t> b = ReadBytes(dir / "a.mlh");
    ASSERT_EQ(b.size(), 116u); // 44 + 6 records of 12
    // The capacity and the growth step are 40 * 2 channels * 1280 pixels = 102400. The level zoom
    // stands before the time zoom, and their different values, 150 and 25, would show a swap.
    const uint32_t expected[11] = {0xAAAAAAAAu, 2, 5644800, 65536, 102400, 102400, 6, 4, 150, 25, 0};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(Word(b, 4 * i), expected[i]) << "word " << i;
    // Record 3: point 1 of channel 1, little-endian floats.
    float in, mod;
    // Records are interleaved by channel: point 1 * 2 channels + channel 1 = record 3, which
    // begins 3 * 12 = 36 bytes after the header.
    const uint32_t inBits = Word(b, 44 + 36), modBits = Word(b, 48 + 36);
    std::memcpy(&in, &inBits, 4);
    std::memcpy(&mod, &modBits, 4);
    EXPECT_EQ(in, -1.1f);
    EXPECT_EQ(mod, -1.5f);
    EXPECT_EQ(Word(b, 52 + 36), 1u);
}

TEST(HistoryFile, LoadGivesBackWhatWasSaved)
{
    TempDir dir;
    SrcModHistoryStore saved(1);
    saved.Init(3, 65536, 2822400);
    // 50 points of 3 channels make 150 records, while 40 * 3 channels * 1 pixel gives a first step
    // of only 120.
    AppendRamp(saved, 3, 50); // grown past its first step
    {
        SrcModHistoryStore::Locked locked(saved);
        locked.SetViewPosition(-3);
        locked.SetLevelZoom(0); // out of range: stored as it is, the view clamps it
        locked.SetTimeZoom(1000);
    }
    ASSERT_EQ(saved.Save((dir / "b.mlh").c_str()), SrcModHistoryFile::OK);
    SrcModHistoryStore loaded(1280);
    const unsigned long before = loaded.GetHistoryId();
    ASSERT_EQ(loaded.Load((dir / "b.mlh").c_str()), SrcModHistoryFile::OK);
    // A load counts as a new history, so an id taken before it no longer names what the store
    // holds.
    EXPECT_NE(loaded.GetHistoryId(), before);

    // Both locks last to the end of the test, since x and y refer to data inside the stores.
    SrcModHistoryStore::Locked a(saved), b(loaded);
    const SrcModHistoryData &x = a.Data(), &y = b.Data();
    EXPECT_EQ(y.channels, 3);
    EXPECT_EQ(y.sampleRate, x.sampleRate);
    EXPECT_EQ(y.samplesPerPoint, x.samplesPerPoint);
    EXPECT_EQ(y.capacity, x.capacity);
    EXPECT_EQ(y.growthStep, x.growthStep);
    EXPECT_EQ(y.recordCount, 150);
    EXPECT_EQ(y.viewPosition, -3);
    EXPECT_EQ(y.levelZoom, 0);
    EXPECT_EQ(y.timeZoom, 1000);
    // The comparison runs over the whole capacity, not just the 150 filled records, so the fill of
    // the empty room must match too.
    EXPECT_EQ(0, std::memcmp(x.records.get(), y.records.get(), sizeof(SrcModHistoryPoint) * x.capacity));
}

TEST(HistoryFile, CorruptHeadersAreRefusedAndTheStoreKeepsItsPoints)
{
    TempDir dir;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> magicOnly, wrongMagic = File(2, 160, 80, 6, 6), empty;
    PutWord(magicOnly, 0, 0xAAAAAAAAu);
    PutWord(wrongMagic, 0, 0xAAAAAAABu);
    std::vector<uint8_t> shortHeader = File(2, 160, 80, 0, 0);
    // One byte less than the 44-byte header. The count is 0, so no missing record can be the
    // reason for the refusal.
    shortHeader.resize(43);
    std::vector<uint8_t> badRate = File(2, 160, 80, 6, 6), badPoint = File(2, 160, 80, 6, 6);
    // Offset 8 is the sample rate and 12 the samples per point; 0x80000000 reads as the lowest
    // int32_t.
    PutWord(badRate, 8, 0);
    PutWord(badPoint, 12, 0x80000000u);
    // A history cut off after its header and a few records, as a copy that broke off leaves it.
    std::vector<uint8_t> cutAt120 = File(2, 160, 80, 100, 100);
    // 120 - 44 = 76 bytes: six whole records and 4 bytes of a seventh, where the header counts
    // 100.
    cutAt120.resize(120);
    std::vector<uint8_t> partialLast = File(2, 160, 80, 100, 99);
    // 99 whole records and 7 of the 12 bytes of the hundredth.
    partialLast.resize(partialLast.size() + 7, 0x55);
    const Case cases[] = {
        {"empty file", empty},
        {"only the magic", magicOnly},
        {"wrong magic", wrongMagic},
        {"header cut short", shortHeader},
        {"more records than capacity", File(2, 400, 400, 500, 500)},
        {"no channels", File(0, 160, 80, 6, 6)},
        {"too many channels", File(SrcModHistoryStore::MAX_CHANNELS + 1, 160, 80, 6, 6)},
        {"growth step 0", File(2, 160, 0, 6, 6)},
        {"growth step beyond the limit", File(2, 160, SrcModHistoryFile::MAX_GROWTH_STEP + 1, 6, 6)},
        {"negative record count", File(2, 160, 80, -2, 0)},
        {"capacity far beyond the records", File(2, 0x7FFFFFFF, 80, 6, 6)},
        {"sample rate 0", badRate},
        {"negative samples per point", badPoint},
        {"records cut off at 120 bytes", cutAt120},
        {"the last record partial", partialLast},
        {"no records of those counted", File(2, 160, 80, 100, 0)},
        {"billions of records counted", File(2, 0x7FFFFFFF, 80, 0x7FFFFFF0, 0)},
    };
    // In the last case the capacity is only 15 above the count, so the two agree with each other;
    // it is the file that holds none of the records. Their size, about 25.8 billion bytes, does
    // not fit in 32 bits.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteBytes(dir / "c.mlh", c.bytes);
        SrcModHistoryStore store(1280);
        AppendRamp(store, 2, 4);
        const unsigned long id = store.GetHistoryId();
        EXPECT_EQ(store.Load((dir / "c.mlh").c_str()), SrcModHistoryFile::CORRUPT);
        EXPECT_EQ(store.GetHistoryId(), id);
        SrcModHistoryStore::Locked locked(store);
        EXPECT_EQ(locked.Data().recordCount, 8);
        EXPECT_EQ(locked.Data().capacity, 102400);
        // Record 7 is point 3 of channel 1, the last one appended, and the ramp stores the point
        // number as its resets.
        EXPECT_EQ(locked.Ring(7).resets, 3u);
    }
    SrcModHistoryStore store(1280);
    EXPECT_EQ(store.Load((dir / "missing.mlh").c_str()), SrcModHistoryFile::OPEN_FAILED);
    // On Linux fopen can open a folder for reading and only the read then fails, yet the result
    // has to be a failed open, not a corrupt file.
    EXPECT_EQ(store.Load(dir.Path().c_str()), SrcModHistoryFile::OPEN_FAILED); // a folder
}

TEST(HistoryFile, BytesAfterTheRecordsAreNotRead)
{
    TempDir dir;
    // 30 extra bytes are two and a half records. They would fit into the 60 empty ones, so a
    // reader that went by the file's length would put them there, and the loop over the empty
    // records would find them.
    for (size_t extra : {size_t(0), size_t(30)})
    {
        SCOPED_TRACE(extra);
        std::vector<uint8_t> bytes = File(2, 160, 80, 100, 100, 0x7FFFFFFF);
        bytes.resize(bytes.size() + extra, 0x55);
        WriteBytes(dir / "s.mlh", bytes);
        SrcModHistoryStore store(1280);
        ASSERT_EQ(store.Load((dir / "s.mlh").c_str()), SrcModHistoryFile::OK);
        SrcModHistoryStore::Locked locked(store);
        const SrcModHistoryData& d = locked.Data();
        EXPECT_EQ(d.recordCount, 100);
        EXPECT_EQ(d.capacity, 160);
        EXPECT_EQ(d.viewPosition, d.capacity); // a view beyond the array is brought back to it
        EXPECT_EQ(d.records[99].resets, 99u);
        for (int i = 100; i < d.capacity; ++i)
            ASSERT_EQ(d.records[i].inputLevel, -200000.0f) << i;
    }
}

// Histories as a job begins them (capacity and growth step 40 records per channel and pixel),
// on screens wide enough to pass the store's own allocation cap, and a record of each channel.
TEST(HistoryFile, EveryGrowthStepOfTheFormulaLoads)
{
    TempDir dir;
    struct Case
    {
        int32_t channels, width;
    } cases[] = {{32, 3840}, {6, 16384}, {SrcModHistoryStore::MAX_CHANNELS, SrcModHistoryStore::MAX_SCREEN_WIDTH}};
    for (const Case& c : cases)
    {
        // For 32 channels and a width of 3840 the step is 40 * 32 * 3840 = 4915200 records.
        const int32_t step = 40 * c.channels * c.width;
        SCOPED_TRACE(testing::Message() << c.channels << " channels, width " << c.width << ", step " << step);
        WriteBytes(dir / "w.mlh", File(c.channels, step, step, c.channels, c.channels));
        SrcModHistoryStore store(1280);
        ASSERT_EQ(store.Load((dir / "w.mlh").c_str()), SrcModHistoryFile::OK);
        SrcModHistoryStore::Locked locked(store);
        const SrcModHistoryData& d = locked.Data();
        EXPECT_EQ(d.channels, c.channels);
        // The growth step is kept in full even where the capacity is cut down to the largest empty
        // room.
        EXPECT_EQ(d.growthStep, step);
        EXPECT_EQ(d.recordCount, c.channels);
        // The empty room is what the store would make itself at most.
        EXPECT_EQ(d.capacity, c.channels + std::min<int32_t>(step - c.channels, SrcModHistoryFile::MAX_EMPTY_ROOM));
        EXPECT_EQ(d.records[c.channels - 1].resets, static_cast<uint32_t>(c.channels - 1));
        // The last record of the array still has the empty level, so the fill reaches the end of
        // the room.
        EXPECT_EQ(d.records[d.capacity - 1].inputLevel, -200000.0f);
    }
}

TEST(HistoryFile, SaveReportsWhatFails)
{
    TempDir dir;
    SrcModHistoryStore store(1280);
    AppendRamp(store, 2, 3);
    EXPECT_EQ(store.Save((dir / "no/such/folder/x.mlh").c_str()), SrcModHistoryFile::OPEN_FAILED);
    // A full disk: every byte past the header is refused.
    if (FILE* full = std::fopen("/dev/full", "wb"))
    {
        // The device is opened here just to see that it exists; on a system without it this check
        // is skipped. Buffered output may meet the error only at a flush or close, so good results
        // from the single writes do not prove a good save.
        std::fclose(full);
        EXPECT_EQ(SrcModHistoryFile::Write("/dev/full", SrcModHistoryData()), SrcModHistoryFile::WRITE_FAILED);
    }
    // Only the history asked for: after a new Init the old one's save writes nothing.
    const unsigned long job = store.GetHistoryId();
    // Init begins a history with a new id, which leaves the id in job outdated. The refused save
    // must not even create an empty file.
    store.Init(2, 65536, 2822400);
    EXPECT_EQ(store.Save((dir / "y.mlh").c_str(), job), SrcModHistoryStore::NOT_CURRENT);
    EXPECT_FALSE(wxFileName::FileExists(dir / "y.mlh"));
    EXPECT_EQ(store.Save((dir / "y.mlh").c_str(), store.GetHistoryId()), SrcModHistoryFile::OK);
}

TEST(HistoryFile, EveryCodeHasItsText)
{
    // Codes 0 to 5 each need a text of their own, and 6 is the first unknown one. A further code
    // moves both this bound and the check below.
    for (int code = 0; code <= 5; ++code)
        EXPECT_STRNE(SrcModHistoryFile::GetErrorText(code), "Unknown error.") << code;
    EXPECT_STREQ(SrcModHistoryFile::GetErrorText(6), "Unknown error.");
}
