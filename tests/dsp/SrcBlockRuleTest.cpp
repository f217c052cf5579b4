// The converter's block rule, which the filter designer also plans its chains by.
#include <gtest/gtest.h>

#include <vector>

#include "QDspSrcBlocks.h"

TEST(SrcBlockRule, BlocksForRequestsAndChains)
{
    struct Case
    {
        uint32_t request;
        std::vector<uint32_t> ups, downs;
        bool dsdOut;
        uint32_t block;                // 0: refused
        std::vector<uint32_t> lengths; // after each stage but the last
    };
    const Case cases[] = {
        {1000, {2}, {1}, false, 1000, {}},
        {255, {2}, {1}, false, QDSP_SRC_DEFAULT_BLOCK, {}}, // below the bounds: the default
        {65537, {2}, {1}, false, QDSP_SRC_DEFAULT_BLOCK, {}},
        {256, {64}, {1}, true, 256 * 8, {}},               // to DSD: whole bytes
        {1000, {147}, {160}, false, 960 * 2, {}},          // a multiple of the downs, times ceil(160 / 147)
        {300, {1, 1}, {4, 64}, false, 256 * 256, {16384}}, // at least the downs, then times their ratio
        {1000, {2, 147}, {1, 160}, false, 960, {1920}},
        {1000, {65536, 65536}, {1, 1}, false, 0, {}}, // the ups leave 32 bits
        {65536, {4096, 8}, {1, 1}, false, 0, {}},     // a block of 2^31 frames
        {65536, {1024, 1}, {1, 2}, false, 0, {}},     // inter-stage blocks past the cap
        {1000, {}, {}, false, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "request " << c.request << ", " << c.ups.size() << " stages");
        std::vector<uint32_t> lengths;
        EXPECT_EQ(c.block, QDspSrcPlanBlocks(c.request, c.ups, c.downs, c.dsdOut, lengths));
        if (c.block != 0)
        {
            EXPECT_EQ(c.lengths, lengths);
        }
    }
}
