#pragma once
#include <cstdint>

// floor(samples x outRate / inRate) in exact integer arithmetic, saturated at UINT64_MAX;
// 0 for a rate that is not positive.
uint64_t SrcConvertTimeReference(uint64_t samples, int inRate, int outRate);

// floor(frames x outRate / inRate + 2 latency) with the integer part exact, saturated at
// UINT64_MAX; 0 for a rate that is not positive. The end of a target in output samples.
uint64_t SrcTargetLength(uint64_t frames, int inRate, int outRate, double latency);

// A time reference at the target rate moved earlier by the converter's latency, truncated
// to whole samples. A reference smaller than that gives 0 and the library's warning "BWF
// time reference clipped to zero when shifting negative."; an equal one gives 0 silently.
uint64_t SrcShiftTimeReference(uint64_t reference, double latency);

// Padding in input frames for a converter of latency output samples and ratio: 2 ceil(L / R).
uint64_t SrcLatencyPadding(double latency, double ratio);

// The information line on the latency and its padding.
void SrcLogLatency(double latency, uint64_t padding);

// value, saturated at UINT32_MAX.
inline uint32_t SrcCut32(uint64_t value)
{
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}
