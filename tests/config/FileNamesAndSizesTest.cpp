#include <gtest/gtest.h>

#include <limits>

#include "SrcFileGroups.h"
#include "SrcTargetFiles.h"
#include "SrcTargetSize.h"

namespace
{
const uint64_t kMax = std::numeric_limits<uint64_t>::max();
}

TEST(SrcFileGroupKind, ClassifiesTheChannelPart)
{
    struct
    {
        const char* path;
        SrcFileGroupKind kind;
    } table[] = {
        {"/in/take.wav", SRC_FILE_GROUP_SINGLE},
        {"/in/take.L.wav", SRC_FILE_GROUP_CHANNEL_LETTER_IN_NAME},
        {"/in/take.r.aif", SRC_FILE_GROUP_CHANNEL_LETTER_IN_NAME},
        {"/in/take.3.wav", SRC_FILE_GROUP_CHANNEL_NUMBER_IN_NAME},
        {"/in/take.8.wav", SRC_FILE_GROUP_CHANNEL_NUMBER_IN_NAME},
        {"/in/take.L", SRC_FILE_GROUP_CHANNEL_LETTER_EXTENSION},
        {"/in/take.R", SRC_FILE_GROUP_CHANNEL_LETTER_EXTENSION},
        {"/in/take.1", SRC_FILE_GROUP_CHANNEL_NUMBER_EXTENSION},
        {"/in/take.L.R", SRC_FILE_GROUP_CHANNEL_LETTER_EXTENSION}, // the last extension wins
        {"/in/mix.9.wav", SRC_FILE_GROUP_SINGLE},
        {"/in/mix.0.wav", SRC_FILE_GROUP_SINGLE},
        {"/in/mix.10.wav", SRC_FILE_GROUP_SINGLE},
        {"/in/mix.LR.wav", SRC_FILE_GROUP_SINGLE},
        {"/in/noext", SRC_FILE_GROUP_SINGLE},
        {"/in.L/take", SRC_FILE_GROUP_SINGLE}, // a dot in a folder is no channel part
    };
    for (const auto& e : table)
        EXPECT_EQ(SrcClassifyFileGroup(wxFileName(e.path)), e.kind) << e.path;
}

TEST(SrcFileGroupKind, PartnersShareKindAndStemExactly)
{
    struct
    {
        const char* a;
        const char* b;
        bool same;
    } table[] = {
        {"/in/take.L.wav", "/in/take.R.wav", true},
        {"/in/take.L.wav", "/in/take.R.aif", true}, // a channel in the name ignores the extension
        {"/in/take.l.wav", "/in/take.R.WAV", true},
        {"/in/Take.L.wav", "/in/take.R.wav", false}, // stems compare with case
        {"/in/take.L.wav", "/in/take.1.wav", false}, // different kinds
        {"/in/take.L", "/in/take.R", true},
        {"/in/take.1", "/in/take.8", true},
        {"/in/take.1", "/in/take.2.wav", false},
        {"/in/take.wav", "/in/take.wav", false}, // Single never groups
        {"/in/take.L.wav", "/other/take.R.wav", false},
        {"/in/take.L.wav", "/in/take.x.R.wav", false},
    };
    for (const auto& e : table)
        EXPECT_EQ(SrcIsSameFileGroup(wxFileName(e.a), wxFileName(e.b)), e.same) << e.a << " / " << e.b;
}

TEST(SrcFormatByteSize, UnitsChangeStrictlyAboveTheirSize)
{
    struct
    {
        uint64_t bytes;
        const char* text;
    } table[] = {
        {0, "0.00 B"},           {1024, "1024.00 B"},      {1025, "1.00 kB"},
        {1048576, "1024.00 kB"}, {1048577, "1.00 MB"},     {1073741824, "1024.00 MB"},
        {1073741825, "1.00 GB"}, {635564288, "606.12 MB"}, {kMax, "17179869184.00 GB"},
    };
    for (const auto& e : table)
        EXPECT_EQ(SrcFormatByteSize(e.bytes), e.text) << e.bytes;
}

TEST(TargetSizeEstimate, FormulaAndSaturation)
{
    // 16 bits at 44.1 kHz, one hour of stereo.
    const uint64_t r16 = SrcTargetBitsPerSecond(44100, 16.0f);
    EXPECT_EQ(r16, 705600u);
    EXPECT_EQ(SrcEstimateTargetFileSize(44100ull * 3600, r16, 2, 44100), 635040000u);
    // A different input rate scales the length: 1 s at 96 kHz is 1 s of target.
    EXPECT_EQ(SrcEstimateTargetFileSize(96000, r16, 1, 96000), 88200u);
    // FLAC counts 8.8 bits, multiplied as float and truncated.
    EXPECT_EQ(SrcTargetBitsPerSecond(44100, 8.8f), (uint64_t)(44100.0f * 8.8f));
    EXPECT_EQ(SrcTargetBitsPerSecond(44100, 0.0f), 0u);
    EXPECT_EQ(SrcTargetBitsPerSecond(44100, -1.0f), 0u);
    EXPECT_EQ(SrcTargetBitsPerSecond(44100, std::numeric_limits<float>::quiet_NaN()), 0u);
    EXPECT_EQ(SrcTargetBitsPerSecond(44100, std::numeric_limits<float>::infinity()), kMax);

    // Products that do not fit 64 bits saturate instead of wrapping to small sizes.
    EXPECT_EQ(SrcEstimateTargetFileSize(kMax, kMax, 1, 44100), kMax);
    EXPECT_EQ(SrcEstimateTargetFileSize(1ull << 62, 1ull << 40, 1ull << 40, 44100), kMax);
    EXPECT_EQ(SrcEstimateTargetFileSize(1ull << 40, 705600, 8, 44100), (1ull << 40) * 16);
    EXPECT_EQ(SrcEstimateTargetFileSize(100, 705600, 2, 0), kMax);
    EXPECT_EQ(SrcEstimateTargetFileSize(0, 705600, 2, 44100), 0u);
}

TEST(TargetExtension, ByMajorFormatAndDsdType)
{
    struct
    {
        int word;
        const char* ext;
    } table[] = {
        {0x010002, "wav"},   {0x0B0002, "wav"},     {0x130002, "wav"},   {0x220002, "wav"}, {0x020003, "aiff"},
        {0x030002, "au"},    {0x040002, "raw"},     {0x050002, "paf"},   {0x0C0002, "mat"}, {0x0D0002, "mat"},
        {0x160002, "sd2"},   {0x170002, "flac"},    {0x180002, "caf"},   {0x200060, "ogg"}, {0x0FF1FFF1, "dff"},
        {0x0FF20000, "mp3"}, {0x060002, "invalid"}, {0x10010002, "wav"}, // bits above the major format ignored
    };
    for (const auto& e : table)
        EXPECT_EQ(SrcTargetExtensionForFormat(e.word), e.ext) << std::hex << e.word;
    EXPECT_EQ(SrcTargetExtensionForDsdType(1), "dff");
    EXPECT_EQ(SrcTargetExtensionForDsdType(2), "raw");
    EXPECT_EQ(SrcTargetExtensionForDsdType(0), "invalid");
}
