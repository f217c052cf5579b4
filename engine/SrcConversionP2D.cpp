#include "SrcConversionP2D.h"

#include <algorithm>
#include <sstream>

#include <wx/filename.h>

#include "QDspAbsoluteStartTimeChunk.h"
#include "QDspBwfInfo.h"
#include "QDspChannelsChunk.h"
#include "QDspCommentsChunk.h"
#include "QDspCompressionTypeChunk.h"
#include "QDspInterpolDs.h"
#include "QDspSampleRateChunk.h"
#include "QDspTempTarget.h"
#include "QDspVersion.h"
#include "SrcConfigurationP2D.h"
#include "SrcFormatText.h"
#include "SrcJobConverter.h"
#include "SrcJobFiles.h"
#include "SrcJobIo.h"
#include "SrcJobLimits.h"
#include "SrcJobTiming.h"
#include "SrcLogMessage.h"
#include "SrcMultiBytePath.h"

SrcConversionP2D::SrcConversionP2D(wxEvtHandler* handler, SrcConfigurationP2D* config)
    : SrcConversionBase(handler, config), m_historySlot(nullptr), m_historyWindow(nullptr), m_sourceBlock(nullptr),
      m_p2d(config), m_inRate(0), m_dsdRate(0), m_latency(0.0), m_inputBlock(0), m_outputBlock(0), m_pieceFrames(0),
      m_pieceSamples(0), m_byteFramesWritten(0), m_recordHistory(false), m_historyId(0), m_historyPoints(0),
      m_historyPointLimit(0)
{
}

SrcConversionP2D::~SrcConversionP2D()
{
    // The job loop uses the members below; it must have ended before they go.
    StopConversion();
    ClearStages();
}

std::string SrcConversionP2D::CommentText()
{
    return std::string("Quelmar Labs Korvane " KORVANE_VERSION_TEXT " (") + __DATE__ + ", " + __TIME__ + ")";
}

QDspChannelsChunk* SrcConversionP2D::BuildChannelsChunk(int channels) const
{
    const SrcConfigurationP2D& config = *m_p2d;
    if (config.m_channelMode == SRC_CHANNEL_MODE_AUTO)
    {
        QDspChannelsChunk* chunk = new QDspChannelsChunk();
        chunk->SetStandardIds(channels);
        if (chunk->GetChannelCount() == channels)
            return chunk;
        delete chunk;
        SrcLogMessage(wxString::Format("No standard channel IDs for %i channels - aborting job.", channels),
                      SRC_LOG_ERROR);
        return nullptr;
    }
    if (config.m_channelMode == SRC_CHANNEL_MODE_CUSTOM)
    {
        if (static_cast<int>(config.m_channelStrings.size()) != channels)
        {
            SrcLogMessage("Custom channel descriptors do not match channel count of output file - aborting job.",
                          SRC_LOG_ERROR);
            return nullptr;
        }
        // In channel order: ID c names channel c of the sound data.
        std::vector<std::string> ids;
        for (const wxString& id : config.m_channelStrings)
            ids.push_back(std::string(id.utf8_str()));
        QDspChannelsChunk* chunk = new QDspChannelsChunk();
        chunk->GetIds() = ids;
        return chunk;
    }
    SrcLogMessage("Invalid DSD channel mode - aborting job.", SRC_LOG_ERROR);
    return nullptr;
}

int SrcConversionP2D::Run()
{
    if (m_p2d->m_history && m_historySlot)
    {
        if (!*m_historySlot)
            if (SrcModHistoryLink::Factory make = SrcModHistoryLink::WindowFactory())
                *m_historySlot = make(eventHandler, "Korvane MLW", -1, -1, -1, -1);
        if (SrcModHistoryLink* window = *m_historySlot)
        {
            window->Show(true);
            window->SetFileMenuBusy(true);
        }
    }
    // The creator's field may change on the GUI thread while the run goes on: the run keeps the
    // window it started with.
    m_historyWindow = m_historySlot ? *m_historySlot : nullptr;
    const int result = SrcConversionBase::Run();
    // No thread runs, so no job end would give the file commands back.
    if (result != SrcThreadResult::OK && m_historyWindow && m_p2d->m_history)
        m_historyWindow->SetFileMenuBusy(false);
    return result;
}

void SrcConversionP2D::RefreshHistory()
{
    SrcModHistoryLink* window = HistoryWindow();
    if (window && m_p2d->m_history)
        window->UpdateLive();
}

void SrcConversionP2D::NotifyDone()
{
    if (m_p2d->m_history)
        if (SrcModHistoryLink* window = HistoryWindow())
            window->SetFileMenuBusy(false);
    SrcConversionBase::NotifyDone();
}

uint64_t SrcConversionP2D::ChainLength(uint64_t frames, const std::vector<uint32_t>& up,
                                       const std::vector<uint32_t>& down)
{
    for (size_t s = 0; s < up.size() && s < down.size(); ++s)
        frames = down[s] > 0 ? frames * up[s] / down[s] : 0;
    return frames;
}

uint32_t SrcConversionP2D::ChoosePieceFrames(uint32_t block, const std::vector<uint32_t>& up,
                                             const std::vector<uint32_t>& down, uint64_t maxSamples)
{
    uint64_t period = 1;
    for (uint32_t m : down)
        period *= m;
    if (period == 0 || period > block || block % period != 0 || up.size() != down.size())
        return block;
    // Every stage's input is then a multiple of its down factor, and the lengths are exact.
    const uint64_t perPeriod = ChainLength(period, up, down);
    uint64_t periods = perPeriod > 0 ? maxSamples / perPeriod : 0;
    if (periods < 1)
        periods = 1;
    if (periods > block / period)
        periods = block / period;
    return static_cast<uint32_t>(periods * period);
}

bool SrcConversionP2D::MakeConverters(const QDspSrc& prototype, int channels)
{
    std::vector<uint32_t> up, down;
    for (size_t s = 0; s < prototype.GetStageCount(); ++s)
    {
        up.push_back(prototype.GetStage(s).GetUpFactor());
        down.push_back(prototype.GetStage(s).GetDownFactor());
    }
    if (up.empty())
        return false;
    m_pieceFrames = ChoosePieceFrames(m_inputBlock, up, down, PIECE_SAMPLES);
    std::vector<uint32_t> lengths;
    uint64_t length = m_pieceFrames;
    for (size_t s = 0; s < up.size(); ++s)
    {
        length = length * up[s] / down[s];
        if (length == 0 || length > UINT32_MAX)
            return false;
        lengths.push_back(static_cast<uint32_t>(length));
    }
    m_pieceSamples = lengths.back();
    // The last piece of a block may be shorter, but whole periods too: the pieces give
    // exactly the block's DSD samples.
    const uint64_t pieces = m_inputBlock / m_pieceFrames;
    if (pieces * m_pieceSamples + ChainLength(m_inputBlock % m_pieceFrames, up, down) != m_outputBlock)
        return false;
    m_up = up;
    m_down = down;
    for (int c = 0; c < channels; ++c)
    {
        m_converters.emplace_back();
        PieceConverter& converter = m_converters.back();
        // Stage copies of a converter that never ran start from rest, as the converter would.
        for (size_t s = 0; s < up.size(); ++s)
            converter.stages.push_back(prototype.GetStage(s));
        converter.between.resize(lengths.size() - 1);
        for (size_t s = 0; s + 1 < lengths.size(); ++s)
            if (!converter.between[s].Resize(lengths[s]))
                return false;
        converter.slots.resize(PIECE_SLOTS);
        converter.slotSamples.assign(PIECE_SLOTS, 0);
        for (QDspScalarAudioBuffer<double>& slot : converter.slots)
            if (!slot.Resize(m_pieceSamples))
                return false;
        converter.free.reset(new wxSemaphore(PIECE_SLOTS, 0));
        converter.ready.reset(new wxSemaphore(0, 0));
        if (!converter.free->IsOk() || !converter.ready->IsOk())
            return false;
    }
    return true;
}

void SrcConversionP2D::ClearStages()
{
    m_converters.clear();
    while (!m_modulators.empty())
    {
        delete m_modulators.back();
        m_modulators.pop_back();
    }
    // A target still open is finished by its destructor.
    m_targets.clear();
}

bool SrcConversionP2D::BeginJob(int job)
{
    ClearStages();
    m_recordHistory = false;
    m_latency = 0.0;
    m_byteFramesWritten = 0;
    const SrcConfigurationP2D& config = *m_p2d;
    // In list order, as the other conversions read theirs: channel c of the job is channel c
    // of the target, whatever the batch mode.
    SrcJobFiles files;
    if (!BeginJobFiles(config, job, " - aborting job.", " - aborting job.", false, true, files) ||
        !SrcCheckJobLimits(SRC_JOB_PCM_TO_DSD, files, " - aborting job."))
        return false;
    m_dsdRate = config.GetTargetRate();
    m_inRate = files.inRate;
    const int channels = files.channels;
    // A thread that modulates and one that converts, per channel.
    SetChannelCount(2 * channels);
    SetProcessingMode(PER_CHANNEL_THREADS);

    uint64_t padding = 0;
    {
        // Made for the job's block (which sets the block sizes and the latency) and then
        // left: its whole-block buffers are what the pieces avoid.
        QDspSrc prototype;
        if (!SrcInitConverter(prototype, m_inRate, m_dsdRate, coefficientDir, static_cast<uint32_t>(bufferSize),
                              " - aborting job."))
            return false;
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
        if (!MakeConverters(prototype, channels))
        {
            SrcLogMessage("Allocation of the sample rate converters failed - aborting job.", SRC_LOG_ERROR);
            return false;
        }
    }
    const uint32_t bytes = m_outputBlock / 8;
    const uint32_t writeFrames = std::min<uint32_t>(bytes, WRITE_FRAMES);
    if (!m_dsd.Resize(channels, bytes) || !m_interleaved.Resize(writeFrames * static_cast<uint32_t>(channels)))
    {
        SrcLogMessage("Allocation of the DSD blocks failed - aborting job.", SRC_LOG_ERROR);
        return false;
    }

    if (!SrcOpenSource(m_source, files, static_cast<int>(m_inputBlock), job, " - aborting job."))
        return false;
    m_sourceBlock = &m_source.GetBlock();

    SrcLogLatency(m_latency, padding);
    m_source.AddPadding(padding);

    for (int c = 0; c < channels; ++c)
    {
        QDspInterpolDs* modulator = new QDspInterpolDs();
        const int result = modulator->Init(config.m_modulatorType, m_dsdRate, config.m_history, config.m_stabilizer,
                                           config.m_dither, config.m_history, config.m_gain, RESET_THRESHOLD);
        if (result != QDSP_DS_OK)
        {
            delete modulator;
            SrcLogMessage(wxString::Format("Creating modulator failed with (%i) - aborting job.", result),
                          SRC_LOG_ERROR);
            return false;
        }
        m_modulators.push_back(modulator);
    }

    if (!OpenTargets(files.targets, files.targetChannels, m_latency))
        return DiscardTargets();

    SrcModHistoryLink* window = HistoryWindow();
    if (window && config.m_history)
    {
        if (!m_statuses.Resize(static_cast<uint32_t>(channels)))
        {
            SrcLogMessage("Allocation of the modulator status list failed - aborting job.", SRC_LOG_ERROR);
            return DiscardTargets();
        }
        m_historyId = window->Init(channels, HISTORY_POINT_SAMPLES, m_dsdRate);
        m_historyPoints = 0;
        // Points past the end of the target would come from the padding that is cut off.
        m_historyPointLimit =
            SrcTargetLength(m_source.GetTotalFrames(), m_inRate, m_dsdRate, m_latency) / HISTORY_POINT_SAMPLES;
        m_recordHistory = true;
    }
    return true;
}

bool SrcConversionP2D::OpenTargets(const std::vector<std::string>& paths, const std::vector<int>& targetChannels,
                                   double latency)
{
    // One stamp for every target of the job.
    QDspCommentsChunk comment;
    comment.AddComment(0, 0, CommentText());

    QDspAbsoluteStartTimeChunk start;
    QDspBwfInfo bext;
    if (m_source.GetBroadcastInfo(0, bext))
    {
        const uint64_t samples = SrcConvertTimeReference(bext.GetTimeReference(), m_inRate, m_dsdRate);
        start.SetFromSamples(SrcShiftTimeReference(samples, latency), m_dsdRate);
        std::ostringstream dump;
        start.Dump(dump);
        SrcLogMessage("Target " + wxString::FromUTF8(dump.str().c_str()), SRC_LOG_INFO);
    }

    // Room for all first: an open target must not move.
    m_targets.reserve(paths.size());
    for (size_t f = 0; f < paths.size(); ++f)
    {
        QDspChannelsChunk* channels = BuildChannelsChunk(targetChannels[f]);
        if (!channels)
            return false;
        m_targets.emplace_back();
        const int result = m_targets.back().OpenWrite(paths[f].c_str(), channels, new QDspSampleRateChunk(m_dsdRate),
                                                      new QDspCompressionTypeChunk(), new QDspCommentsChunk(comment),
                                                      new QDspAbsoluteStartTimeChunk(start), nullptr);
        if (result != QDSP_DFF_OK)
        {
            SrcLogMessage(wxString::Format("Creating target file failed with %i - aborting job.", result),
                          SRC_LOG_ERROR);
            return false;
        }
    }
    return true;
}

bool SrcConversionP2D::DiscardTargets()
{
    // A job that never began has no EndJob: its targets would stay behind as empty files.
    for (QDspDffFile& target : m_targets)
        target.Discard();
    return false;
}

bool SrcConversionP2D::ReadBlock(int job)
{
    return ReadSourceBlock(m_source, job);
}

bool SrcConversionP2D::ProcessChannel(int, int thread)
{
    // Threads 0 to n - 1 modulate channel c, threads n to 2n - 1 convert it. Both halves of a
    // channel take the same test, so neither waits for a partner that gave up.
    const size_t channels = m_modulators.size();
    const size_t c = thread >= 0 ? static_cast<size_t>(thread) % (channels > 0 ? channels : 1) : 0;
    if (thread < 0 || static_cast<size_t>(thread) >= 2 * channels || m_converters.size() != channels ||
        m_pieceFrames == 0)
        return false;
    if (static_cast<size_t>(thread) < channels)
        ModulatePieces(m_converters[c], *m_modulators[c], m_dsd.Channel(static_cast<int32_t>(c)));
    else
        ConvertPieces(m_converters[c], m_sourceBlock->Channel(static_cast<int32_t>(c)));
    return true;
}

void SrcConversionP2D::ConvertPieces(PieceConverter& converter, const double* in)
{
    const size_t last = converter.stages.size() - 1;
    for (uint32_t first = 0, piece = 0; first < m_inputBlock; first += m_pieceFrames, ++piece)
    {
        converter.free->Wait();
        const double* from = in + first;
        uint32_t frames = m_inputBlock - first < m_pieceFrames ? m_inputBlock - first : m_pieceFrames;
        for (size_t s = 0; s < last; ++s)
        {
            const uint32_t produced = static_cast<uint32_t>(static_cast<uint64_t>(frames) * m_up[s] / m_down[s]);
            converter.stages[s].Process(converter.between[s].Data(), from, frames);
            from = converter.between[s].Data();
            frames = produced;
        }
        const size_t slot = piece % PIECE_SLOTS;
        converter.slotSamples[slot] = static_cast<uint32_t>(static_cast<uint64_t>(frames) * m_up[last] / m_down[last]);
        converter.stages[last].Process(converter.slots[slot].Data(), from, frames);
        converter.ready->Post();
    }
}

void SrcConversionP2D::ModulatePieces(PieceConverter& converter, QDspDeltaSigmaBase& modulator, char* out)
{
    const uint32_t pieces = (m_inputBlock + m_pieceFrames - 1) / m_pieceFrames;
    uint64_t samples = 0;
    for (uint32_t piece = 0; piece < pieces; ++piece)
    {
        converter.ready->Wait();
        // A piece need not hold whole bytes: a byte begun in one piece is stored by the
        // next, at the place of its first bit.
        const size_t slot = piece % PIECE_SLOTS;
        modulator.Process(out + samples / 8, converter.slots[slot].Data(), converter.slotSamples[slot], 1);
        samples += converter.slotSamples[slot];
        converter.free->Post();
    }
}

bool SrcConversionP2D::WriteBlock(int job)
{
    const uint32_t frames = m_outputBlock / 8;
    int result = QDSP_DFF_OK;
    if (m_targets.size() == 1)
    {
        const size_t n = m_modulators.size();
        const uint32_t chunk = n > 0 ? static_cast<uint32_t>(m_interleaved.Count() / n) : 0;
        char* __restrict out = m_interleaved.Data();
        for (uint32_t first = 0; first < frames && chunk > 0 && result == QDSP_DFF_OK; first += chunk)
        {
            const uint32_t count = frames - first < chunk ? frames - first : chunk;
            for (size_t c = 0; c < n; ++c)
            {
                const char* __restrict in = m_dsd.Channel(static_cast<int32_t>(c)) + first;
                for (uint32_t i = 0; i < count; ++i)
                    out[i * n + c] = in[i];
            }
            result = m_targets[0].WriteDsd(reinterpret_cast<const unsigned char*>(out), count);
            if (result == QDSP_DFF_OK)
                m_byteFramesWritten += count;
        }
    }
    else
    {
        for (size_t f = 0; f < m_targets.size() && result == QDSP_DFF_OK; ++f)
            result = m_targets[f].WriteDsd(
                reinterpret_cast<const unsigned char*>(m_dsd.Channel(static_cast<int32_t>(f))), frames);
        if (result == QDSP_DFF_OK)
            m_byteFramesWritten += frames;
    }

    if (m_recordHistory)
        UpdateHistory();
    else
        ReportModulatorResets();

    SetSourceProgress(m_source, job);
    if (result != QDSP_DFF_OK)
    {
        SrcLogMessage(wxString::Format("Writing the DSD data of job %i failed with %i.", job, result), SRC_LOG_ERROR);
        SetFailed(true);
        return false;
    }
    return m_source.GetBlocksRead() < m_source.GetBlockCount();
}

void SrcConversionP2D::UpdateHistory()
{
    // The channel threads wait for the next block, so the statuses hold still.
    if (SrcModHistoryLink* window = HistoryWindow())
    {
        // Only whole points of samples that reached the targets.
        uint64_t limit = m_byteFramesWritten * 8 / HISTORY_POINT_SAMPLES;
        if (limit > m_historyPointLimit)
            limit = m_historyPointLimit;
        const uint64_t room = limit > m_historyPoints ? limit - m_historyPoints : 0;
        uint32_t taken = UINT32_MAX;
        for (size_t c = 0; c < m_modulators.size() && c < m_statuses.Count(); ++c)
        {
            QDspDsStatus& status = m_modulators[c]->m_status;
            if (status.m_pointCount > room)
                status.m_pointCount = static_cast<uint32_t>(room);
            taken = std::min(taken, status.m_pointCount);
            m_statuses[static_cast<uint32_t>(c)] = &status;
        }
        if (taken != UINT32_MAX)
            m_historyPoints += taken;
        window->AppendPoints(m_statuses);
    }
    for (QDspDeltaSigmaBase* modulator : m_modulators)
        modulator->ClearBlockReport();
}

void SrcConversionP2D::ReportModulatorResets()
{
    for (size_t c = m_modulators.size(); c-- > 0;)
    {
        QDspDeltaSigmaBase* modulator = m_modulators[c];
        if (modulator->m_resets > 0)
        {
            // The DSD sample at the end of the current block, padding blocks included.
            const uint64_t position = m_source.GetBlocksRead() * static_cast<uint64_t>(m_outputBlock);
            SrcLogMessage(wxString::Format("Modulator resets (%i) in channel %i at: ", modulator->m_resets,
                                           static_cast<int>(c) + 1) +
                              SrcFormatDuration(position, m_dsdRate),
                          SRC_LOG_WARNING);
        }
        modulator->ClearBlockReport();
    }
}

bool SrcConversionP2D::EndJob(int job)
{
    // Never beyond the whole byte frames that reached every target.
    uint64_t length = SrcTargetLength(m_source.GetTotalFrames(), m_inRate, m_dsdRate, m_latency);
    if (length > m_byteFramesWritten * 8)
        length = m_byteFramesWritten * 8;
    bool ok = !IsFailed();
    // Part of a take would pass for the whole: a stopped job keeps no target.
    if (ok && ShouldStop())
    {
        SrcLogStoppedJob(job);
        ok = false;
    }
    for (size_t f = m_targets.size(); f-- > 0 && ok;)
    {
        if (m_targets[f].Truncate(length) != QDSP_DFF_OK)
        {
            SrcLogMessage(wxString::Format("Failed to truncate output file %i of job %i.", static_cast<int>(f), job),
                          SRC_LOG_ERROR);
            ok = false;
        }
    }
    // Every target of the job or none; an earlier file of a target's name stays as it was.
    for (size_t f = m_targets.size(); f-- > 0;)
    {
        if (!ok)
            m_targets[f].Discard();
        else if (m_targets[f].Close() != QDSP_DFF_OK)
        {
            SrcLogMessage(wxString::Format("Failed to close output file %i of job %i.", static_cast<int>(f), job),
                          SRC_LOG_ERROR);
            ok = false;
        }
    }

    if (SrcModHistoryLink* window = HistoryWindow())
    {
        window->SetFileMenuBusy(false);
        // Only the history this job recorded, only when it recorded one, and only beside a target that was kept.
        if (ok && m_recordHistory && m_p2d->m_historyAutoSave && !m_targets.empty())
            AutoSaveHistory(*window, m_targets[0].GetFileName());
    }
    m_recordHistory = false;
    ClearStages();
    if (ok)
        PostJobDone(job);
    return true;
}

void SrcConversionP2D::AutoSaveHistory(SrcModHistoryLink& window, const std::string& target)
{
    wxFileName path(SrcMultiBytePath::ToText(target.c_str()));
    path.SetExt("mlh");
    // Written like the target, so that an earlier history file is replaced whole or not at all.
    // The window reports a failed write itself.
    std::string bytes;
    QDspTempTarget temp;
    if (SrcPathToBytes(path.GetFullPath(), bytes) && temp.Create(bytes) == 0 &&
        window.SaveHistory(SrcMultiBytePath::ToText(temp.GetPath().c_str()), m_historyId))
        temp.Commit();
}
