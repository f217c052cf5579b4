// SrcP2DJob's piece chain: how a block is cut into pieces, and each channel's converter
// and modulator threads working through them.
#include "SrcP2DJob.h"

#include <algorithm>
#include <new>

#include "QDspParallel.h"
#include "SrcBlockWorker.h"
#include "SrcLogMessage.h"

uint64_t SrcP2DJob::ChainLength(uint64_t frames, const std::vector<uint32_t>& up, const std::vector<uint32_t>& down)
{
    for (size_t s = 0; s < up.size() && s < down.size(); ++s)
        frames = down[s] > 0 ? frames * up[s] / down[s] : 0;
    return frames;
}

uint32_t SrcP2DJob::ChoosePieceFrames(uint32_t block, const std::vector<uint32_t>& up,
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

bool SrcP2DJob::MakeConverters(const QDspSrc& prototype, int channels)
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
    const uint64_t failures = QDspBufferFailuresOnThread();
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
        converter.free.reset(new SrcSemaphore(PIECE_SLOTS));
        converter.ready.reset(new SrcSemaphore());
    }
    return QDspBufferFailuresOnThread() == failures;
}

void SrcP2DJob::ClearStages()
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

bool SrcP2DJob::ProcessChannel(int thread)
{
    // Threads 0 to n - 1 modulate channel c, threads n to 2n - 1 convert it. Both halves of a
    // channel take the same test, so neither waits for a partner that gave up.
    const size_t channels = m_modulators.size();
    const size_t c = thread >= 0 ? static_cast<size_t>(thread) % (channels > 0 ? channels : 1) : 0;
    if (thread < 0 || static_cast<size_t>(thread) >= 2 * channels || m_converters.size() != channels ||
        m_resetEnds.size() != channels || m_pieceFrames == 0)
        return false;
    if (static_cast<size_t>(thread) < channels)
        ModulatePieces(m_converters[c], *m_modulators[c], m_dsd.Channel(static_cast<int32_t>(c)), m_resetEnds[c]);
    else
        ConvertPieces(m_converters[c], m_source.GetBlock().Channel(static_cast<int32_t>(c)));
    return true;
}

void SrcP2DJob::ConvertPiece(PieceConverter& converter, const double* in, uint32_t first, uint32_t piece)
{
    const size_t last = converter.stages.size() - 1;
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
}

void SrcP2DJob::ConvertPieces(PieceConverter& converter, const double* in)
{
    for (uint32_t first = 0, piece = 0; piece < m_blockPieces; first += m_pieceFrames, ++piece)
    {
        converter.free->Wait();
        ConvertPiece(converter, in, first, piece);
        converter.ready->Post();
    }
}

void SrcP2DJob::ModulatePiece(const PieceConverter& converter, uint32_t piece, QDspDeltaSigmaBase& modulator, char* out,
                              uint64_t& samples, uint64_t& resetEnd)
{
    // A piece need not hold whole bytes: a byte begun in one piece is stored by the next, at
    // the place of its first bit.
    const size_t slot = piece % PIECE_SLOTS;
    const int32_t resets = modulator.m_resets;
    modulator.Process(out + samples / 8, converter.slots[slot].Data(), converter.slotSamples[slot], 1);
    samples += converter.slotSamples[slot];
    if (modulator.m_resets != resets)
        resetEnd = samples;
}

void SrcP2DJob::ModulatePieces(PieceConverter& converter, QDspDeltaSigmaBase& modulator, char* out, uint64_t& resetEnd)
{
    uint64_t samples = 0;
    resetEnd = 0;
    for (uint32_t piece = 0; piece < m_blockPieces; ++piece)
    {
        converter.ready->Wait();
        ModulatePiece(converter, piece, modulator, out, samples, resetEnd);
        converter.free->Post();
    }
}

void SrcP2DJob::ProcessChannelAlone(size_t c)
{
    PieceConverter& converter = m_converters[c];
    QDspDeltaSigmaBase& modulator = *m_modulators[c];
    const double* in = m_source.GetBlock().Channel(static_cast<int32_t>(c));
    char* out = m_dsd.Channel(static_cast<int32_t>(c));
    uint64_t samples = 0;
    m_resetEnds[c] = 0;
    // The same pieces in the same order as on two threads, so the same bits.
    for (uint32_t first = 0, piece = 0; piece < m_blockPieces; first += m_pieceFrames, ++piece)
    {
        ConvertPiece(converter, in, first, piece);
        ModulatePiece(converter, piece, modulator, out, samples, m_resetEnds[c]);
    }
}

bool SrcP2DJob::ProcessSideBlock(int jobsAtOnce)
{
    const int cores = std::max(1, wxThread::GetCPUCount());
    const int jobs = std::max(1, jobsAtOnce);
    return ProcessBlock((2 * cores + jobs - 1) / jobs);
}

bool SrcP2DJob::ProcessBlock(int threads)
{
    const size_t channels = m_modulators.size();
    if (m_converters.size() != channels || m_resetEnds.size() != channels || m_pieceFrames == 0)
        return false;
    size_t tasks = threads > 1 ? static_cast<size_t>(threads) : 1;
    if (tasks > channels)
        tasks = channels > 0 ? channels : 1;
    while (m_workers.size() + 1 < tasks)
    {
        SrcBlockWorker* worker = new (std::nothrow) SrcBlockWorker();
        if (!worker)
            break;
        m_workers.emplace_back(worker);
    }
    if (tasks > m_workers.size() + 1)
        tasks = m_workers.size() + 1;
    // Task t takes channels t, t + tasks, ...: each channel on one thread, so no task waits for another.
    const auto run = [this, channels, tasks](size_t task)
    {
        for (size_t c = task; c < channels; c += tasks)
            ProcessChannelAlone(c);
    };
    for (size_t t = 1; t < tasks; ++t)
        m_workers[t - 1]->Start(
            [run, t]
            {
                // The other jobs keep the other processors busy, as on the job's own thread.
                QDspSetParallelCallerOnly(true);
                run(t);
                return true;
            });
    run(0);
    bool ok = true;
    for (size_t t = 1; t < tasks; ++t)
        ok = m_workers[t - 1]->Wait() && ok;
    return ok;
}
