/*
 * Translates between sample rates and their indexes through one table, whose order must agree with
 * the constants in the header.
 */
#include "QDspRateIndex.h"

namespace
{
const int kRates[QDSP_RATE_COUNT] = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000, 2822400, 5644800};
}

int QDspRateFromIndex(int index)
{
    // The cast turns a negative index into a huge value, so one comparison covers both ends.
    return (unsigned)index < QDSP_RATE_COUNT ? kRates[index] : 0;
}

int QDspIndexFromRate(int rate)
{
    for (int i = 0; i < QDSP_RATE_COUNT; ++i)
        if (kRates[i] == rate)
            return i;
    return -1;
}

bool QDspIsDsdRate(long long rate)
{
    for (int i = QDSP_FIRST_DSD_RATE_INDEX; i < QDSP_RATE_COUNT; ++i)
        if (kRates[i] == rate)
            return true;
    return false;
}

bool QDspIsDsdRateIndex(int index)
{
    return index >= QDSP_FIRST_DSD_RATE_INDEX && index < QDSP_RATE_COUNT;
}
