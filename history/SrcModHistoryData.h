#pragma once
#include <memory>

#include "SrcModHistoryPoint.h"

// Everything a modulation level history holds, as the store keeps it and the .mlh file
// carries it. Records are interleaved by channel: point p of channel c is record
// p * channels + c. Invariants (kept by the store and by the file reader): channels >= 1,
// growthStep >= 1, 0 <= recordCount <= capacity, records holds capacity entries (null only
// when capacity is 0) and those from recordCount on are empty.
struct SrcModHistoryData
{
    int channels = 1;
    int samplesPerPoint = 0; // modulator output samples per point
    int sampleRate = 0;      // modulator output rate, Hz
    int capacity = 0;        // records allocated
    int growthStep = 1;      // records added when the array grows
    int recordCount = 0;     // records filled
    int viewPosition = 0;    // record index that anchors the view; not bounded by the store
    int levelZoom = 100;     // percent
    int timeZoom = 100;      // percent
    std::unique_ptr<SrcModHistoryPoint[]> records;
};
