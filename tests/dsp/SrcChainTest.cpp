// The multi-stage converter: block rules, chain checks, result codes, ratio,
// latency and copies, on small chains the test writes itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "QDspRateIndex.h"
#include "QDspSrc.h"
#include "SrcSignals.h"
#include "TempFolder.h"

using namespace srctest;

namespace
{

class SrcChain : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.Ok());
        dir = folder.Path();
        const std::vector<double> h7 = {0.1, 0.2, 0.3, 0.5, 0.3, 0.2, 0.1};
        WriteCoefficients(dir + "/up2", 2, 1, h7);
        WriteCoefficients(dir + "/up64", 64, 1, std::vector<double>(129, 1.0 / 129));
        WriteCoefficients(dir + "/down4", 1, 4, std::vector<double>(9, 1.0 / 9));
        WriteCoefficients(dir + "/down64", 1, 64, std::vector<double>(129, 1.0 / 129));
        WriteCoefficients(dir + "/r147_160", 147, 160, std::vector<double>(295, 1.0 / 295));
        WriteCoefficients(dir + "/r147_640", 147, 640, std::vector<double>(295, 1.0 / 295));
        WriteCoefficients(dir + "/same", 3, 3, h7);
        std::ofstream(dir + "/korvane.arch")
            << "<in:44100>\n<out:88200>\n1\nup2\n<out:176400>\n2\nup2\nup2\n<out:2822400>\n1\nup64\n"
               "<out:48000>\n1\nup2\n<out:96000>\n0\n<out:192000>\n1\nsame\n<out:384000>\n1\nmissing\n"
               "<in:48000>\n<out:88200>\n2\nup2\nr147_160\n"
               "<in:176400>\n<out:44100>\n1\ndown4\n"
               "<in:192000>\n<out:44100>\n1\nr147_640\n"
               "<in:2822400>\n<out:44100>\n1\ndown64\n"
               // Blocks of 0.26, 16.8, 33.6 and 0.5 million frames: each allowed, together too many.
               "<in:96000>\n<out:192000>\n5\nup64\nup64\nup2\ndown64\ndown64\n";
    }

    int Init(QDspSrc& src, int in, int out, uint32_t block)
    {
        return src.Init(QDspIndexFromRate(in), QDspIndexFromRate(out), dir, block);
    }

    TempFolder folder{"korvane-srcchain-"};
    std::string dir;
};

TEST_F(SrcChain, BlockRules)
{
    struct Case
    {
        int in, out;
        uint32_t request, inBlock, outBlock;
    };
    const Case cases[] = {
        {44100, 88200, 255, 32896, 65792}, // outside 256..65536: the default
        {44100, 88200, 65537, 32896, 65792},  {44100, 88200, 256, 256, 512}, {44100, 88200, 65536, 65536, 131072},
        {44100, 176400, 1000, 1000, 4000},    // a raising chain to PCM keeps the request
        {44100, 2822400, 1000, 8000, 512000}, // to DSD: eight times the request
        {176400, 44100, 1001, 4000, 1000},    // L = 1, M = 4: rounded, times 4
        {192000, 44100, 300, 3200, 735},      // down product 640 above the request
        {2822400, 44100, 256, 16384, 256},
    };
    for (const Case& c : cases)
    {
        QDspSrc src;
        ASSERT_EQ(0, Init(src, c.in, c.out, c.request)) << c.in << " -> " << c.out;
        EXPECT_EQ(c.inBlock, src.GetInputBlockSize()) << c.in << " -> " << c.out << " request " << c.request;
        EXPECT_EQ(c.outBlock, src.GetOutputBlockSize()) << c.in << " -> " << c.out << " request " << c.request;
        EXPECT_DOUBLE_EQ((double)c.out / c.in, src.GetRatio());
    }
}

TEST_F(SrcChain, ResultCodes)
{
    struct Case
    {
        int in, out, result;
    };
    const Case cases[] = {
        {88200, 44100, 2},   // no section for the input rate
        {44100, 352800, 3},  // no entry for the output rate
        {44100, 384000, 6},  // named file missing
        {44100, 192000, 14}, // the stage refuses L = M > 1
        {44100, 96000, 11},  // no stages
        {44100, 48000, 17},  // factors that do not give the rate pair
        {96000, 192000, 11}, // inter-stage blocks above QDSP_SRC_MAX_BUFFERS together
    };
    for (const Case& c : cases)
    {
        QDspSrc src;
        EXPECT_EQ(c.result, Init(src, c.in, c.out, 4096)) << c.in << " -> " << c.out;
        EXPECT_EQ(0u, src.GetInputBlockSize());
        EXPECT_EQ(0u, src.GetOutputBlockSize());
        EXPECT_EQ(0.0, src.GetRatio());
    }
    QDspSrc src;
    EXPECT_EQ(2, src.Init(-1, 1, dir, 4096)); // rate 0 has no entry
    EXPECT_EQ(1, src.Init(0, 1, dir + "/nowhere", 4096));
}

// Every stage and converter result has its own text, the converter's stage codes the stage's plus 6.
TEST(SrcResults, EveryCodeHasItsText)
{
    for (int code = 0; code <= QDSP_SRC_LAST_RESULT; ++code)
    {
        EXPECT_STRNE("Unknown result.", QDspSrcResultText(code)) << code;
        for (int other = 0; other < code; ++other)
            EXPECT_STRNE(QDspSrcResultText(other), QDspSrcResultText(code)) << other << " " << code;
    }
    for (int code = 0; code <= QDSP_STAGE_LAST_RESULT; ++code)
        EXPECT_EQ(code == 5 || code == 11, std::strcmp("Unknown result.", QDspSrcStageResultText(code)) == 0) << code;
    EXPECT_STREQ("Unknown result.", QDspSrcResultText(QDSP_SRC_LAST_RESULT + 1));
    EXPECT_STREQ("Unknown result.", QDspSrcResultText(-1));
    EXPECT_STREQ("Unknown result.", QDspSrcStageResultText(QDSP_STAGE_LAST_RESULT + 1));
    EXPECT_EQ(10, QDSP_SRC_STAGE_SHORT_FILE);
    EXPECT_EQ(16, QDSP_SRC_STAGE_NO_MEMORY);
    EXPECT_EQ(18, QDSP_SRC_STAGE_BAD_CHECKSUM);
}

// The buffer cap refuses no shipped chain, even at the largest block request.
TEST(SrcShippedChains, FitTheBufferCapAtTheLargestBlock)
{
    for (int in = 0; in < QDSP_RATE_COUNT; ++in)
        for (int out = 0; out < QDSP_RATE_COUNT; ++out)
        {
            if (in == out || (in >= QDSP_FIRST_DSD_RATE_INDEX && out >= QDSP_FIRST_DSD_RATE_INDEX))
                continue;
            QDspSrc src;
            EXPECT_EQ(0, src.Init(in, out, KORVANE_COEFF_DIR, 65536)) << in << " -> " << out;
        }
}

TEST_F(SrcChain, RatioAndLatencyOfTwoStages)
{
    QDspSrc src;
    ASSERT_EQ(0, Init(src, 48000, 88200, 4096));
    EXPECT_DOUBLE_EQ(1.8375, src.GetRatio());
    // Stage 1: (7 - 1) / 2 = 3 of its output samples, carried through 147/160;
    // stage 2: (295 - 1) / 320.
    EXPECT_DOUBLE_EQ(3.0 * 147.0 / 160.0 + 294.0 / 320.0, src.GetLatency());
}

// Copies share the filter tables but each keeps its own history; a copy assigned over a
// converter of another chain takes the whole of its source.
TEST_F(SrcChain, CopiesRunOnTheirOwn)
{
    const int pairs[][2] = {{48000, 88200}, {176400, 44100}, {192000, 44100}};
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(pair[0]);
        QDspSrc a;
        ASSERT_EQ(0, Init(a, pair[0], pair[1], 4096));
        const uint32_t in = a.GetInputBlockSize();
        const uint32_t out = a.GetOutputBlockSize();
        const std::vector<double> x = Tones({1000, 7000}, 0.4, pair[0], 3 * in);
        QDspSrc b = a;
        QDspSrc d;
        ASSERT_EQ(0, Init(d, 44100, 176400, 4096));
        d = a;
        std::vector<double> ya(3 * out), yb(3 * out), yd(3 * out);
        a.Process(ya.data(), x.data());
        QDspSrc c = a; // a copy made later goes on from the source's history
        for (int k = 1; k < 3; ++k)
            a.Process(ya.data() + k * out, x.data() + k * in);
        for (int k = 0; k < 3; ++k)
        {
            b.Process(yb.data() + k * out, x.data() + k * in);
            d.Process(yd.data() + k * out, x.data() + k * in);
        }
        EXPECT_EQ(0, std::memcmp(ya.data(), yb.data(), sizeof(double) * ya.size()));
        EXPECT_EQ(0, std::memcmp(ya.data(), yd.data(), sizeof(double) * ya.size()));
        std::vector<double> yc(2 * out);
        for (int k = 1; k < 3; ++k)
            c.Process(yc.data() + (k - 1) * out, x.data() + k * in);
        EXPECT_EQ(0, std::memcmp(ya.data() + out, yc.data(), sizeof(double) * yc.size()));
    }
}

} // namespace
