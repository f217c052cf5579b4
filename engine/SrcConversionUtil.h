#pragma once
#include <cstdint>
#include <string>

#include <wx/string.h>

// Steps that the conversions share.

// Appends nothing and returns false when the path cannot be converted for the library
// (SrcMultiBytePath has logged it); otherwise stores the converted path in out.
bool SrcPathToBytes(const wxString& path, std::string& out);

// A time reference at the target rate moved earlier by the converter's latency, truncated
// to whole samples. A reference smaller than that gives 0 and the library's warning "BWF
// time reference clipped to zero when shifting negative."; an equal one gives 0 silently.
uint64_t SrcShiftTimeReference(uint64_t reference, double latency);

// Padding in input frames for a converter of latency output samples and ratio: 2 ceil(L / R).
uint64_t SrcLatencyPadding(double latency, double ratio);

// The information line on the latency and its padding.
void SrcLogLatency(double latency, uint64_t padding);
