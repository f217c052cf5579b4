#pragma once
#include <cstdint>

#include <wx/string.h>

// Size estimate of an output file, all saturating at UINT64_MAX (their sums too, through
// QDspSaturatingAdd) so that no length, rate or format can wrap a figure below a limit.
// Bits per second of one target channel: rate x bits, multiplied as float, truncated.
uint64_t SrcTargetBitsPerSecond(int rate, float bitsPerSample);
// floor(frames x bitsPerSecond x channels / (8 x rate)); UINT64_MAX for a rate <= 0.
uint64_t SrcEstimateTargetFileSize(uint64_t frames, uint64_t bitsPerSecond, uint64_t channels, int rate);
// Room for headers and metadata per output file: added to the data size when it
// is compared with the container's limit and when the disk space is counted.
const uint64_t kTargetFileMargin = 524288;

// 1024-based with two decimals: "%.2f B", "kB", "MB", "GB"; a unit is used only above its size.
wxString SrcFormatByteSize(uint64_t bytes);
