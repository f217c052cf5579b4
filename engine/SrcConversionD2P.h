#pragma once
#include <cstdint>

#include "SrcConfigurationD2P.h"
#include "SrcD2PJob.h"
#include "SrcSlotConversion.h"

// Runs a DSD-to-PCM configuration: per job the DSDIFF inputs are read block by block,
// every bit becomes a sample of +1.0 or -1.0 (the most significant bit first), every
// channel is resampled to the target rate by a converter of its own (on the channel
// threads), and the targets are written through one sink with the configuration's
// format, gain and quantizer. When the first input has a start time and the target is
// WAV or RF64, the targets get a bext record with that time at the target rate.
//
// Latency: every input is followed by 2 ceil(L / R) samples of DSD silence, and the
// targets end after floor(N R + 2 L) frames, N the longest input without that tail; a
// target is never longer than what was written. A job always ends: after every input
// and its tail, at a failed read, or at the latest after ceil((N + tail) / I) + 1 blocks
// of I samples. A job fails (logged, no job-done event) when it cannot begin, or a read,
// a write or finishing the targets fails.
//
// Block size and coefficient directory are set after construction and before Create.
// BeginJob, ReadBlock, WriteBlock and EndJob run on the conversion thread,
// ProcessChannel(c) on channel c's thread; the sink's writes run one block behind on a
// worker, and EndJob waits for the last.
//
// A batch of several jobs runs up to one a processor of them side by side (SrcBatchScheduler::DefaultWidth),
// fewer when they have many channels (at most 32 channels at once), each on a thread of its own with its
// channels one after another on that thread, unless a target of one job is another's target
// or input: then one after another.
class SrcConversionD2P : public SrcSlotConversion<SrcD2PJob, SrcConfigurationD2P>
{
public:
    SrcConversionD2P(wxEvtHandler* handler, SrcConfigurationD2P* configuration);
    ~SrcConversionD2P() override;

    // Bytes of one channel, bytes[i] holding samples 8i to 8i + 7 (the earliest in bit 7),
    // every stride-th byte from in, to +1.0 (set bit) and -1.0 (clear bit).
    static void UnpackBits(double* out, const unsigned char* in, uint32_t bytes, int stride)
    {
        SrcD2PJob::UnpackBits(out, in, bytes, stride);
    }
};
