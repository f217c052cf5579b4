/*
 * Sizes the blocks that pass through a chain of rate-changing stages: it multiplies up the
 * factors, rounds the request to a block that every stage can divide, then walks the chain to
 * record and bound the block between each pair of stages.
 */
#include "QDspSrcBlocks.h"

#include <cmath>

namespace
{
const uint64_t kMaxBlock = (uint64_t)1 << 31;
}

uint32_t QDspSrcPlanBlocks(uint32_t request, const std::vector<uint32_t>& ups, const std::vector<uint32_t>& downs,
                           bool dsdOut, std::vector<uint32_t>& lengths)
{
    lengths.clear();
    if (ups.empty() || ups.size() != downs.size())
        return 0;
    uint64_t up = 1;
    uint64_t down = 1;
    for (size_t i = 0; i < ups.size(); ++i)
    {
        up *= ups[i];
        down *= downs[i];
        if (up > UINT32_MAX || down > UINT32_MAX || up == 0 || down == 0)
            return 0;
    }

    uint64_t b = request;
    if (b < QDSP_SRC_MIN_BLOCK || b > QDSP_SRC_MAX_BLOCK)
        b = QDSP_SRC_DEFAULT_BLOCK;
    if (b < down)
        b = down;
    // For 147/160 and a request of 32896, the cut gives 205 * 160 = 32800, ceil(160 / 147) = 2
    // doubles it to 65600, and the stage then yields 60270.
    b = b / down * down;
    if (up > down)
    {
        if (dsdOut)
            b *= 8;
    }
    else
        b *= (uint64_t)std::ceil((double)down / (double)up);
    if (b == 0 || b >= kMaxBlock)
        return 0;

    uint64_t len = b;
    uint64_t total = 0;
    for (size_t i = 0; i < ups.size(); ++i)
    {
        len = len * ups[i] / downs[i];
        if (len == 0 || len >= kMaxBlock)
            return 0;
        if (i + 1 < ups.size())
        {
            lengths.push_back((uint32_t)len);
            total += len;
        }
    }
    if (total > QDSP_SRC_MAX_BUFFERS)
        return 0;
    return (uint32_t)b;
}
