#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "QDspNChAudioBuffer.h"
#include "QDspSink.h"
#include "QDspSource.h"
#include "QDspSrc.h"
#include "SrcBlockWorker.h"
#include "SrcJob.h"
#include "SrcJobFiles.h"
#include "SrcJobIo.h"
#include "SrcMultiProcessing.h"

class SrcConfigurationP2P;

// One PCM-to-PCM job's state, from its opened files to its finished targets: the source, a
// converter per channel when the rates differ, the sink, and with converters the reader and
// writer workers that run one block ahead and one block behind. A conversion keeps one per
// job that may run at once and uses it again for the next job.
//
// Begin, ReadBlock, WriteBlock and End belong to one thread; ProcessChannel(c) of a block may
// run on channel c's own thread, all channels at once, between that block's ReadBlock and
// WriteBlock.
class SrcP2PJob : public SrcJob
{
public:
    using Settings = SrcJobSettings<SrcConfigurationP2P>;

    SrcP2PJob();
    ~SrcP2PJob() override;

    // The converters and the inputs, nothing that another job sees, and then the targets: a job
    // opens in these two steps; false (logged) when it cannot begin.
    bool Open(const Settings& settings, int job, const SrcJobFiles& files);
    // The targets, and the metadata carried over; draws the dither seeds.
    bool OpenTargets(int job, const SrcJobFiles& files) override;
    // The channels that ProcessChannel converts: none when the rates are the same.
    int ChannelCount() const override { return static_cast<int>(m_resamplers.size()); }
    bool ReadBlock(int job) override;
    bool ProcessChannel(int channel) override;
    bool WriteBlock(int job) override;
    // Waits for the workers and finishes the targets, kept only when ok and not stopped (see
    // SrcFinishTargets); lets the converters go. True when the job is done.
    bool End(int job, bool ok, bool stopped) override;
    // End, with the targets finished on a worker of their own (their sink set aside, the other
    // one taken for the next job) while the caller goes on; done(kept) comes from that worker.
    void EndLater(int job, bool ok, bool stopped, std::function<void(bool)> done) override;
    bool Failed() const override { return m_targets.Failed(); }
    // After the last job: the reader and writer threads end (SrcBlockWorker::LetGo).
    void LetWorkersGo() override;
    const SrcJobFigures& Figures() const override { return m_targets.Figures(); }

private:
    // false when a target refuses a tag (the line is logged).
    bool TransferMetadata(int job, int channels, int inRate);
    bool ReadPipelined(int job);
    bool WritePipelined(int job);
    SrcJobFigures BlockFigures(uint64_t frames, uint64_t done, uint64_t total) const;
    uint64_t JobLength() const;
    // The reader's and the writer's last tasks are done; a failed write fails the job.
    void WaitForWorkers(int job);
    // The job is done with its converters; they stay for the next job to reuse.
    void DropConverters();

    Settings m_settings;
    QDspSource m_source;
    std::vector<QDspSrc> m_resamplers;
    std::vector<QDspSrc> m_spareConverters; // the last job's, for the next one to copy into
    // With converters the next block is read while the channels convert the current one,
    // handed over by the source (SwapBlock), and a converted block is written while the next
    // one converts.
    QDspNChAudioBuffer<double> m_inputBlock;
    QDspNChAudioBuffer<double> m_outputBlocks[2];
    int m_current;              // the output block the channels fill
    uint64_t m_blocksDelivered; // blocks handed to the channels in the job
    uint64_t m_blockCount;      // of the source, padding included
    int m_sourceRate;
    int m_inRate;
    int m_outRate;
    int m_sinkBlock;
    double m_latency;

    // Last, so that their workers end before what their tasks use goes.
    SrcJobTargets m_targets;
    SrcBlockWorker m_reader;
};
