/*
 * Carries one PCM-to-DSD job from its input files to finished targets. Open takes the block sizes
 * from the run's converter, makes the per-channel converters and buffers and opens the source;
 * OpenTargets then adds the modulators, the targets and, if wanted, the history. For each block,
 * ReadBlock decides how many pieces are worth processing, the channel step fills m_dsd from them,
 * and WriteBlock passes m_dsd to the targets and counts the byte frames written. End limits the
 * target length by that count, and m_failed keeps a read or write failure until then.
 */
#include "SrcP2DJob.h"

#include <algorithm>

#include "QDspInterpolDs.h"
#include "SrcConfigurationP2D.h"
#include "SrcJobConverter.h"
#include "SrcJobIo.h"
#include "SrcJobLimits.h"
#include "SrcJobTiming.h"
#include "SrcLogMessage.h"

SrcP2DJob::SrcP2DJob()
    : m_inRate(0), m_dsdRate(0), m_latency(0.0), m_inputBlock(0), m_outputBlock(0), m_pieceFrames(0), m_pieceSamples(0),
      m_blockPieces(0), m_byteFramesWritten(0), m_recordHistory(false), m_historyPoints(0), m_historyPointLimit(0),
      m_failed(false)
{
}

SrcP2DJob::~SrcP2DJob()
{
    // Member order alone is not enough here: ClearStages deletes the modulators in the
    // destructor's body, before any member is destroyed, so the workers whose tasks use them have
    // to go first.
    LetWorkersGo();
    m_workers.clear();
    ClearStages();
}

void SrcP2DJob::LetWorkersGo()
{
    for (const std::unique_ptr<SrcBlockWorker>& worker : m_workers)
        worker->LetGo();
}

bool SrcP2DJob::Open(const Settings& settings, int job, const SrcJobFiles& files)
{
    // The object is used for job after job, so whatever an earlier job left, even one that failed
    // halfway through opening, is dropped before the new settings apply.
    ClearStages();
    m_settings = settings;
    m_recordHistory = false;
    m_latency = 0.0;
    m_byteFramesWritten = 0;
    m_failed = false;
    m_figures = SrcJobFigures();
    if (!SrcCheckJobLimits(*settings.mode, files))
        return false;
    const SrcConfigurationP2D& config = *settings.config;
    m_dsdRate = config.GetTargetRate();
    m_inRate = files.inRate;
    const int channels = files.channels;

    // Worked out from the shared converter but used after the source is open; the inner scope ends
    // this job's hold on that converter in between.
    uint64_t padding = 0;
    {
        // The run's, made for the block (which sets the block sizes and the latency) and only
        // copied from: its whole-block buffers are what the pieces avoid.
        const std::shared_ptr<const QDspSrc> made = settings.converters->Get(
            m_inRate, m_dsdRate, settings.coefficientDir, static_cast<uint32_t>(settings.bufferSize), *settings.mode);
        if (!made)
            return false;
        const QDspSrc& prototype = *made;
        m_inputBlock = prototype.GetInputBlockSize();
        m_outputBlock = prototype.GetOutputBlockSize();
        // Whole bytes per block, so that no byte of a channel spans two blocks.
        if (m_inputBlock == 0 || m_outputBlock == 0 || m_outputBlock % 8 != 0)
        {
            SrcLogMessage(wxString::Format("The sample rate converter gives %u DSD samples per block, not a "
                                           "multiple of 8 - aborting job.",
                                           m_outputBlock),
                          SRC_LOG_ERROR);
            return false;
        }
        m_latency = prototype.GetLatency();
        padding = SrcLatencyPadding(m_latency, prototype.GetRatio());
        // Relies on the block sizes set above: it picks the piece size and fails unless the pieces
        // add up to exactly m_outputBlock samples.
        if (!MakeConverters(prototype, channels))
        {
            SrcLogMessage("Allocation of the sample rate converters failed - aborting job.", SRC_LOG_ERROR);
            return false;
        }
    }
    const uint32_t bytes = m_outputBlock / 8;
    // A block of 1048576 DSD samples is 131072 bytes per channel; the interleaving buffer then
    // holds 65536 byte frames and WriteBlock fills it twice.
    const uint32_t writeFrames = std::min<uint32_t>(bytes, WRITE_FRAMES);
    if (!m_dsd.Resize(channels, bytes) || !m_interleaved.Resize(writeFrames * static_cast<uint32_t>(channels)))
    {
        SrcLogMessage("Allocation of the DSD blocks failed - aborting job.", SRC_LOG_ERROR);
        return false;
    }

    if (!SrcOpenSource(m_source, files, static_cast<int>(m_inputBlock), job, *settings.mode))
        return false;

    SrcLogLatency(m_latency, padding);
    m_source.AddPadding(padding);
    return true;
}

bool SrcP2DJob::OpenTargets(int, const SrcJobFiles& files)
{
    const SrcConfigurationP2D& config = *m_settings.config;
    const int channels = files.channels;
    for (int c = 0; c < channels; ++c)
    {
        QDspInterpolDs* modulator = new QDspInterpolDs();
        const int result =
            modulator->Init(config.GetModulatorType(), m_dsdRate, config.GetHistory(), config.GetStabilizer(),
                            config.GetDither(), config.GetHistory(), config.GetGain(), RESET_THRESHOLD);
        if (result != QDSP_DS_OK)
        {
            // Not yet in m_modulators, so ClearStages would miss it. No target is open at this
            // point, hence the plain false; the failures below go through DiscardTargets.
            delete modulator;
            SrcLogMessage(wxString::Format("Creating modulator failed with (%i) - aborting job.", result),
                          SRC_LOG_ERROR);
            return false;
        }
        m_modulators.push_back(modulator);
    }
    // The channel step refuses to run unless this has one entry per modulator.
    m_resetEnds.assign(m_modulators.size(), 0);

    if (!OpenTargetFiles(files.targets, files.targetChannels))
        return DiscardTargets();

    if (SrcModHistoryReport* history = m_settings.history)
    {
        if (!m_statuses.Resize(static_cast<uint32_t>(channels)))
        {
            SrcLogMessage("Allocation of the modulator status list failed - aborting job.", SRC_LOG_ERROR);
            return DiscardTargets();
        }
        // Comes after the last step that can fail, so a job turned down in this method never
        // reports a start.
        history->JobStarted(channels, HISTORY_POINT_SAMPLES, m_dsdRate);
        m_historyPoints = 0;
        // Points past the end of the target would come from the padding that is cut off.
        m_historyPointLimit =
            SrcTargetLength(m_source.GetTotalFrames(), m_inRate, m_dsdRate, m_latency) / HISTORY_POINT_SAMPLES;
        m_recordHistory = true;
    }
    return true;
}

bool SrcP2DJob::ReadBlock(int job)
{
    if (m_source.ReadBlock())
    {
        // The target is cut to its length at the end: pieces wholly past its last byte are
        // neither converted nor modulated. The modulator looks at no later sample, so the bits
        // kept are the same; for a short input this skips most of its one padded block.
        const uint64_t kept = (SrcTargetLength(m_source.GetTotalFrames(), m_inRate, m_dsdRate, m_latency) + 7) / 8 * 8;
        // The block just read is already counted, hence the minus 1. With 131072 samples per
        // piece, 8 pieces per block and a target of 300001 samples, kept is 300008: the first
        // block needs 3 pieces, and the second starts at 1048576, past kept, and needs none.
        const uint64_t start = (m_source.GetBlocksRead() - 1) * static_cast<uint64_t>(m_outputBlock);
        const uint32_t pieces = m_pieceFrames > 0 ? (m_inputBlock + m_pieceFrames - 1) / m_pieceFrames : 0;
        m_blockPieces = pieces;
        if (start >= kept || m_pieceSamples == 0)
            m_blockPieces = 0;
        else if ((kept - start + m_pieceSamples - 1) / m_pieceSamples < pieces)
            m_blockPieces = static_cast<uint32_t>((kept - start + m_pieceSamples - 1) / m_pieceSamples);
        // Also true when no piece is left to process: the block is still written, with whatever
        // m_dsd holds, and lies beyond the length that End passes on.
        return true;
    }
    SrcLogReadFailed(job);
    // Tells End to give up the targets even if its caller passes ok.
    m_failed = true;
    return false;
}

bool SrcP2DJob::WriteBlock(int job)
{
    const uint32_t frames = m_outputBlock / 8;
    int result = QDSP_DFF_OK;
    // A single target takes all channels interleaved; otherwise target f takes channel f as it is.
    if (m_targets.size() == 1)
    {
        const size_t n = m_modulators.size();
        const uint32_t chunk = n > 0 ? static_cast<uint32_t>(m_interleaved.Count() / n) : 0;
        char* __restrict out = m_interleaved.Data();
        for (uint32_t first = 0; first < frames && chunk > 0 && result == QDSP_DFF_OK; first += chunk)
        {
            const uint32_t count = std::min(chunk, frames - first);
            // Byte i of channel c lands at i * n + c: with two channels, byte 3 of the second goes
            // to position 7.
            for (size_t c = 0; c < n; ++c)
            {
                const char* __restrict in = m_dsd.Channel(static_cast<int32_t>(c)) + first;
                for (uint32_t i = 0; i < count; ++i)
                    out[i * n + c] = in[i];
            }
            result = m_targets[0].WriteDsd(reinterpret_cast<const unsigned char*>(out), count);
            // Counted chunk by chunk, so the chunks written before a failure still count.
            if (result == QDSP_DFF_OK)
                m_byteFramesWritten += count;
        }
    }
    else
    {
        for (size_t f = 0; f < m_targets.size() && result == QDSP_DFF_OK; ++f)
            result = m_targets[f].WriteDsd(
                reinterpret_cast<const unsigned char*>(m_dsd.Channel(static_cast<int32_t>(f))), frames);
        // With several targets the block counts only once all of them have taken it.
        if (result == QDSP_DFF_OK)
            m_byteFramesWritten += frames;
    }

    // Has to follow the writing, because UpdateHistory admits only points covered by
    // m_byteFramesWritten. Either branch clears the modulators' block reports for the next block.
    if (m_recordHistory)
        UpdateHistory();
    else
        ReportModulatorResets();

    m_figures.framesPerBlock = SrcCut32(m_source.GetBlock().Frames());
    m_figures.blocksDone = SrcCut32(m_source.GetBlocksRead());
    m_figures.blocksTotal = SrcCut32(m_source.GetBlockCount());
    m_figures.sampleRate = static_cast<uint32_t>(m_source.GetSampleRate() > 0 ? m_source.GetSampleRate() : 0);
    m_figures.written = true;
    if (result != QDSP_DFF_OK)
    {
        SrcLogMessage(wxString::Format("Writing the DSD data of job %i failed with %i.", job + 1, result),
                      SRC_LOG_ERROR);
        m_failed = true;
        return false;
    }
    return m_source.GetBlocksRead() < m_source.GetBlockCount();
}

bool SrcP2DJob::End(int job, bool ok, bool stopped)
{
    // Never beyond the whole byte frames that reached every target.
    uint64_t length = SrcTargetLength(m_source.GetTotalFrames(), m_inRate, m_dsdRate, m_latency);
    if (length > m_byteFramesWritten * 8)
        length = m_byteFramesWritten * 8;
    SrcDffUnits units(m_targets);
    ok = SrcFinishTargets(units, length, job, ok && !m_failed, stopped);

    // The outcome of finishing decides whether a file name is reported, and the name is read from
    // m_targets, which ClearStages empties below.
    if (SrcModHistoryReport* history = m_settings.history)
        history->JobEnded(ok && !m_targets.empty() ? m_targets[0].GetFileName() : std::string());
    m_recordHistory = false;
    ClearStages();
    return ok;
}
