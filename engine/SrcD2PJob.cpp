/*
 * Converts the 1-bit DSD of a job's DSDIFF inputs to PCM, one block at a time. Open makes a
 * converter per channel, opens the sources with silence added for the latency and sizes the
 * buffers; OpenTargets then opens the sink with the length that follows. ReadBlock lays the bytes
 * of all sources one after another in m_bytes, ProcessChannel unpacks and converts one channel
 * into the current output buffer, and WriteBlock hands that buffer to the writer and turns to the
 * other. End and EndLater wait for the writer before finishing the targets.
 */
#include "SrcD2PJob.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "QDspBwfInfo.h"
#include "QDspChannelLayout.h"
#include "SrcConfigurationD2P.h"
#include "SrcJobConverter.h"
#include "SrcJobLimits.h"
#include "SrcJobTiming.h"
#include "SrcLogMessage.h"

namespace
{
// The eight samples of every byte value, the most significant bit first.
struct BitTable
{
    double samples[256][8];
    BitTable()
    {
        // Index k = 0 takes bit 7, so byte 0xA0 (1010 0000) becomes +1, -1, +1, then five times
        // -1.
        for (int b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k)
                samples[b][k] = (b >> (7 - k)) & 1 ? 1.0 : -1.0;
    }
};
// Const once built, so all channel threads read it at the same time without a lock.
const BitTable kBits;
} // namespace

SrcD2PJob::SrcD2PJob()
    : m_current(0), m_blocksRead(0), m_longestInput(0), m_dsdRate(0), m_outRate(0), m_latency(0.0), m_inputBlock(0),
      m_outputBlock(0), m_maxBlocks(0)
{
}

SrcD2PJob::~SrcD2PJob() = default;

// Copies one ready row of eight doubles per byte, so out needs room for 8 * bytes values and must
// not overlap in. With stride 2, in[0], in[2] and in[4] fill out[0..7], out[8..15] and
// out[16..23].
void SrcD2PJob::UnpackBits(double* __restrict out, const unsigned char* __restrict in, uint32_t bytes, int stride)
{
    for (uint32_t i = 0; i < bytes; ++i)
        std::memcpy(out + 8 * static_cast<size_t>(i), kBits.samples[in[static_cast<size_t>(i) * stride]],
                    sizeof kBits.samples[0]);
}

void SrcD2PJob::ClearSources()
{
    // Each source closes with its destructor.
    m_sources.clear();
    m_resamplers.clear();
}

bool SrcD2PJob::Open(const Settings& settings, int job, const SrcJobFiles& files)
{
    // Kept because OpenTargets and TransferStartTime read the configuration and the BWF fields
    // after Open has returned.
    m_settings = settings;
    // Cleared before the first check that can fail, so a job refused there has no channels left
    // over from the one before.
    ClearSources();
    m_latency = 0.0;
    m_blocksRead = 0;
    m_longestInput = 0;
    m_current = 0;
    m_targets.Reset();
    if (!SrcCheckJobLimits(*settings.mode, files))
        return false;
    m_outRate = settings.config->GetTargetRate();
    m_dsdRate = files.inRate;
    const int channels = files.channels;

    // Whole bytes per block.
    const uint32_t block = (static_cast<uint32_t>(settings.bufferSize) + 7) / 8 * 8;
    std::shared_ptr<const QDspSrc> prototype;
    // A block must be whole bytes of every channel: a partial byte would shift the bits.
    auto blocksFit = [](const QDspSrc& converter)
    {
        const uint32_t input = converter.GetInputBlockSize();
        // Zero also passes the test for a multiple of 8, hence the separate check; the block size
        // is a divisor further on.
        if (input > 0 && input % 8 == 0 && converter.GetOutputBlockSize() > 0)
            return true;
        SrcLogMessage(wxString::Format("The sample rate converter takes %u DSD samples per block, not a positive "
                                       "multiple of 8.",
                                       input),
                      SRC_LOG_ERROR);
        return false;
    };
    // The buffer size goes in rounded up to a multiple of 8, 1001 as 1008, but the sizes used from
    // here on are those the converter reports.
    if (!SrcMakeConverters(*settings.converters, prototype, m_resamplers, channels, m_dsdRate, m_outRate,
                           settings.coefficientDir, block, *settings.mode, blocksFit))
        return false;
    m_inputBlock = prototype->GetInputBlockSize();
    m_outputBlock = prototype->GetOutputBlockSize();
    // Needed before OpenSources, which gives each source this padding as trailing silence;
    // m_latency also enters JobLength.
    const uint64_t padding = SrcTakeLatency(*prototype, m_latency);
    if (!OpenSources(job, files, padding))
        return false;

    // Computed in 64 bits so that a large product cannot wrap before the check. With 4096 samples
    // per block and 6 channels it is 512 * 6 = 3072 bytes.
    const uint64_t bytes = static_cast<uint64_t>(m_inputBlock / 8) * static_cast<uint64_t>(channels);
    if (bytes > UINT32_MAX || !m_bytes.Resize(static_cast<uint32_t>(bytes)) ||
        !m_unpacked.Resize(channels, m_inputBlock) || !m_resampled[0].Resize(channels, m_outputBlock) ||
        !m_resampled[1].Resize(channels, m_outputBlock))
    {
        SrcLogMessage("Allocation of the DSD blocks failed.", SRC_LOG_ERROR);
        return false;
    }

    // Every input delivers its data and its tail within this many blocks; one more covers
    // the tail's rounding to whole bytes.
    const uint64_t total = m_longestInput + padding;
    // With 10000 samples, 500 of padding and blocks of 4096, 10500 samples need 3 blocks, and the
    // spare one makes 4.
    m_maxBlocks = total / m_inputBlock + (total % m_inputBlock ? 1 : 0) + 1;
    return true;
}

// Besides opening the inputs, records where each channel's bytes lie in m_bytes. A stereo source
// followed by a mono one, at 512 byte frames per block, gives first bytes 0, 1 and 1024 with
// strides 2, 2 and 1. On failure the sources opened so far stay until the next ClearSources.
bool SrcD2PJob::OpenSources(int job, const SrcJobFiles& files, uint64_t padding)
{
    // Room for all first: an open file must not move.
    m_sources.reserve(files.inputs.size());
    m_channelFirstByte.clear();
    m_channelStride.clear();
    const uint64_t frames = m_inputBlock / 8;
    for (const std::string& path : files.inputs)
    {
        m_sources.emplace_back();
        QDspDffFile& source = m_sources.back();
        const int result = source.OpenRead(path.c_str());
        if (result != QDSP_DFF_OK)
        {
            SrcLogMessage(wxString::Format("Initialization of DSD source \"%s\" failed with %i.",
                                           wxString::FromUTF8(path.c_str()), result),
                          SRC_LOG_ERROR);
            return false;
        }
        if (static_cast<int>(source.GetSampleRate()) != m_dsdRate)
        {
            // The file changed since the configuration was checked: its converter would be wrong.
            SrcLogMessage(wxString::Format("DSD source \"%s\" has %u Hz now, %i Hz expected.",
                                           wxString::FromUTF8(path.c_str()), source.GetSampleRate(), m_dsdRate),
                          SRC_LOG_ERROR);
            return false;
        }
        // A byte frame holds one byte, thus eight samples, of every channel.
        const uint64_t samples = source.GetByteFrameCount() * 8;
        if (samples > m_longestInput)
            m_longestInput = samples;
        // The silence pushes out of the converter what its latency still holds back at the end of
        // the data.
        source.SetTrailingSilence(SrcCut32(padding));
        // The source's byte frames follow those of the sources before it.
        const uint64_t first = frames * m_channelStride.size();
        for (int c = 0; c < source.GetChannelCount(); ++c)
        {
            // The cap only keeps the cast from wrapping: Open refuses a block of more than
            // UINT32_MAX bytes, and in an accepted block every offset lies below that.
            m_channelFirstByte.push_back(static_cast<uint32_t>(std::min<uint64_t>(first + c, UINT32_MAX)));
            m_channelStride.push_back(source.GetChannelCount());
        }
    }
    // There is one converter per expected channel, and ProcessChannel uses the same index for the
    // offsets and strides, so the counts must agree.
    if (static_cast<int>(m_channelStride.size()) != files.channels)
    {
        SrcLogMessage(wxString::Format("The inputs of job %i have %i channels now, %i expected.", job + 1,
                                       static_cast<int>(m_channelStride.size()), files.channels),
                      SRC_LOG_ERROR);
        return false;
    }
    return true;
}

// Runs after a successful Open, since it needs the output block size, the job length and the open
// sources.
bool SrcD2PJob::OpenTargets(int job, const SrcJobFiles& files)
{
    const SrcConfigurationD2P& config = *m_settings.config;
    if (!SrcOpenSink(m_targets.Sink(), files, config.GetTargetFormat(), config.GetQuantizer(),
                     static_cast<int>(m_outputBlock), config.GetGain(), JobLength()))
        return false;
    // Where each channel plays, from the inputs' channel IDs.
    std::vector<int> layout;
    // Walks sources and channels in the order OpenSources numbered them, so entry c belongs to
    // converter c. A channel without an ID gets the invalid position.
    for (const QDspDffFile& source : m_sources)
        for (int c = 0; c < source.GetChannelCount(); ++c)
        {
            const char* id = source.GetChannelId(c);
            layout.push_back(id ? QDspChannelLayout::FromDsdiffId(id) : SF_CHANNEL_MAP_INVALID);
        }
    m_targets.Sink().SetChannelMap(layout);
    TransferStartTime(job, files.channels);
    return true;
}

// Takes the start from the first input alone. Nothing is written for a start of zero or for a
// target that is neither WAV nor RF64.
void SrcD2PJob::TransferStartTime(int job, int channels)
{
    const SrcConfigurationD2P& config = *m_settings.config;
    const uint64_t start = m_sources[0].GetStartSample();
    const int major = config.GetTargetFormat().format & SF_FORMAT_TYPEMASK;
    if (start == 0 || (major != SF_FORMAT_WAV && major != SF_FORMAT_RF64))
        return;

    QDspBwfInfo bext;
    // The start counts DSD samples while a BWF time reference counts samples at the file's own
    // rate, so it is converted first and then shifted for the latency.
    bext.SetTimeReference(SrcShiftTimeReference(SrcConvertTimeReference(start, m_dsdRate, m_outRate), m_latency));
    SrcTransferBroadcastInfo(m_targets.Sink(), bext, config.GetBatchMode() == SRC_BATCH_SPLIT, false, channels,
                             m_outRate, static_cast<int>(config.GetTargetBitsPerSample()), m_settings.bwfFacilityCode,
                             m_settings.bwfRecorderSerial, job);
}

// The sink is limited to this length on opening and the targets are cut to it at the end. It rests
// on values set by Open, not on the sources themselves.
uint64_t SrcD2PJob::JobLength() const
{
    return SrcTargetLength(m_longestInput, m_dsdRate, m_outRate, m_latency);
}

// Fills m_bytes in the order that m_channelFirstByte assumes. A failed read also marks the targets
// as failed, so they are not finished as good even if a caller passes ok.
bool SrcD2PJob::ReadBlock(int job)
{
    const uint32_t frames = m_inputBlock / 8;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(m_bytes.Data());
    for (QDspDffFile& source : m_sources)
    {
        // Past its data a source delivers silence, so a shorter input runs on to the longest.
        if (source.ReadDsd(bytes, frames) != QDSP_DFF_OK)
        {
            SrcLogReadFailed(job);
            m_targets.SetFailed();
            return false;
        }
        bytes += static_cast<size_t>(frames) * static_cast<size_t>(source.GetChannelCount());
    }
    ++m_blocksRead;
    return true;
}

// Channels can run at once because each writes only its own channel of both buffers and uses its
// own converter; m_current does not change until WriteBlock. A converter keeps state, so a
// channel's blocks must come in order.
bool SrcD2PJob::ProcessChannel(int channel)
{
    if (channel < 0 || static_cast<size_t>(channel) >= m_resamplers.size())
        return false;
    // Unpacked here, on the channel's own thread: the bytes hold still until the next block.
    const size_t c = static_cast<size_t>(channel);
    UnpackBits(m_unpacked.Channel(channel),
               reinterpret_cast<const unsigned char*>(m_bytes.Data()) + m_channelFirstByte[c], m_inputBlock / 8,
               m_channelStride[c]);
    m_resamplers[c].Process(m_resampled[m_current].Channel(channel), m_unpacked.Channel(channel));
    return true;
}

// One source still delivering data or its tail keeps the job going; with no sources the answer is
// true.
bool SrcD2PJob::InputExhausted() const
{
    for (size_t s = m_sources.size(); s-- > 0;)
        if (!m_sources[s].IsEof())
            return false;
    return true;
}

bool SrcD2PJob::WriteBlock(int job)
{
    bool exhausted = InputExhausted();
    // Bounds the loop for a source that never reports its end; the block just read is still
    // written.
    if (!exhausted && m_blocksRead >= m_maxBlocks)
    {
        SrcLogMessage(wxString::Format("The input of job %i has not ended after %llu blocks; the job ends here.",
                                       job + 1, static_cast<unsigned long long>(m_blocksRead)),
                      SRC_LOG_WARNING);
        exhausted = true;
    }
    SrcJobFigures figures;
    figures.framesPerBlock = m_inputBlock;
    figures.blocksDone = SrcCut32(m_blocksRead);
    // Counts whole blocks of the longest input's data without the tail: 10000 samples in blocks of
    // 4096 give 2.
    figures.blocksTotal = SrcCut32(m_longestInput / m_inputBlock);
    figures.sampleRate = m_sources.empty() ? 0 : m_sources[0].GetSampleRate();
    // The block before this one is written by now; this one is written while the next converts.
    if (!m_targets.WriteBehind(m_resampled[m_current], figures, job))
        return false;
    // WriteBehind has waited for the write of the other buffer, so that one is free to fill: block
    // 2 goes into buffer 0 once block 0 is on file, while block 1 is being written from buffer 1.
    m_current ^= 1;
    return !exhausted;
}

// The wait comes first, as the last block may still be in writing and its failure must count
// against the targets.
bool SrcD2PJob::End(int job, bool ok, bool stopped)
{
    m_targets.WaitForWriter(job);
    const bool kept = m_targets.Finish(JobLength(), job, ok, stopped);
    ClearSources();
    return kept;
}

void SrcD2PJob::EndLater(int job, bool ok, bool stopped, std::function<void(bool)> done)
{
    m_targets.WaitForWriter(job);
    const uint64_t length = JobLength();
    // The sources go before the finishing starts, so once this returns the object can open its
    // next job while the worker still closes the old targets.
    ClearSources();
    m_targets.FinishLater(length, job, ok, stopped, std::move(done));
}
