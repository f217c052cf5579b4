#pragma once

// The library names rates by index: 0..7 are the PCM rates 44100..384000,
// 8 and 9 the DSD rates 2822400 and 5644800.
enum
{
    QDSP_RATE_COUNT = 10,
    QDSP_FIRST_DSD_RATE_INDEX = 8
};

// 0 for an index outside 0..9.
int QDspRateFromIndex(int index);
// -1 for a rate that is not in the table.
int QDspIndexFromRate(int rate);
// The DSD rates are the ones the modulator and the DSDIFF reader take; long long so that a
// generator's rate is not cut to another value before the test.
bool QDspIsDsdRate(long long rate);
bool QDspIsDsdRateIndex(int index);
