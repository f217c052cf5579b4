/*
 * Checks the aligned allocator, the rate index lookup and the two audio buffer classes on small
 * hand-made data. Each test builds its own objects, so no state passes between tests and they can
 * run in any order. The buffer tests write a marker value, then resize, copy or assign, and look
 * for the marker to learn whether memory was kept, cleared or shared.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "QDspAlignedAlloc.h"
#include "QDspNChAudioBuffer.h"
#include "QDspRateIndex.h"
#include "QDspRoutingTable.h"
#include "QDspScalarAudioBuffer.h"

TEST(RateIndex, BothWays)
{
    struct
    {
        int index;
        int rate;
    } table[] = {
        {0, 44100},  {1, 48000},  {2, 88200},  {3, 96000},   {4, 176400},
        {5, 192000}, {6, 352800}, {7, 384000}, {8, 2822400}, {9, 5644800},
    };
    for (auto& e : table)
    {
        EXPECT_EQ(QDspRateFromIndex(e.index), e.rate);
        EXPECT_EQ(QDspIndexFromRate(e.rate), e.index);
    }
    // 10 is the first index past the table. An unknown index gives 0 and an unknown rate gives -1,
    // because 0 is itself a valid index.
    for (int bad : {10, -1, 1000, INT32_MIN})
        EXPECT_EQ(QDspRateFromIndex(bad), 0) << bad;
    for (int bad : {22050, 0, -44100, 2822401})
        EXPECT_EQ(QDspIndexFromRate(bad), -1) << bad;
}

TEST(AlignedAlloc, AlignedWithOffsetWordBelow)
{
    // Size 0 is included because even an empty request must give a real, aligned address.
    for (size_t size : {0u, 1u, 7u, 16u, 1000u})
    {
        void* p = QDspAlignedAlloc(size, 16);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        uint32_t offset;
        // With raw ending in 11 modulo 16 the next boundary is 5 bytes up, with 12 it is 20, which
        // gives the limits tested below.
        std::memcpy(&offset, static_cast<char*>(p) - 4, 4);
        // The returned address lies strictly above raw + 4 and at most alignment beyond it.
        EXPECT_GE(offset, 5u);
        EXPECT_LE(offset, 20u);
        QDspAlignedFree(p);
    }
    // Adding up to 20 bytes for alignment and offset word would wrap this size round to 11, so the
    // request must fail.
    EXPECT_EQ(QDspAlignedAlloc(SIZE_MAX - 8, 16), nullptr);
}

TEST(ScalarBuffer, ResizeKeepsOnlyWhenCountUnchanged)
{
    QDspScalarAudioBuffer<double> b(8);
    ASSERT_EQ(b.Count(), 8u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.Data()) % 16, 0u);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(b[i], 0.0);
    b[3] = 1.5;
    EXPECT_TRUE(b.Resize(8));
    EXPECT_EQ(b[3], 1.5);
    EXPECT_TRUE(b.Resize(9));
    EXPECT_EQ(b.Count(), 9u);
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(b[i], 0.0);
    // A buffer resized to no elements is still not empty: IsEmpty() and a Count() of 0 are
    // different states.
    EXPECT_TRUE(b.Resize(0));
    EXPECT_FALSE(b.IsEmpty());
    EXPECT_EQ(b.Count(), 0u);

    QDspScalarAudioBuffer<float> none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.Count(), 0u);
}

TEST(ScalarBuffer, CopiesAreDeepAndIndependent)
{
    QDspRoutingTable a;
    ASSERT_TRUE(a.Resize(4));
    for (int i = 0; i < 4; ++i)
        a[i] = 3 - i;
    QDspRoutingTable b(a);
    ASSERT_NE(b.Data(), a.Data());
    b[0] = 42;
    EXPECT_EQ(a[0], 3);
    EXPECT_EQ(b[3], 0);

    QDspRoutingTable c;
    c = a;
    EXPECT_NE(c.Data(), a.Data());
    EXPECT_EQ(c[1], 2);
    QDspRoutingTable& self = c;
    c = self; // self-assignment keeps the contents
    EXPECT_EQ(c.Count(), 4u);
    EXPECT_EQ(c[1], 2);

    QDspScalarAudioBuffer<char> empty, target(5);
    // Unlike Resize(0), assigning an empty buffer makes the target empty, and its five elements
    // are gone.
    target = empty;
    EXPECT_TRUE(target.IsEmpty());
    QDspScalarAudioBuffer<char> copyOfEmpty(empty);
    EXPECT_TRUE(copyOfEmpty.IsEmpty());
}

TEST(NChBuffer, ResizeAlwaysClears)
{
    QDspNChAudioBuffer<double> b;
    EXPECT_TRUE(b.IsEmpty());
    ASSERT_TRUE(b.Resize(3, 5));
    EXPECT_EQ(b.ChannelCount(), 3);
    EXPECT_EQ(b.Frames(), 5u);
    b.Channel(2)[4] = 7.0;
    // The same shape again still wipes the 7.0, where the scalar buffer would keep it.
    ASSERT_TRUE(b.Resize(3, 5));
    EXPECT_EQ(b.Channel(2)[4], 0.0);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.Channel(c)) % 16, 0u);
    // A failed resize doesn't preserve the old 3 by 5 contents; the buffer ends up empty.
    EXPECT_FALSE(b.Resize(-1, 5));
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.ChannelCount(), 0);
}

TEST(NChBuffer, CopyAndAssignmentAreDeep)
{
    QDspNChAudioBuffer<char> a;
    ASSERT_TRUE(a.Resize(2, 3));
    a.Channel(1)[2] = 'x';
    QDspNChAudioBuffer<char> b(a);
    QDspNChAudioBuffer<char> c;
    // Starting at 1 by 1 forces the assignment to change the shape as well as the samples.
    ASSERT_TRUE(c.Resize(1, 1));
    c = a;
    for (auto* copy : {&b, &c})
    {
        ASSERT_EQ(copy->ChannelCount(), 2);
        ASSERT_EQ(copy->Frames(), 3u);
        EXPECT_NE(copy->Channel(1), a.Channel(1));
        EXPECT_EQ(copy->Channel(1)[2], 'x');
        // Changing each copy shows that the source keeps its 'x', and leaves the 'y' that the
        // self-assignment below must preserve.
        copy->Channel(1)[2] = 'y';
    }
    EXPECT_EQ(a.Channel(1)[2], 'x');
    auto& selfN = c;
    c = selfN;
    EXPECT_EQ(c.Channel(1)[2], 'y');
    // Into a buffer of the same shape (its memory kept), and from an empty one.
    QDspNChAudioBuffer<char> d;
    ASSERT_TRUE(d.Resize(2, 3));
    d = a;
    EXPECT_NE(d.Channel(1), a.Channel(1));
    EXPECT_EQ(d.Channel(1)[2], 'x');
    d = QDspNChAudioBuffer<char>();
    EXPECT_TRUE(d.IsEmpty());
}
