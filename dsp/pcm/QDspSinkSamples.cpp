#include "QDspSink.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "QDspParallel.h"

// The sample writers: each block requantised or scaled to the targets' number format and
// interleaved into their files.

namespace
{
// Frames of one channel that a chunk of the integer writer requantises at a time: its words
// stay in the first-level cache until they are interleaved.
const unsigned kQuantizeFrames = 2048;

// A requantised sample costs about as much as this many of the converter's multiply-adds,
// in the units QDspParallelFor weighs work by.
const uint64_t kQuantizeCost = 64;

template <int Bits, typename Sample> void Quantize(QDspQuantizer& q, Sample* out, const double* in, unsigned count)
{
    if constexpr (Bits == 16)
        q.Quantize16(out, in, count);
    else if constexpr (Bits == 24)
        q.Quantize24(out, in, count);
    else
        q.Quantize32(out, in, count);
}
} // namespace

// Requantisers that can start mid-stream split the block into runs of frames, each run
// starting a copy of every channel's requantiser at its first frame, so the runs go to
// several threads with the very words one pass would give. The others requantise each
// channel in place in its own buffer, channels side by side; the words are then
// interleaved into the scratch buffer.
template <typename Sample, int Bits> bool QDspSink::WriteInteger(QDspNChAudioBuffer<double>& block, unsigned frames)
{
    Sample* scratch = reinterpret_cast<Sample*>(m_scratch.Data());
    int c0 = 0;
    for (size_t f = 0; f < m_files.size(); ++f)
    {
        const int n = m_formats[f].channels;
        QDspQuantizer* q = &m_quantizers[static_cast<size_t>(c0)];
        const int* channelOf = &m_channelOf[static_cast<size_t>(c0)];
        bool split = true;
        for (int k = 0; k < n; ++k)
            split = q[k].Skip(0) && split;
        if (split)
        {
            std::atomic<bool> ok{true};
            const uint32_t runs = (frames + kQuantizeFrames - 1) / kQuantizeFrames;
            QDspParallelFor(runs, kQuantizeCost * kQuantizeFrames * static_cast<uint64_t>(n),
                            [&](uint32_t begin, uint32_t end)
                            {
                                Sample* words = reinterpret_cast<Sample*>(
                                    QDspChunkScratch((kQuantizeFrames * sizeof(Sample) + 7) / 8));
                                if (!words)
                                {
                                    ok = false;
                                    return;
                                }
                                for (uint32_t r = begin; r < end; ++r)
                                {
                                    const unsigned first = r * kQuantizeFrames;
                                    const unsigned count = std::min(kQuantizeFrames, frames - first);
                                    for (int k = 0; k < n; ++k)
                                    {
                                        QDspQuantizer part = q[k];
                                        part.Skip(first);
                                        Quantize<Bits>(part, words, block.Channel(channelOf[k]) + first, count);
                                        Sample* to = scratch + static_cast<size_t>(first) * n + k;
                                        for (unsigned i = 0; i < count; ++i)
                                            to[static_cast<size_t>(i) * n] = words[i];
                                    }
                                }
                            });
            // Out of scratch memory: the requantisers have not moved, so one pass starts over.
            split = ok;
            if (split)
                for (int k = 0; k < n; ++k)
                    q[k].Skip(frames);
        }
        if (!split)
        {
            QDspParallelFor(static_cast<uint32_t>(n), kQuantizeCost * frames,
                            [&](uint32_t begin, uint32_t end)
                            {
                                for (uint32_t k = begin; k < end; ++k)
                                {
                                    double* ch = block.Channel(channelOf[k]);
                                    Quantize<Bits>(q[k], reinterpret_cast<Sample*>(ch), ch, frames);
                                }
                            });
            for (int k = 0; k < n; ++k)
            {
                const unsigned char* src = reinterpret_cast<const unsigned char*>(block.Channel(channelOf[k]));
                for (unsigned i = 0; i < frames; ++i)
                    std::memcpy(scratch + static_cast<size_t>(i) * n + k, src + static_cast<size_t>(i) * sizeof(Sample),
                                sizeof(Sample));
            }
        }
        sf_count_t put = sizeof(Sample) == 2 ? sf_writef_short(m_files[f], reinterpret_cast<short*>(scratch), frames)
                                             : sf_writef_int(m_files[f], reinterpret_cast<int*>(scratch), frames);
        if (!Written(f, put, frames))
            return false;
        c0 += n;
    }
    return true;
}

// The gain is applied here as the requantisers apply it for integer formats.
template <typename Sample> bool QDspSink::WriteScaled(QDspNChAudioBuffer<double>& block, unsigned frames)
{
    Sample* __restrict scratch = reinterpret_cast<Sample*>(m_scratch.Data());
    const double gain = m_gain;
    int c0 = 0;
    for (size_t f = 0; f < m_files.size(); ++f)
    {
        const int n = m_formats[f].channels;
        for (int k = 0; k < n; ++k)
        {
            const double* __restrict ch = block.Channel(m_channelOf[static_cast<size_t>(c0 + k)]);
            for (unsigned i = 0; i < frames; ++i)
                scratch[static_cast<size_t>(i) * n + k] = static_cast<Sample>(ch[i] * gain);
        }
        sf_count_t put = sizeof(Sample) == 4 ? sf_writef_float(m_files[f], reinterpret_cast<float*>(scratch), frames)
                                             : sf_writef_double(m_files[f], reinterpret_cast<double*>(scratch), frames);
        if (!Written(f, put, frames))
            return false;
        c0 += n;
    }
    return true;
}

bool QDspSink::WriteShort(QDspNChAudioBuffer<double>& block, unsigned frames)
{
    return WriteInteger<short, 16>(block, frames);
}
bool QDspSink::WriteInt24(QDspNChAudioBuffer<double>& block, unsigned frames)
{
    return WriteInteger<int, 24>(block, frames);
}
bool QDspSink::WriteInt32(QDspNChAudioBuffer<double>& block, unsigned frames)
{
    return WriteInteger<int, 32>(block, frames);
}
bool QDspSink::WriteFloat(QDspNChAudioBuffer<double>& block, unsigned frames)
{
    return WriteScaled<float>(block, frames);
}
bool QDspSink::WriteDouble(QDspNChAudioBuffer<double>& block, unsigned frames)
{
    return WriteScaled<double>(block, frames);
}
