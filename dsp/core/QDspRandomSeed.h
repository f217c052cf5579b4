#pragma once
#include <cstdint>

// 32-bit seeds for the dither and modulator noise generators and the random
// digits of originator references. With fixed seeds on, they come from a
// 64-entry table in a cycle shared by all threads, so runs are reproducible.
uint32_t QDspRandomSeed();
void QDspSetFixedSeeds(bool on);
bool QDspHasFixedSeeds();
// The place in the fixed cycle of the next seed, and a move to another place: a job that
// failed before it drew its seeds leaves the later jobs theirs.
unsigned QDspSeedPosition();
void QDspSetSeedPosition(unsigned position);

// Regression-test mode: fixed seeds and no time-dependent PEAK chunk. Set once,
// before any conversion, and never switched off again.
void QDspSetRegressionTestMode(bool on);
bool QDspIsRegressionTestMode();
