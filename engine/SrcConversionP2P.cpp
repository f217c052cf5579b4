#include "SrcConversionP2P.h"

#include <cstring>

#include "QDspBwfInfo.h"
#include "SrcConfigurationP2P.h"
#include "SrcConversionUtil.h"
#include "SrcJobLimits.h"
#include "SrcLogMessage.h"
#include "SrcPcmTargetFormat.h"

SrcConversionP2P::SrcConversionP2P(wxEvtHandler* handler, SrcConfigurationP2P* config)
    : SrcConversionBase(handler, config), m_inputBlock(nullptr), m_current(0), m_blocksDelivered(0), m_blockCount(0),
      m_sourceRate(0), m_p2p(config), m_inRate(0), m_outRate(0), m_latency(0.0)
{
    bufferSize = SRC_DEFAULT_BLOCK_SIZE;
}

SrcConversionP2P::~SrcConversionP2P()
{
    // The job loop uses the members below; it must have ended before they go.
    StopConversion();
}

bool SrcConversionP2P::BeginJob(int job)
{
    m_resamplers.clear();
    m_latency = 0.0;
    m_current = 0;
    m_blocksDelivered = 0;
    SrcJobFiles files;
    if (!BeginJobFiles(*m_p2p, job, "", ".", true, false, files) || !SrcCheckJobLimits(SrcJobPcmToPcm, files, "."))
        return false;
    m_outRate = m_p2p->GetTargetRate();
    m_inRate = files.inRate;
    const int channels = files.channels;

    int sourceBlock = bufferSize;
    int sinkBlock = bufferSize;
    uint64_t padding = 0;
    if (m_inRate == m_outRate)
        SetProcessingMode(NoChannelStep);
    else
    {
        QDspSrc prototype;
        auto blocksFit = [this](const QDspSrc& converter)
        {
            if (converter.GetStageCount() > 0 && converter.GetInputBlockSize() > 0 &&
                converter.GetOutputBlockSize() > 0)
                return true;
            SrcLogMessage(wxString::Format("The sample rate converter from %i Hz to %i Hz has no filter stages.",
                                           m_inRate, m_outRate),
                          SRC_LOG_ERROR);
            return false;
        };
        if (!SrcMakeConverters(prototype, m_resamplers, channels, m_inRate, m_outRate, coefficientDir,
                               static_cast<uint32_t>(bufferSize), ".", blocksFit))
            return false;
        sourceBlock = static_cast<int>(prototype.GetInputBlockSize());
        sinkBlock = static_cast<int>(prototype.GetOutputBlockSize());
        if (!m_outputBlocks[0].Resize(channels, prototype.GetOutputBlockSize()) ||
            !m_outputBlocks[1].Resize(channels, prototype.GetOutputBlockSize()) ||
            !m_inputCopy.Resize(channels, prototype.GetInputBlockSize()))
        {
            SrcLogMessage("Allocation of the resampled block failed.", SRC_LOG_ERROR);
            m_resamplers.clear();
            return false;
        }
        padding = SrcTakeLatency(prototype, m_latency);
    }

    if (!SrcOpenSource(m_source, files, sourceBlock, job, "."))
    {
        m_resamplers.clear();
        return false;
    }
    m_source.AddPadding(padding);
    m_blockCount = m_source.GetBlockCount();
    m_sourceRate = m_source.GetSampleRate() > 0 ? m_source.GetSampleRate() : 0;
    m_inputBlock = &m_source.GetBlock();

    if (!SrcOpenSink(m_sink, files, m_p2p->m_targetFormat, m_p2p->m_quantizer, sinkBlock, m_p2p->m_gain, JobLength()))
    {
        m_resamplers.clear();
        return false;
    }

    TransferMetadata(job, channels, m_inRate);
    return true;
}

void SrcConversionP2P::TransferMetadata(int job, int channels, int inRate)
{
    QDspBwfInfo bext;
    if (m_source.GetBroadcastInfo(0, bext))
    {
        bext.SetTimeReference(
            SrcShiftTimeReference(SrcConvertTimeReference(bext.GetTimeReference(), inRate, m_outRate), m_latency));
        const int bits = static_cast<int>(
            8.0f * EstimateBytesPerSample(m_p2p->m_targetFormat.format, m_p2p->m_targetFormat.vbrQuality));
        SrcTransferBroadcastInfo(m_sink, bext, m_p2p->m_batchMode == BatchSplit, true, channels, m_outRate, bits,
                                 bwfFacilityCode, bwfRecorderSerial, job);
    }

    std::vector<std::string> tags;
    if (m_source.GetTags(0, tags))
    {
        wxString text = "The following tags are going to be transferred to the target files:\n";
        for (const std::string& tag : tags)
            if (!tag.empty())
                text += "\t" + wxString::FromUTF8(tag.c_str()) + "\n";
        SrcLogMessage(text, SRC_LOG_INFO);
        for (int file = m_sink.GetFileCount(); file-- > 0;)
            m_sink.SetTags(file, tags);
    }

    const int id3Size = m_source.GetId3TagSize(0);
    if (id3Size > 0)
    {
        SrcLogMessage(wxString::Format("Seems that the source contains an ID3 tag (size %i).", id3Size), SRC_LOG_INFO);
        std::vector<unsigned char> tag(static_cast<size_t>(id3Size), 0);
        if (m_source.GetId3Tag(0, tag.data(), id3Size))
            for (int file = m_sink.GetFileCount(); file-- > 0;)
                if (m_sink.SetId3Tag(file, tag.data(), id3Size))
                    SrcLogMessage(wxString::Format("ID3 tag transferred to target %i", file), SRC_LOG_INFO);
    }
}

uint64_t SrcConversionP2P::JobLength() const
{
    if (m_resamplers.empty())
        return m_source.GetTotalFrames();
    return SrcTargetLength(m_source.GetTotalFrames(), m_inRate, m_outRate, m_latency);
}

bool SrcConversionP2P::ReadBlock(int job)
{
    if (!m_resamplers.empty())
        return ReadPipelined(job);
    return ReadSourceBlock(m_source, job);
}

bool SrcConversionP2P::ReadPipelined(int job)
{
    // The first block of a job is read here; every later one was started by the block before.
    const bool read = m_reader.IsBusy() ? m_reader.Wait() : m_source.ReadBlock();
    if (!read)
    {
        SrcLogReadFailed(job);
        SetFailed(true);
        return false;
    }
    const QDspNChAudioBuffer<double>& block = m_source.GetBlock();
    const size_t bytes = sizeof(double) * static_cast<size_t>(block.Frames());
    for (int c = 0; c < block.ChannelCount(); ++c)
        std::memcpy(m_inputCopy.Channel(c), block.Channel(c), bytes);
    m_blocksDelivered = m_source.GetBlocksRead();
    if (m_blocksDelivered < m_source.GetBlockCount())
        m_reader.Start([this] { return m_source.ReadBlock(); });
    return true;
}

bool SrcConversionP2P::ProcessChannel(int, int channel)
{
    if (channel < 0 || static_cast<size_t>(channel) >= m_resamplers.size())
        return false;
    m_resamplers[static_cast<size_t>(channel)].Process(m_outputBlocks[m_current].Channel(channel),
                                                       m_inputCopy.Channel(channel));
    return true;
}

bool SrcConversionP2P::WriteBlock(int job)
{
    if (!m_resamplers.empty())
        return WritePipelined(job);
    const bool written = m_sink.Write(*m_inputBlock);
    SetSourceProgress(m_source, job);
    if (!CheckSinkWrite(written, job))
        return false;
    return m_source.GetBlocksRead() < m_source.GetBlockCount();
}

bool SrcConversionP2P::WritePipelined(int job)
{
    // The worker may be reading: the source's counters are not touched here.
    const bool written = m_writer.Wait();
    SetProgress(SrcCut32(m_inputCopy.Frames()), SrcCut32(m_blocksDelivered), SrcCut32(m_blockCount),
                static_cast<uint32_t>(m_sourceRate), static_cast<uint32_t>(job));
    if (!CheckSinkWrite(written, job))
        return false;
    QDspNChAudioBuffer<double>* block = &m_outputBlocks[m_current];
    m_writer.Start([this, block] { return m_sink.Write(*block); });
    m_current ^= 1;
    return m_blocksDelivered < m_blockCount;
}

bool SrcConversionP2P::EndJob(int job)
{
    m_reader.Wait();
    if (!m_writer.Wait())
        CheckSinkWrite(false, job);
    EndSinkJob(m_sink, JobLength(), job, [this] { m_resamplers.clear(); });
    return true;
}
