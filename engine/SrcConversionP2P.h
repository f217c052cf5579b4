#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

#include "QDspNChAudioBuffer.h"
#include "QDspSink.h"
#include "QDspSource.h"
#include "QDspSrc.h"
#include "SrcConversionBase.h"

class SrcConfigurationP2P;

// Runs a PCM-to-PCM configuration: per job the inputs are read through one source,
// every channel is resampled by a converter of its own when the input rate differs
// from the target rate (on the channel threads), and the targets are written through
// one sink with the configuration's format, gain and dither. The first input's bext
// record, string tags and ID3 tag go to the targets.
//
// Latency: a job with a converter of latency L output samples and ratio R reads
// 2 ceil(L / R) silent frames past the end of its inputs and its targets end after
// floor(N R + 2 L) frames, N counting those silent frames; a job without one writes
// exactly N frames. A target is never longer than what was written (abort, failure).
//
// A job fails (no job-done event, a logged error) when it cannot begin, when reading
// or writing fails, or when its targets cannot be finished; the next job still runs.
//
// bufferSize and coefficientDir (of the base) are set after construction and before
// Create; a block size outside SRC_MIN_BLOCK_SIZE to SRC_MAX_BLOCK_SIZE fails every job. BeginJob, ReadBlock,
// WriteBlock and EndJob run on the conversion thread, ProcessChannel(c) on channel c's thread; the source's reads and
// the sink's writes of a job with converters run on two workers beside them, one block ahead and one block behind, and
// EndJob waits for both.
class SrcConversionP2P : public SrcConversionBase
{
public:
    SrcConversionP2P(wxEvtHandler* handler, SrcConfigurationP2P* configuration);
    ~SrcConversionP2P() override;

protected:
    bool BeginJob(int job) override;
    bool ReadBlock(int job) override;
    bool WriteBlock(int job) override;
    bool EndJob(int job) override;
    bool ProcessChannel(int job, int channel) override;

private:
    void TransferMetadata(int job, int channels, int inRate);
    bool ReadPipelined(int job);
    bool WritePipelined(int job);
    uint64_t JobLength() const;

    QDspSource m_source;
    std::vector<QDspSrc> m_resamplers;
    QDspSink m_sink;
    QDspNChAudioBuffer<double>* m_inputBlock; // the source's block
    // With converters the next block is read while the channel threads convert a copy of
    // the current one, and a converted block is written while the next one converts.
    QDspNChAudioBuffer<double> m_inputCopy;
    QDspNChAudioBuffer<double> m_outputBlocks[2];
    int m_current;              // the output block the channel threads fill
    uint64_t m_blocksDelivered; // blocks handed to the channel threads in the job
    uint64_t m_blockCount;      // of the source, padding included
    int m_sourceRate;

    // The current job.
    const SrcConfigurationP2P* m_p2p;
    int m_inRate;
    int m_outRate;
    double m_latency;

    // Last, so that they end before what their tasks use goes.
    SrcBlockWorker m_reader;
    SrcBlockWorker m_writer;
};
