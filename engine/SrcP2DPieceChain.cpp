// SrcConversionP2D's piece chain: how a block is cut into pieces, and each channel's converter
// and modulator threads working through them.
#include "SrcConversionP2D.h"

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
