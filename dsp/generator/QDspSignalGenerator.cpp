/*
 * Generates a sine block by block and sends it to a PCM sink or, through one modulator per
 * channel, to a DSDIFF file. An Init method sizes the buffers, works out the number of blocks,
 * opens the target and, as its last act, selects the block step. Both steps share the block
 * counter, from which they derive the phase, and the failure flag, which stops them for good until
 * the next Init. Close and Discard tell the two targets apart by whether the sink has files.
 */
#include "QDspSignalGenerator.h"

#include <cmath>

#include "QDspAbsoluteStartTimeChunk.h"
#include "QDspChannelsChunk.h"
#include "QDspCommentsChunk.h"
#include "QDspCompressionTypeChunk.h"
#include "QDspLogMessage.h"
#include "QDspSampleRateChunk.h"
#include "QDspVersion.h"

namespace
{
const double kTwoPi = 6.283185307179586476925286766559;

// Whole samples of a length, or 0 for a length that is negative, not finite or beyond 2^62.
uint64_t WholeSamples(double lengthSeconds, double rate)
{
    const double samples = lengthSeconds * rate;
    // The negated comparison also catches NaN, for which samples <= 0.0 would be false. The upper
    // limit keeps the cast to 64 bits within range.
    if (!(samples > 0.0) || !std::isfinite(samples) || samples > 4.6e18)
        return 0;
    return static_cast<uint64_t>(samples);
}
} // namespace

QDspSignalGenerator::QDspSignalGenerator() {}

QDspSignalGenerator::~QDspSignalGenerator()
{
    Discard();
}

int QDspSignalGenerator::InitPcm(const char* path, const QDspSinkFormat& format, double frequency, double lengthSeconds,
                                 double amplitude, int blockFrames)
{
    m_format = format;
    m_amplitude = amplitude;
    m_frequency = frequency;
    // Cleared first, so that an Init that fails further down leaves no step to run.
    m_step = nullptr;
    m_failed = false;
    if (blockFrames < 1)
        return SIGGEN_BLOCK_TOO_SMALL;
    m_blockFrames = static_cast<uint32_t>(blockFrames);

    // Rounded up to whole blocks: one second at 44100 with 1024 frames is 43.07 blocks, so 44 are
    // written. A length of zero gives no blocks, and IsComplete is then true at once.
    const double samples = lengthSeconds * static_cast<double>(format.samplerate);
    m_blockCount = samples > 0.0 && std::isfinite(samples) && samples < 4.6e18
                       ? static_cast<uint64_t>(std::ceil(samples / blockFrames))
                       : 0;
    m_blocksDone = 0;

    // A buffer that can't be allocated is reported with the same code as a sink that does not
    // open.
    if (format.channels < 1 || !m_samples.Resize(format.channels, m_blockFrames))
        return SIGGEN_NO_SINK;
    if (m_sink.Open({path ? path : ""}, {format}, 0, blockFrames, 1.0f) != QDspSink::OPEN_OK)
        return SIGGEN_NO_SINK;
    // Set once the target is open. After a failed first Init, Close and Discard therefore have
    // nothing to act on.
    m_closed = false;
    m_step = &QDspSignalGenerator::GeneratePcmBlock;
    return SIGGEN_OK;
}

int QDspSignalGenerator::InitDsd(int modulatorType, const char* path, int dsdRate, double frequency,
                                 double lengthSeconds, int channels, double amplitude, int blockFrames)
{
    // Eight one-bit samples fill a byte, so a block must be a multiple of 8: 1023 becomes 1016,
    // and 7 becomes 0 and is refused.
    const int frames = blockFrames / 8 * 8;
    if (frames < 1)
        return SIGGEN_BLOCK_TOO_SMALL;
    m_step = nullptr;
    m_failed = false;
    m_amplitude = amplitude;
    m_frequency = frequency;
    m_blockFrames = static_cast<uint32_t>(frames);
    if (channels < 1 || channels > MAX_DSD_CHANNELS)
        return SIGGEN_NO_DFF;

    // The integer division drops the last partial block: one second at 2822400 with 4096 frames
    // gives 689 blocks. A rate of zero or below gives none.
    m_blockCount = WholeSamples(lengthSeconds, dsdRate > 0 ? dsdRate : 0) / m_blockFrames;
    m_blocksDone = 0;

    const uint64_t bytes = m_blockFrames / 8;
    if (!m_samples.Resize(channels, m_blockFrames) || !m_dsdBytes.Resize(channels, bytes) ||
        !m_interleaved.Resize(static_cast<size_t>(channels) * bytes))
        return SIGGEN_NO_MODULATOR;

    // Set up before the chunks are allocated and the file is opened, so this early return has
    // nothing to release.
    QDspInterpolDs modulator;
    if (modulator.Init(modulatorType, dsdRate, true, true, true, false, 1.0, 24) != QDSP_DS_OK)
        return SIGGEN_NO_MODULATOR;
    // Every channel starts from the same state with the same dither seeds.
    m_modulators.assign(static_cast<size_t>(channels), modulator);

    QDspCommentsChunk* comments = new QDspCommentsChunk();
    comments->AddComment(0, 0, "QDSP Signal Generator " KORVANE_VERSION_TEXT " (Quelmar Labs).");
    QDspChannelsChunk* ids = new QDspChannelsChunk();
    ids->SetStandardIds(channels);
    // The file takes the chunks, also when it fails.
    if (m_dff.OpenWrite(path ? path : "", ids, new QDspSampleRateChunk(static_cast<uint32_t>(dsdRate)),
                        new QDspCompressionTypeChunk(), comments, new QDspAbsoluteStartTimeChunk(),
                        nullptr) != QDSP_DFF_OK)
        return SIGGEN_NO_DFF;
    m_closed = false;
    m_step = &QDspSignalGenerator::GenerateDsdBlock;
    return SIGGEN_OK;
}

bool QDspSignalGenerator::GeneratePcmBlock()
{
    if (m_failed || m_blocksDone >= m_blockCount)
        return false;
    // The phase comes from the absolute sample index instead of a running sum, so blocks join
    // without a step and rounding errors do not add up. With 1024 frames, block 2 starts at sample
    // 2048.
    const double delta = kTwoPi * m_frequency / static_cast<double>(m_format.samplerate);
    const uint64_t first = m_blocksDone * m_blockFrames;
    for (int32_t c = 0; c < m_samples.ChannelCount(); ++c)
    {
        double* __restrict out = m_samples.Channel(c);
        for (uint32_t i = 0; i < m_blockFrames; ++i)
            out[i] = m_amplitude * std::sin(static_cast<double>(first + i) * delta);
    }
    if (!m_sink.Write(m_samples))
    {
        m_failed = true;
        return false;
    }
    // Counted after the write succeeded, so progress covers written blocks alone.
    ++m_blocksDone;
    return true;
}

bool QDspSignalGenerator::GenerateDsdBlock()
{
    if (m_failed || m_blocksDone >= m_blockCount)
        return false;
    const double delta = kTwoPi * m_frequency / static_cast<double>(m_dff.GetSampleRate());
    const uint64_t first = m_blocksDone * m_blockFrames;
    const int channels = m_samples.ChannelCount();
    const uint32_t bytes = m_blockFrames / 8;
    for (int c = 0; c < channels; ++c)
    {
        double* __restrict in = m_samples.Channel(c);
        for (uint32_t i = 0; i < m_blockFrames; ++i)
            in[i] = m_amplitude * std::sin(static_cast<double>(first + i) * delta);
        // A reference, not a copy: the modulator's state must carry over to the next block of the
        // same channel.
        QDspInterpolDs& modulator = m_modulators[static_cast<size_t>(c)];
        modulator.Process(m_dsdBytes.Channel(c), in, m_blockFrames, 1);
        if (modulator.m_resets > 0)
            QDspLogMessage("Signal generator modulator clipped.", QDSP_LOG_WARNING);
        // The figures are cleared after each block, so the next one starts its report afresh.
        modulator.ClearBlockReport();
        modulator.m_peakImbalance = 0;
        modulator.m_imbalance = 0;
        modulator.m_peakInputSquare = 0.0;
    }
    // Byte j of channel c goes to j * channels + c, so with two channels byte 3 of channel 1 lands
    // at index 7. The buffer was sized in InitDsd for exactly channels * bytes.
    char* __restrict out = m_interleaved.Data();
    for (int c = 0; c < channels; ++c)
    {
        const char* __restrict in = m_dsdBytes.Channel(c);
        for (uint32_t j = 0; j < bytes; ++j)
            out[static_cast<size_t>(j) * static_cast<size_t>(channels) + static_cast<size_t>(c)] = in[j];
    }
    if (m_dff.WriteDsd(reinterpret_cast<const unsigned char*>(out), bytes) != QDSP_DFF_OK)
    {
        m_failed = true;
        return false;
    }
    ++m_blocksDone;
    return true;
}

// A repeated call does not touch the target again but returns the remembered result. That is why a
// failure to finish is stored in m_failed as well.
bool QDspSignalGenerator::Close()
{
    if (m_closed)
        return !m_failed;
    m_closed = true;
    m_step = nullptr;
    bool ok = true;
    if (m_sink.GetFileCount() > 0)
        ok = m_sink.Close();
    else
        ok = m_dff.Close() == QDSP_DFF_OK;
    if (!ok)
        m_failed = true;
    return !m_failed;
}

void QDspSignalGenerator::Discard()
{
    if (m_closed)
        return;
    // Marked closed before the target is removed, so the destructor's own call finds nothing left
    // to do. The failure flag and block counts stay readable.
    m_closed = true;
    m_step = nullptr;
    if (m_sink.GetFileCount() > 0)
        m_sink.Discard();
    else
        m_dff.Discard();
}

const std::string& QDspSignalGenerator::GetErrorText(int code)
{
    static std::string text;
    switch (code)
    {
    case SIGGEN_OK: text = "No error."; break;
    case SIGGEN_NO_SINK: text = "Can not create PCM sink."; break;
    case SIGGEN_NO_DFF: text = "Can not create DFF file."; break;
    case SIGGEN_NO_MODULATOR: text = "Can not create modulator."; break;
    case SIGGEN_BLOCK_TOO_SMALL: text = "Processing frame size too small."; break;
    default: text = QDspFormatString("Unknown error (%i).", code); break;
    }
    return text;
}
