#pragma once
#include <cstdint>

// One channel's values for one history point. The .mlh file stores the same three fields
// in this order, 12 bytes a record.
struct SrcModHistoryPoint
{
    float inputLevel;      // modulator input level, dB SACD
    float modulationLevel; // modulation level, dB SACD
    uint32_t resets;       // modulator resets during the point
};

// What a record holds before a point was written to it.
constexpr SrcModHistoryPoint kEmptyModHistoryPoint = {-200000.0f, -200000.0f, 0u};
