#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>
#include <wx/thread.h>

#include "QDspDeltaSigmaBase.h"
#include "QDspDffFile.h"
#include "QDspDsStatus.h"
#include "QDspNChAudioBuffer.h"
#include "QDspScalarAudioBuffer.h"
#include "QDspSource.h"
#include "QDspSrc.h"
#include "QDspSrcStage.h"
#include "SrcBlockWorker.h"
#include "SrcJob.h"
#include "SrcJobConverter.h"
#include "SrcJobFiles.h"
#include "SrcJobIo.h"
#include "SrcModHistoryReport.h"
#include "SrcMultiProcessing.h"
#include "SrcSemaphore.h"

class QDspChannelsChunk;
class SrcConfigurationP2D;

// One PCM-to-DSD job's state, from its opened inputs to its finished targets: the source, a
// piece converter and a modulator per channel, the DSDIFF targets, the DSD blocks and the
// job's figures. A conversion keeps one per job that may run at once and uses it again for
// the next job.
//
// Open, OpenTargets, ReadBlock, WriteBlock and End belong to one thread. Between a block's
// ReadBlock and WriteBlock its channels are processed either by ProcessChannel on two threads
// a channel, all at once, or by ProcessBlock on the calling thread and a few workers of the job.
class SrcP2DJob : public SrcJob
{
public:
    enum
    {
        RESET_THRESHOLD = 24,
        HISTORY_POINT_SAMPLES = 65536,
        // Most DSD samples of one piece of a channel's block (unless one period of the
        // converter's chain gives more): small enough to stay in the core's cache.
        PIECE_SAMPLES = 1 << 17,
        // Converted pieces a channel holds: how far its converter may run ahead.
        PIECE_SLOTS = 3,
        // Byte frames interleaved and written at a time.
        WRITE_FRAMES = 1 << 16
    };

    // What every job of a run is made with; read only while jobs run.
    struct Settings : SrcJobSettings<SrcConfigurationP2D>
    {
        // Where the job reports its history, or null: set only for a run with history on.
        SrcModHistoryReport* history = nullptr;
    };

    SrcP2DJob();
    ~SrcP2DJob() override;

    // The converters, the DSD blocks and the inputs: nothing that another job sees. False
    // (logged) when the job cannot begin.
    bool Open(const Settings& settings, int job, const SrcJobFiles& files);
    // The modulators, which draw the dither seeds, the targets and the history; false (logged,
    // the targets made so far removed) when the job cannot begin.
    bool OpenTargets(int job, const SrcJobFiles& files) override;
    int ChannelCount() const override { return static_cast<int>(m_modulators.size()); }
    bool ReadBlock(int job) override;
    // Threads 0 to n - 1 modulate channel c, threads n to 2n - 1 convert it, all at once.
    bool ProcessChannel(int thread) override;
    // Every channel of the block, on the calling thread and on threads - 1 workers of the job's
    // own (fewer when the channels are fewer), each channel converted and modulated on one thread.
    bool ProcessBlock(int threads);
    // ProcessBlock with up to two threads a processor over the jobs at once: a job's channels then
    // still share the processors of the jobs that end first, which one thread a processor leaves idle.
    bool ProcessSideBlock(int jobsAtOnce) override;
    // Writes the block and reports the modulators; false after the last block, or when writing
    // failed (Failed).
    bool WriteBlock(int job) override;
    // Cuts the targets to length and closes them, or removes them all when !ok, the job failed
    // or was stopped; reports the job's end with its kept target and lets the job's state go.
    // True when the targets are kept.
    bool End(int job, bool ok, bool stopped) override;
    bool Failed() const override { return m_failed; }
    bool RecordsHistory() const { return m_recordHistory; }
    const SrcJobFigures& Figures() const override { return m_figures; }
    // After the last job: the workers' threads end (SrcBlockWorker::LetGo).
    void LetWorkersGo() override;

    // See SrcConversionP2D.
    static uint32_t ChoosePieceFrames(uint32_t block, const std::vector<uint32_t>& up,
                                      const std::vector<uint32_t>& down, uint64_t maxSamples);
    static uint64_t ChainLength(uint64_t frames, const std::vector<uint32_t>& up, const std::vector<uint32_t>& down);
    static std::string CommentText();
    static QDspChannelsChunk* BuildChannelsChunk(const SrcConfigurationP2D& config, int channels);

private:
    // One channel's converter: the stages of the job's converter, the blocks between them
    // sized for one piece, and the slots that hand converted pieces to the modulator, piece
    // p in slot p mod PIECE_SLOTS; free counts the slots the converter may fill, ready the
    // pieces the modulator may take.
    struct PieceConverter
    {
        std::vector<QDspSrcStage> stages;
        std::vector<QDspScalarAudioBuffer<double>> between;
        std::vector<QDspScalarAudioBuffer<double>> slots;
        std::vector<uint32_t> slotSamples;
        std::unique_ptr<SrcSemaphore> free;
        std::unique_ptr<SrcSemaphore> ready;
    };

    bool MakeConverters(const QDspSrc& prototype, int channels);
    // Converts piece `piece` (from input frame first) of a channel's block into its slot.
    void ConvertPiece(PieceConverter& converter, const double* in, uint32_t first, uint32_t piece);
    // The two halves of ProcessChannel, on two threads of the block step, piece by piece.
    void ConvertPieces(PieceConverter& converter, const double* in);
    void ModulatePieces(PieceConverter& converter, QDspDeltaSigmaBase& modulator, char* out, uint64_t& resetEnd);
    // Modulates converted piece `piece` to out at samples, which it advances; a piece that resets
    // the modulator sets resetEnd to its end.
    void ModulatePiece(const PieceConverter& converter, uint32_t piece, QDspDeltaSigmaBase& modulator, char* out,
                       uint64_t& samples, uint64_t& resetEnd);
    // Both halves on one thread, piece after piece.
    void ProcessChannelAlone(size_t c);
    bool OpenTargetFiles(const std::vector<std::string>& paths, const std::vector<int>& targetChannels);
    void ClearStages();
    void UpdateHistory();
    void ReportModulatorResets();
    // Removes the targets opened so far; false, for OpenTargets to return.
    bool DiscardTargets();

    Settings m_settings;
    QDspScalarAudioBuffer<const QDspDsStatus*> m_statuses;
    QDspSource m_source;
    std::vector<PieceConverter> m_converters;
    std::vector<QDspDeltaSigmaBase*> m_modulators; // owned
    // Per channel, DSD samples into the block at the end of the last piece that reset the
    // modulator: what the reset warning names, rather than the end of the block read.
    std::vector<uint64_t> m_resetEnds;
    std::vector<QDspDffFile> m_targets;
    QDspNChAudioBuffer<char> m_dsd;            // channel c, byte i: samples 8i..8i+7, earliest in bit 7
    QDspScalarAudioBuffer<char> m_interleaved; // up to WRITE_FRAMES byte frames, one byte per channel

    int m_inRate;
    int m_dsdRate;
    double m_latency;
    uint32_t m_inputBlock;      // input frames per block
    uint32_t m_outputBlock;     // DSD samples per block
    uint32_t m_pieceFrames;     // input frames per piece, dividing the block
    uint32_t m_pieceSamples;    // DSD samples per full piece
    uint32_t m_blockPieces;     // pieces of the current block that reach the target's kept length
    std::vector<uint32_t> m_up; // the converter's stages' factors
    std::vector<uint32_t> m_down;
    uint64_t m_byteFramesWritten; // to every target
    bool m_recordHistory;         // the job reports its history
    uint64_t m_historyPoints;     // appended in the job
    uint64_t m_historyPointLimit; // whole points within the job's target length
    bool m_failed;
    SrcJobFigures m_figures;

    // Last, so that they end before what their tasks use goes.
    std::vector<std::unique_ptr<SrcBlockWorker>> m_workers;
};
