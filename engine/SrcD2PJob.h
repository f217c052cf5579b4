#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "QDspDffFile.h"
#include "QDspNChAudioBuffer.h"
#include "QDspScalarAudioBuffer.h"
#include "QDspSrc.h"
#include "SrcJob.h"
#include "SrcJobFiles.h"
#include "SrcJobIo.h"
#include "SrcMultiProcessing.h"

class SrcConfigurationD2P;

// One DSD-to-PCM job's state, from its opened inputs to its finished targets: the DSDIFF
// sources, a converter per channel, the blocks and the sink with its writer one block behind.
// A conversion keeps one per job that may run at once and uses it again for the next job.
//
// Open, OpenTargets, ReadBlock, WriteBlock and End belong to one thread; ProcessChannel(c) of a
// block may run on channel c's own thread, all channels at once, between that block's
// ReadBlock and WriteBlock.
class SrcD2PJob : public SrcJob
{
public:
    using Settings = SrcJobSettings<SrcConfigurationD2P>;

    SrcD2PJob();
    ~SrcD2PJob() override;

    // Bytes of one channel, bytes[i] holding samples 8i to 8i + 7 (the earliest in bit 7),
    // every stride-th byte from in, to +1.0 (set bit) and -1.0 (clear bit).
    static void UnpackBits(double* out, const unsigned char* in, uint32_t bytes, int stride);

    // The converters, the inputs and the blocks: nothing that another job sees. False (logged)
    // when the job cannot begin.
    bool Open(const Settings& settings, int job, const SrcJobFiles& files);
    // The targets, and the start time carried over; draws the dither seeds.
    bool OpenTargets(int job, const SrcJobFiles& files) override;
    int ChannelCount() const override { return static_cast<int>(m_resamplers.size()); }
    // Reads the next block of every input.
    bool ReadBlock(int job) override;
    bool ProcessChannel(int channel) override;
    bool WriteBlock(int job) override;
    // Waits for the writer and finishes the targets, kept only when ok and not stopped (see
    // SrcFinishTargets); lets the inputs go. True when the job is done.
    bool End(int job, bool ok, bool stopped) override;
    // End, with the targets finished on a worker of their own while the caller goes on;
    // done(kept) comes from that worker.
    void EndLater(int job, bool ok, bool stopped, std::function<void(bool)> done) override;
    bool Failed() const override { return m_targets.Failed(); }
    // After the last job: the writer and finisher threads end.
    void LetWorkersGo() override { m_targets.LetWorkersGo(); }
    const SrcJobFigures& Figures() const override { return m_targets.Figures(); }

private:
    bool OpenSources(int job, const SrcJobFiles& files, uint64_t padding);
    void TransferStartTime(int job, int channels);
    void ClearSources();
    bool InputExhausted() const;
    uint64_t JobLength() const;

    Settings m_settings;
    std::vector<QDspDffFile> m_sources;
    std::vector<QDspSrc> m_resamplers;
    QDspScalarAudioBuffer<char> m_bytes;      // one block of every source, as byte frames, source after source
    std::vector<uint32_t> m_channelFirstByte; // per channel: its first byte in m_bytes
    std::vector<int> m_channelStride;         // per channel: the channel count of its source
    QDspNChAudioBuffer<double> m_unpacked;    // channels x I samples of +-1.0
    // channels x O frames: the channels fill one while the writer writes the other.
    QDspNChAudioBuffer<double> m_resampled[2];
    int m_current;
    uint64_t m_blocksRead;
    uint64_t m_longestInput; // DSD samples
    int m_dsdRate;
    int m_outRate;
    double m_latency;
    uint32_t m_inputBlock; // DSD samples per block, a multiple of 8
    uint32_t m_outputBlock;
    uint64_t m_maxBlocks;

    // Last, so that its workers end before what their tasks use goes.
    SrcJobTargets m_targets;
};
