/*
 * Drives a SrcModHistoryStore without any window, checking how it sizes, fills, grows, empties and
 * searches its array of history records. Points go in through AppendRamp or hand-filled Statuses,
 * and results are mostly read back through Snapshot, which copies the state while a Locked object
 * is alive. Records are interleaved, so point p of channel c sits at p * channels + c, and slots
 * beyond recordCount must hold the empty mark. Each test builds its own store, whose width
 * argument and channel count decide the array size the expected numbers rest on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "HistoryTestSupport.h"
#include "SrcModHistoryStore.h"

using namespace histtest;

namespace
{
// Copies the plain fields one by one; the returned data's own records member is not filled, so
// pass a vector to see the points. The lock ends with the function, which lets a test append again
// after a snapshot.
SrcModHistoryData Snapshot(const SrcModHistoryStore& store, std::vector<SrcModHistoryPoint>* records = nullptr)
{
    SrcModHistoryStore::Locked locked(store);
    const SrcModHistoryData& d = locked.Data();
    SrcModHistoryData copy;
    copy.channels = d.channels;
    copy.samplesPerPoint = d.samplesPerPoint;
    copy.sampleRate = d.sampleRate;
    copy.capacity = d.capacity;
    copy.growthStep = d.growthStep;
    copy.recordCount = d.recordCount;
    copy.viewPosition = d.viewPosition;
    // Takes the whole capacity, not just recordCount, so that tests can check the unused slots
    // too.
    if (records)
        records->assign(d.records.get(), d.records.get() + d.capacity);
    return copy;
}

// Exact float comparison works here because -200000 is a whole number a float holds without
// rounding.
bool IsEmpty(const SrcModHistoryPoint& r)
{
    return r.inputLevel == -200000.0f && r.modulationLevel == -200000.0f && r.resets == 0;
}
} // namespace

TEST(HistoryStore, CapacityIsFortyRecordsPerChannelAndPixel)
{
    // The expected size is 40 * channels * width: 6 channels at width 1280 give 307200. It is both
    // the first capacity and the step for later growth.
    struct Case
    {
        int channels, width, expected;
    } cases[] = {
        {6, 1280, 307200},
        {2, 1920, 153600},
        {1, 1600, 64000},
        {2, 0, 40 * 2 * SrcModHistoryStore::FALLBACK_SCREEN_WIDTH}, // no width known: never a step of 0
        {2, -5, 40 * 2 * SrcModHistoryStore::FALLBACK_SCREEN_WIDTH},
        {1000, 16384, SrcModHistoryStore::MAX_GROWTH_STEP}, // capped, no int overflow
        {0, 100, 4000},                                     // channels count at least 1
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, width " << c.width);
        SrcModHistoryStore store(c.width);
        store.Init(c.channels, 65536, 5644800);
        const SrcModHistoryData d = Snapshot(store);
        EXPECT_EQ(d.capacity, c.expected);
        EXPECT_EQ(d.growthStep, c.expected);
        EXPECT_EQ(d.recordCount, 0);
        EXPECT_EQ(d.viewPosition, 0);
        EXPECT_EQ(d.channels, c.channels < 1 ? 1 : c.channels);
        EXPECT_EQ(d.samplesPerPoint, 65536);
        EXPECT_EQ(d.sampleRate, 5644800);
    }
}

TEST(HistoryStore, ConstructionAndInitStartNewHistories)
{
    SrcModHistoryStore store(1280);
    // Before any Init the store already has usable defaults; their 65535 samples per point differ
    // from the 65536 given to Init below.
    SrcModHistoryData d = Snapshot(store);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.samplesPerPoint, 65535);
    EXPECT_EQ(d.sampleRate, 2822400);
    const unsigned long first = store.GetHistoryId();
    AppendRamp(store, 2, 10);
    // A job with fewer channels after one with more: the smaller array, the old points gone.
    store.Init(6, 65536, 2822400);
    AppendRamp(store, 6, 3);
    const unsigned long id = store.Init(1, 65536, 2822400);
    EXPECT_NE(id, first);
    EXPECT_EQ(id, store.GetHistoryId());
    std::vector<SrcModHistoryPoint> records;
    d = Snapshot(store, &records);
    EXPECT_EQ(d.capacity, 40 * 1280);
    EXPECT_EQ(d.recordCount, 0);
    // Runs over all 51200 slots, so a point left from either earlier ramp fails wherever it lies.
    for (const SrcModHistoryPoint& r : records)
        ASSERT_TRUE(IsEmpty(r));
}

TEST(HistoryStore, AppendInterleavesByChannel)
{
    SrcModHistoryStore store(1280);
    AppendRamp(store, 2, 5); // records 0..9
    AppendRamp(store, 2, 3, 5);
    std::vector<SrcModHistoryPoint> records;
    const SrcModHistoryData d = Snapshot(store, &records);
    ASSERT_EQ(d.recordCount, 16);
    for (int i = 10; i < 16; ++i)
    {
        // Undoes the interleaving: record 13 is point 6 of channel 1, with input level -6.1,
        // modulation level -4 and 1 reset.
        const int p = i / 2, c = i % 2;
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].inputLevel, -static_cast<float>(p) - c / 10.0f);
        EXPECT_EQ(records[i].modulationLevel, -p / 2.0f - c);
        EXPECT_EQ(records[i].resets, static_cast<uint32_t>(p % 5));
    }
    EXPECT_TRUE(IsEmpty(records[16]));

    // A call without points changes nothing.
    Statuses none(2);
    store.AppendPoints(none.buffer);
    EXPECT_EQ(Snapshot(store).recordCount, 16);
}

TEST(HistoryStore, AppendGrowsByWholeStepsAndKeepsEveryRecord)
{
    SrcModHistoryStore store(1); // 40 records a channel: 80 for two
    AppendRamp(store, 2, 30);
    AppendRamp(store, 2, 100, 30); // 260 records needed: two more steps of 80
    std::vector<SrcModHistoryPoint> records;
    const SrcModHistoryData d = Snapshot(store, &records);
    EXPECT_EQ(d.growthStep, 80);
    // 130 points of two channels need 260 records; three steps of 80 hold only 240, so the
    // capacity ends at four steps, 320.
    EXPECT_EQ(d.capacity, 320);
    ASSERT_EQ(d.recordCount, 260);
    for (int i = 0; i < 260; ++i)
        ASSERT_EQ(records[i].inputLevel, -static_cast<float>(i / 2) - (i % 2) / 10.0f) << i;
    for (int i = 260; i < 320; ++i)
        ASSERT_TRUE(IsEmpty(records[i])) << i;
}

TEST(HistoryStore, AppendTakesOnlyWhatEveryStatusOfTheHistoryHolds)
{
    SrcModHistoryStore store(1280);
    {
        // Fewer or more statuses than channels (a loaded history of another channel count):
        // nothing is appended and nothing outside the array is written.
        Statuses one(1), three(3);
        one.Add(0, -1, -1, 1);
        for (int c = 0; c < 3; ++c)
            three.Add(c, -1, -1, 1);
        store.AppendPoints(one.buffer);
        store.AppendPoints(three.buffer);
        // The count matches the history's two channels, but no status is put into the entries, so
        // comparing counts alone would let this call through.
        QDspScalarAudioBuffer<const QDspDsStatus*> missing(2);
        store.AppendPoints(missing);
        EXPECT_EQ(Snapshot(store).recordCount, 0);
    }
    // The second channel is one point behind: only the point both hold.
    Statuses s(2);
    s.Add(0, -1, -2, 3);
    s.Add(0, -4, -5, 6);
    s.Add(1, -7, -8, 9);
    store.AppendPoints(s.buffer);
    std::vector<SrcModHistoryPoint> records;
    // Channel 0 holds two points and channel 1 one, so one whole point, two records, is taken.
    // Slot 2, where channel 0's second point would go, must stay empty, or later records would
    // shift to the wrong channel.
    EXPECT_EQ(Snapshot(store, &records).recordCount, 2);
    EXPECT_EQ(records[1].inputLevel, -7.0f);
    EXPECT_TRUE(IsEmpty(records[2]));
}

TEST(HistoryStore, FindMaxPerChannel)
{
    SrcModHistoryStore store(1280);
    std::vector<float> mod, in;
    std::vector<uint32_t> resets;
    // With no points yet, the empty vectors come back with one entry per channel, holding the
    // start values of the search.
    store.FindMax(mod, in, resets);
    EXPECT_EQ(mod, std::vector<float>(2, -1000.0f));
    EXPECT_EQ(in, std::vector<float>(2, -1000.0f));
    EXPECT_EQ(resets, std::vector<uint32_t>(2, 0u));

    // NaN comes first among the modulation levels and last among the inputs: it must neither stick
    // as the first maximum nor replace one already found.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Statuses s(2);
    const float inputs[] = {-20.5f, -3.25f, -3.25f, nan};
    const float mods[] = {nan, -1.0f, 1.25f, 0.5f};
    const int counts[] = {0, 7, 2, 7};
    for (int p = 0; p < 4; ++p)
    {
        s.Add(0, inputs[p], mods[p], counts[p]);
        s.Add(1, -2000.0f, -2000.0f, 0); // never above the start values
    }
    store.AppendPoints(s.buffer);
    store.FindMax(mod, in, resets);
    EXPECT_EQ(in[0], -3.25f);
    EXPECT_EQ(mod[0], 1.25f);
    EXPECT_EQ(resets[0], 7u);
    // Channel 1's -2000 lies below the start value, so -1000 is reported rather than the true
    // maximum.
    EXPECT_EQ(in[1], -1000.0f);
    EXPECT_EQ(mod[1], -1000.0f);
    EXPECT_EQ(resets[1], 0u);
}

TEST(HistoryStore, RingReadsWrapAroundTheArray)
{
    SrcModHistoryStore store(1); // capacity 80
    AppendRamp(store, 2, 3);
    SrcModHistoryStore::Locked locked(store);
    // Index 2 is point 1 of channel 0, level -1. Indexes 82 and -78 lie one capacity of 80 above
    // and below it and must reach the same record.
    EXPECT_EQ(locked.Ring(2).inputLevel, -1.0f);
    EXPECT_EQ(locked.Ring(2 + 80).inputLevel, -1.0f);
    EXPECT_TRUE(IsEmpty(locked.Ring(-2))); // the slot before point 0: the array's end
    EXPECT_EQ(locked.Ring(-78).inputLevel, -1.0f);
    // The remainder by 80 is -48, which wraps to slot 32, beyond the 6 filled records. Negating
    // this index instead would overflow.
    EXPECT_TRUE(IsEmpty(locked.Ring(std::numeric_limits<long long>::min())));
}
