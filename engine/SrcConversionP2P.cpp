#include "SrcConversionP2P.h"

#include <cmath>
#include <sstream>

#include "QDspBwfInfo.h"
#include "QDspLogMessage.h"
#include "QDspRateIndex.h"
#include "QDspRoutingTable.h"
#include "SrcConfigurationP2P.h"
#include "SrcConversionUtil.h"
#include "SrcLogMessage.h"
#include "SrcPcmTargetFormat.h"

namespace
{
uint32_t Cut32(uint64_t value)
{
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

// Converts one path for the library; false (already logged) when it cannot be.
bool ToBytes(const wxString& path, std::vector<std::string>& out)
{
    std::string bytes;
    if (!SrcPathToBytes(path, bytes))
        return false;
    out.push_back(bytes);
    return true;
}
} // namespace

SrcConversionP2P::SrcConversionP2P(wxEvtHandler* handler, SrcConfigurationP2P* configuration)
    : SrcConversionBase(handler, configuration), m_inputBlock(nullptr), m_p2p(configuration), m_inRate(0), m_outRate(0),
      m_latency(0.0)
{
    bufferSize = SRC_DEFAULT_BLOCK_SIZE;
}

SrcConversionP2P::~SrcConversionP2P()
{
    // The job loop uses the members below; it must have ended before they go.
    StopConversion();
}

bool SrcConversionP2P::CollectJob(int job, std::vector<std::string>& inputs, std::vector<std::string>& targets,
                                  std::vector<QDspSinkFormat>& formats, int& inRate, int& channels)
{
    const SrcConfigurationP2P& config = *m_p2p;
    const std::vector<const SrcInputFileInfoPcm*> records = config.GetJobInputs(static_cast<unsigned>(job));
    const std::vector<int> numbers = config.GetJobTargets(static_cast<unsigned>(job));
    if (records.empty() || numbers.empty())
    {
        SrcLogMessage(wxString::Format("Job %i has no input or no target.", job), SRC_LOG_ERROR);
        return false;
    }

    if (config.m_batchMode == BatchSmartInterleave)
    {
        const int groupZero = config.m_fileGroups.empty() ? 0 : static_cast<int>(config.m_fileGroups[0].size());
        if (job < groupZero)
            SrcLogMessage(wxString::Format("Preparing \"group 0\" file #%i.", job), SRC_LOG_INFO);
        else
            SrcLogMessage(wxString::Format("Preparing smart group #%i.", job - groupZero), SRC_LOG_INFO);
    }

    inRate = records[0]->GetSampleRate();
    channels = 0;
    for (const SrcInputFileInfoPcm* record : records)
    {
        channels += record->GetChannels();
        if (!ToBytes(record->GetFullPath(), inputs))
            return false;
    }

    const bool split = config.m_batchMode == BatchSplit;
    if (split && static_cast<int>(numbers.size()) != channels)
    {
        SrcLogMessage(
            wxString::Format("Job %i has %i channels but %i targets.", job, channels, static_cast<int>(numbers.size())),
            SRC_LOG_ERROR);
        return false;
    }
    for (int number : numbers)
    {
        if (!ToBytes(config.GetTargetPath(number), targets))
            return false;
        QDspSinkFormat format = config.m_targetFormat;
        format.channels = split ? 1 : channels;
        formats.push_back(format);
    }
    return true;
}

bool SrcConversionP2P::BeginJob(int job)
{
    m_resamplers.clear();
    m_latency = 0.0;
    if (!SrcConversionBase::BeginJob(job))
        return false;
    if (!SrcCheckBlockSize(bufferSize, ""))
        return false;

    std::vector<std::string> inputs, targets;
    std::vector<QDspSinkFormat> formats;
    int channels = 0;
    m_outRate = m_p2p->GetTargetRate();
    if (!CollectJob(job, inputs, targets, formats, m_inRate, channels))
        return false;
    SetChannelCount(channels);

    int sourceBlock = bufferSize;
    int sinkBlock = bufferSize;
    uint64_t padding = 0;
    if (m_inRate == m_outRate)
        SetProcessingMode(NoChannelStep);
    else
    {
        SetProcessingMode(PerChannelThreads);
        QDspSrc prototype;
        const int result = prototype.Init(QDspIndexFromRate(m_inRate), QDspIndexFromRate(m_outRate),
                                          std::string(coefficientDir.utf8_str()), static_cast<uint32_t>(bufferSize));
        if (result != 0)
        {
            SrcLogMessage(wxString::Format("Allocation of sample rate converter failed with %i.", result),
                          SRC_LOG_ERROR);
            return false;
        }
        if (prototype.GetStageCount() == 0 || prototype.GetInputBlockSize() == 0 || prototype.GetOutputBlockSize() == 0)
        {
            SrcLogMessage(wxString::Format("The sample rate converter from %i Hz to %i Hz has no filter stages.",
                                           m_inRate, m_outRate),
                          SRC_LOG_ERROR);
            return false;
        }
        // One converter per channel, each with its own state; the files were read once.
        m_resamplers.assign(static_cast<size_t>(channels), prototype);
        sourceBlock = static_cast<int>(prototype.GetInputBlockSize());
        sinkBlock = static_cast<int>(prototype.GetOutputBlockSize());
        if (!m_outputBlock.Resize(channels, prototype.GetOutputBlockSize()))
        {
            SrcLogMessage("Allocation of the resampled block failed.", SRC_LOG_ERROR);
            m_resamplers.clear();
            return false;
        }
        m_latency = prototype.GetLatency();
        padding = SrcLatencyPadding(m_latency, prototype.GetRatio());
        SrcLogLatency(m_latency, padding);
    }

    QDspRoutingTable routing;
    routing.Resize(static_cast<uint32_t>(channels));
    for (int c = 0; c < channels; ++c)
        routing[static_cast<uint32_t>(c)] = c;
    int result = m_source.Open(inputs, routing, sourceBlock);
    if (result != QDspSource::OPEN_OK)
    {
        SrcLogMessage(wxString::Format("Creating source failed with %i.", result), SRC_LOG_ERROR);
        m_resamplers.clear();
        return false;
    }
    if (m_source.GetSampleRate() != m_inRate)
    {
        // The file changed since the configuration was checked: its converter would be wrong.
        SrcLogMessage(wxString::Format("The input of job %i has %i Hz now, %i Hz expected.", job,
                                       m_source.GetSampleRate(), m_inRate),
                      SRC_LOG_ERROR);
        m_resamplers.clear();
        return false;
    }
    m_source.AddPadding(padding);
    m_inputBlock = &m_source.GetBlock();

    result = m_sink.Open(targets, formats, m_p2p->m_quantizer, sinkBlock, static_cast<float>(m_p2p->m_gain));
    if (result != QDspSink::OPEN_OK)
    {
        SrcLogMessage(wxString::Format("Creating sink failed with %i.", result), SRC_LOG_ERROR);
        m_resamplers.clear();
        m_sink.Close(); // the files it made before failing
        return false;
    }
    // FLAC and Ogg files cannot be cut afterwards: no container gets more than its length.
    m_sink.SetFrameLimit(JobLength());

    TransferMetadata(job, channels, m_inRate);
    return true;
}

void SrcConversionP2P::TransferMetadata(int job, int channels, int inRate)
{
    const bool split = m_p2p->m_batchMode == BatchSplit;
    const std::string facility(bwfFacilityCode.utf8_str());
    const std::string serial(bwfRecorderSerial.utf8_str());

    QDspBwfInfo bext;
    if (m_source.GetBroadcastInfo(0, bext))
    {
        bext.SetTimeReference(
            SrcShiftTimeReference(SrcConvertTimeReference(bext.GetTimeReference(), inRate, m_outRate), m_latency));
        const int bits = static_cast<int>(
            8.0f * EstimateBytesPerSample(m_p2p->m_targetFormat.format, m_p2p->m_targetFormat.vbrQuality));
        if (split)
        {
            bext.AddCodingHistory(1, m_outRate, bits);
            for (int file = m_sink.GetFileCount(); file-- > 0;)
            {
                QDspSetOriginatorReference(bext, facility, serial);
                if (m_sink.SetBroadcastInfo(file, bext))
                    SrcLogMessage(
                        wxString::Format("BWF meta data transfered for job %i, split output file %i.", job, file),
                        SRC_LOG_INFO);
            }
        }
        else
        {
            QDspSetOriginatorReference(bext, facility, serial);
            bext.AddCodingHistory(channels, m_outRate, bits);
            if (m_sink.SetBroadcastInfo(0, bext))
                SrcLogMessage(wxString::Format("BWF meta data transfered for job %i.", job), SRC_LOG_INFO);
        }
        std::ostringstream dump;
        QDspDumpBext(bext, dump, m_outRate);
        SrcLogMessage("Target " + wxString::FromUTF8(dump.str().c_str()), SRC_LOG_INFO);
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
    if (m_source.ReadBlock())
        return true;
    // Silence in place of unreadable audio would pass for a good conversion.
    SrcLogMessage(wxString::Format("Reading the input of job %i failed.", job), SRC_LOG_ERROR);
    SetFailed(true);
    return false;
}

bool SrcConversionP2P::ProcessChannel(int, int channel)
{
    if (channel < 0 || static_cast<size_t>(channel) >= m_resamplers.size())
        return false;
    m_resamplers[static_cast<size_t>(channel)].Process(m_outputBlock.Channel(channel), m_inputBlock->Channel(channel));
    return true;
}

bool SrcConversionP2P::WriteBlock(int job)
{
    const bool written = m_sink.Write(m_resamplers.empty() ? *m_inputBlock : m_outputBlock);
    SetProgress(Cut32(m_inputBlock->Frames()), Cut32(m_source.GetBlocksRead()), Cut32(m_source.GetBlockCount()),
                static_cast<uint32_t>(m_source.GetSampleRate() > 0 ? m_source.GetSampleRate() : 0),
                static_cast<uint32_t>(job));
    if (!written)
    {
        SrcLogMessage(wxString::Format("Writing the targets of job %i failed.", job), SRC_LOG_ERROR);
        SetFailed(true);
        return false;
    }
    return m_source.GetBlocksRead() < m_source.GetBlockCount();
}

bool SrcConversionP2P::EndJob(int job)
{
    // Clamped by the sink to what was written, so an abort or a failure never pads a target.
    m_sink.Truncate(-1, JobLength());
    m_resamplers.clear();
    bool ok = !IsFailed();
    // Closing finishes the headers and attaches ID3 tags; the job is done only then.
    if (!m_sink.Close() && ok)
    {
        SrcLogMessage(wxString::Format("Finishing the targets of job %i failed.", job), SRC_LOG_ERROR);
        ok = false;
    }
    if (ok)
        PostJobDone(job);
    return true;
}
