#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

#include "QDspDffFile.h"
#include "QDspNChAudioBuffer.h"
#include "QDspScalarAudioBuffer.h"
#include "QDspSink.h"
#include "QDspSrc.h"
#include "SrcBlockWorker.h"
#include "SrcConversionBase.h"

class SrcConfigurationD2P;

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
class SrcConversionD2P : public SrcConversionBase
{
public:
    SrcConversionD2P(wxEvtHandler* handler, SrcConfigurationD2P* configuration);
    ~SrcConversionD2P() override;

    // Bytes of one channel, bytes[i] holding samples 8i to 8i + 7 (the earliest in bit 7),
    // every stride-th byte from in, to +1.0 (set bit) and -1.0 (clear bit).
    static void UnpackBits(double* out, const unsigned char* in, uint32_t bytes, int stride);

protected:
    bool BeginJob(int job) override;
    bool ReadBlock(int job) override;
    bool WriteBlock(int job) override;
    bool EndJob(int job) override;
    bool ProcessChannel(int job, int channel) override;

private:
    void TransferStartTime(int job, int channels);
    void ClearSources();
    bool InputExhausted() const;
    uint64_t JobLength() const;

    std::vector<QDspDffFile> m_sources;
    std::vector<QDspSrc> m_resamplers;
    QDspSink m_sink;
    QDspScalarAudioBuffer<char> m_bytes;      // one block of every source, as byte frames, source after source
    std::vector<uint32_t> m_channelFirstByte; // per channel: its first byte in m_bytes
    std::vector<int> m_channelStride;         // per channel: the channel count of its source
    QDspNChAudioBuffer<double> m_unpacked;    // channels x I samples of +-1.0
    // channels x O frames: the channel threads fill one while the writer writes the other.
    QDspNChAudioBuffer<double> m_resampled[2];
    int m_current;
    uint64_t m_blocksRead;
    uint64_t m_longestInput; // DSD samples

    // The current job.
    const SrcConfigurationD2P* m_d2p;
    int m_dsdRate;
    int m_outRate;
    double m_latency;
    uint32_t m_inputBlock; // DSD samples per block, a multiple of 8
    uint64_t m_maxBlocks;

    // Writes a converted block while the next one is read and converted; last, so that it
    // ends before what its task uses goes.
    SrcBlockWorker m_writer;
};
