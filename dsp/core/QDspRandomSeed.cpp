/*
 * Hands out 32-bit seeds, either from the clock and rand() or, with fixed seeds on, from a table.
 * The state is three process-wide atomics, so any thread may draw or switch. For a repeatable run
 * the switch and the position must be set before the first draw.
 */
#include "QDspRandomSeed.h"

#include <sys/time.h>

#include <atomic>
#include <cstdlib>

namespace
{
// Only reproducibility is asked of these values; entries 0-4, 32 and 63 are the documented ones.
const uint32_t kFixedSeeds[64] = {
    0xAFB66B25, 0x9DD12457, 0xA1005745, 0x64C718EB, 0x9C4211C3, 0x3E8A51D7, 0x5B0C9F21, 0xC7E2146B,
    0x1D93A6F5, 0x8F4B0C39, 0x72E5D18A, 0x0BA6F47D, 0xE39C2850, 0x46D17BE3, 0xB25F093C, 0x6C38E1A7,
    0x9A07C45E, 0x2FE8B613, 0xD4716A9C, 0x58B3F02D, 0x07CE95B8, 0xF16A3D42, 0x8D2590E7, 0x3B94C76A,
    0xC51E08F3, 0x67AB3C15, 0x1E4DF9A8, 0xA9C2651B, 0x4F3087DE, 0xE6B91C24, 0x92D54E7F, 0x350A8BC1,
    0xE1F425A8, 0x7D6C13F9, 0x08B9E46C, 0xCB278A35, 0x54E0F7B2, 0xB1936D0E, 0x2A5CC197, 0x9F0E3852,
    0x63A7D4E9, 0x16F2806B, 0xDA4B5F3C, 0x4C8E19A1, 0xF8356C07, 0x0E91B7D4, 0x87D22A5F, 0x3F6BE890,
    0xC0384D1B, 0x5A1F96E6, 0xE7C40B73, 0x29B57FC8, 0x9468E23D, 0x71CD0596, 0x0D2AB86F, 0xBE7F41D2,
    0x480396AB, 0xD35CEA14, 0x6EB12F89, 0x13E47C50, 0xAA26D9F7, 0x3C9B0E6E, 0xF5705B23, 0x60D644A4,
};

std::atomic<bool> g_fixedSeeds{false};
std::atomic<bool> g_regressionTest{false};
std::atomic<unsigned> g_seedPosition{0};
} // namespace

uint32_t QDspRandomSeed()
{
    if (g_fixedSeeds.load())
        return kFixedSeeds[g_seedPosition.fetch_add(1) % 64];
    // fetch_add gives each concurrent caller its own place. The counter may wrap: 2^32 is a
    // multiple of 64, so the cycle goes on unbroken.
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    uint32_t x = static_cast<uint32_t>(tv.tv_sec) ^ static_cast<uint32_t>(tv.tv_usec) ^ static_cast<uint32_t>(rand());
    // Each shift spreads high bits downwards: 0x80000000 becomes 0x80008000, 0x80808080,
    // 0x88888888, 0xAAAAAAAA and finally 0xFFFFFFFF. Every step is reversible, so different inputs
    // keep different results.
    x ^= x >> 16;
    x ^= x >> 8;
    x ^= x >> 4;
    x ^= x >> 2;
    x ^= x >> 1;
    return x;
}

void QDspSetFixedSeeds(bool on)
{
    g_fixedSeeds.store(on);
}

bool QDspHasFixedSeeds()
{
    return g_fixedSeeds.load();
}

unsigned QDspSeedPosition()
{
    return g_seedPosition.load();
}

void QDspSetSeedPosition(unsigned position)
{
    g_seedPosition.store(position);
}

void QDspSetRegressionTestMode(bool on)
{
    g_regressionTest.store(on);
    // Leaves the seed position where it was.
    QDspSetFixedSeeds(on);
}

bool QDspIsRegressionTestMode()
{
    return g_regressionTest.load();
}
