#pragma once
#include <cstdint>
#include <vector>

// Block sizes in input frames that the converter takes as a request; a request outside
// them gets the default.
enum
{
    QDSP_SRC_MIN_BLOCK = 256,
    QDSP_SRC_MAX_BLOCK = 65536,
    QDSP_SRC_DEFAULT_BLOCK = 32896
};

// The buffer cap (256 MB of doubles) keeps an untrusted architecture file from chaining
// stages whose blocks need gigabytes; the largest shipped chain needs about 5.5 million
// frames.
enum
{
    QDSP_SRC_MAX_BUFFERS = 1 << 25
};

// The block rule of a chain whose stage i converts by ups[i] / downs[i] (as many of each,
// none 0), shared by the converter and the filter designer that plans its chains. The input
// block is the request (the default outside QDSP_SRC_MIN_BLOCK..QDSP_SRC_MAX_BLOCK), at least
// the product D of the downs and cut to a multiple of it, so every stage divides exactly; then
// times 8 when the chain interpolates to a DSD rate (whole bytes), or times ceil(D / U) when
// it does not interpolate. Returns that block and fills lengths with the block after each
// stage but the last; 0 (lengths unspecified) when a product leaves 32 bits, a block is 0 or
// 2^31 frames or more, or the inter-stage blocks together exceed QDSP_SRC_MAX_BUFFERS.
uint32_t QDspSrcPlanBlocks(uint32_t request, const std::vector<uint32_t>& ups, const std::vector<uint32_t>& downs,
                           bool dsdOut, std::vector<uint32_t>& lengths);
