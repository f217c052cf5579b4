/*
 * Maps sample rates to table positions and back, giving 0 or -1 when there is no match.
 */
#include "QDspRateIndex.h"

namespace {
const int kRates[QDSP_RATE_COUNT] = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000, 2822400, 5644800};
}

int QDspRateFromIndex(int index)
{
    // As unsigned, a negative index becomes huge and fails the same test.
    return (unsigned)index < QDSP_RATE_COUNT ? kRates[index] : 0;
}

int QDspIndexFromRate(int rate)
{
    for (int i = 0; i < QDSP_RATE_COUNT; ++i)
        if (kRates[i] == rate)
            return i;
    return -1;
}
