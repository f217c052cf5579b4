/*
 * Carries a PCM job along one of two paths, and whether m_resamplers is empty decides which.
 * Without converters, the source's own block goes straight to the sink on the calling thread. With
 * them, a block moves from the source into m_inputBlock, through ProcessChannel into one of two
 * output blocks, and from there to the writer, while the reader already fetches the next. Open has
 * to succeed before OpenTargets, which uses its source, rates and block size. Then ReadBlock,
 * ProcessChannel for each channel and WriteBlock repeat until WriteBlock returns false, and End or
 * EndLater closes the job.
 */
#include "SrcP2PJob.h"

#include <cstring>

#include "QDspBwfInfo.h"
#include "QDspLogMessage.h"
#include "QDspTagText.h"
#include "SrcConfigurationP2P.h"
#include "SrcJobConverter.h"
#include "SrcJobLimits.h"
#include "SrcJobTiming.h"
#include "SrcLogMessage.h"
#include "SrcPcmTargetFormat.h"

SrcP2PJob::SrcP2PJob()
    : m_current(0), m_blocksDelivered(0), m_blockCount(0), m_sourceRate(0), m_inRate(0), m_outRate(0), m_sinkBlock(0),
      m_latency(0.0)
{
}

SrcP2PJob::~SrcP2PJob() = default;

bool SrcP2PJob::Open(const Settings& settings, int job, const SrcJobFiles& files)
{
    m_settings = settings;
    // Leaves m_resamplers empty, which the rest of the class reads as equal rates; converters left
    // from an earlier job would otherwise send this one down the wrong path.
    DropConverters();
    m_latency = 0.0;
    m_current = 0;
    m_blocksDelivered = 0;
    m_targets.Reset();
    if (!SrcCheckJobLimits(*settings.mode, files))
        return false;
    const SrcConfigurationP2P& p2p = *settings.config;
    const int bufferSize = settings.bufferSize;
    m_outRate = p2p.GetTargetRate();
    m_inRate = files.inRate;
    const int channels = files.channels;

    // With equal rates, source and sink both work in blocks of the configured size; a converter
    // replaces both sizes with its own below.
    int sourceBlock = bufferSize;
    int sinkBlock = bufferSize;
    uint64_t padding = 0;
    if (m_inRate != m_outRate)
    {
        std::shared_ptr<const QDspSrc> prototype;
        // The block sizes become the sizes of the source, the sink and the buffers, so a converter
        // that reports zero for one of them cannot be used.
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
        // Copying into the last job's converters reuses their memory.
        m_resamplers.swap(m_spareConverters);
        if (!SrcMakeConverters(*settings.converters, prototype, m_resamplers, channels, m_inRate, m_outRate,
                               settings.coefficientDir, static_cast<uint32_t>(bufferSize), *settings.mode, blocksFit))
            return false;
        sourceBlock = static_cast<int>(prototype->GetInputBlockSize());
        sinkBlock = static_cast<int>(prototype->GetOutputBlockSize());
        // Two output blocks, because the writer still holds one while the channels fill the other.
        if (!m_outputBlocks[0].Resize(channels, prototype->GetOutputBlockSize()) ||
            !m_outputBlocks[1].Resize(channels, prototype->GetOutputBlockSize()) ||
            !m_inputBlock.Resize(channels, prototype->GetInputBlockSize()))
        {
            SrcLogMessage("Allocation of the resampled block failed.", SRC_LOG_ERROR);
            DropConverters();
            return false;
        }
        // Also sets m_latency, which the target length and the broadcast time reference depend on.
        // It stays 0 when the rates are equal.
        padding = SrcTakeLatency(*prototype, m_latency);
    }

    if (!SrcOpenSource(m_source, files, sourceBlock, job, *settings.mode))
    {
        DropConverters();
        return false;
    }
    // Padding goes in before the block count is taken, so that the count includes the padded
    // blocks. The count is kept in a member because WritePipelined needs it while the reader may
    // be using the source.
    m_source.AddPadding(padding);
    m_blockCount = m_source.GetBlockCount();
    // A negative rate would turn into a huge number when BlockFigures casts it to unsigned; 0
    // stands for no usable rate.
    m_sourceRate = m_source.GetSampleRate() > 0 ? m_source.GetSampleRate() : 0;

    m_sinkBlock = sinkBlock;
    return true;
}

bool SrcP2PJob::OpenTargets(int job, const SrcJobFiles& files)
{
    const SrcConfigurationP2P& p2p = *m_settings.config;
    // JobLength needs the converters still in place here, or it would give the source's length
    // instead of the target's.
    if (!SrcOpenSink(m_targets.Sink(), files, p2p.GetTargetFormat(), p2p.GetQuantizer(), m_sinkBlock, p2p.GetGain(),
                     JobLength()))
    {
        DropConverters();
        return false;
    }
    m_targets.Sink().SetChannelMap(m_source.GetChannelMap());
    if (!TransferMetadata(job, files.channels, m_inRate))
    {
        // The sink is already open at this point, so it has to be discarded as well as the
        // converters let go.
        m_targets.Sink().Discard();
        DropConverters();
        return false;
    }
    return true;
}

// Everything is taken from source 0. A target that refuses the tags makes this return false,
// whereas an ID3 tag that cannot be read or set is passed over and the job goes on.
bool SrcP2PJob::TransferMetadata(int job, int channels, int inRate)
{
    const SrcConfigurationP2P& p2p = *m_settings.config;
    QDspBwfInfo bext;
    if (m_source.GetBroadcastInfo(0, bext))
    {
        bext.SetTimeReference(
            SrcShiftTimeReference(SrcConvertTimeReference(bext.GetTimeReference(), inRate, m_outRate), m_latency));
        // Bytes per sample may be a fraction for compressed formats, and the cast cuts the rest
        // off: 3.0 bytes give 24 bits, 2.9 give 23.
        const int bits = static_cast<int>(
            8.0f * SrcEstimateBytesPerSample(p2p.GetTargetFormat().format, p2p.GetTargetFormat().vbrQuality));
        SrcTransferBroadcastInfo(m_targets.Sink(), bext, p2p.GetBatchMode() == SRC_BATCH_SPLIT, true, channels,
                                 m_outRate, bits, m_settings.bwfFacilityCode, m_settings.bwfRecorderSerial, job);
    }

    std::vector<std::string> tags;
    if (m_source.GetTags(0, tags))
    {
        wxString text = "The following tags are going to be transferred to the target files:\n";
        // Empty tags are left out of the log text only; SetTags gets the whole list.
        for (const std::string& tag : tags)
            if (!tag.empty())
                text += "\t" + wxString::FromUTF8(QDspEscapeText(QDspTagText::ToUtf8(tag), true).c_str()) + "\n";
        SrcLogMessage(text, SRC_LOG_INFO);
        // Counts down from the last file to 0: with two files the body sees 1, then 0, and with
        // none it does not run.
        for (int file = m_targets.Sink().GetFileCount(); file-- > 0;)
            if (!m_targets.Sink().SetTags(file, tags))
                return false;
    }

    const int id3Size = m_source.GetId3TagSize(0);
    if (id3Size > 0)
    {
        SrcLogMessage(wxString::Format("Seems that the source contains an ID3 tag (size %i).", id3Size), SRC_LOG_INFO);
        std::vector<unsigned char> tag(static_cast<size_t>(id3Size), 0);
        if (m_source.GetId3Tag(0, tag.data(), id3Size))
            for (int file = m_targets.Sink().GetFileCount(); file-- > 0;)
                if (m_targets.Sink().SetId3Tag(file, tag.data(), id3Size))
                    SrcLogMessage(wxString::Format("ID3 tag transferred to target %i", file), SRC_LOG_INFO);
    }
    return true;
}

void SrcP2PJob::LetWorkersGo()
{
    m_reader.LetGo();
    m_targets.LetWorkersGo();
}

// Safe to call twice in a row, as End and the next Open do: the check keeps an empty list from
// replacing the spares. The clear is needed because a moved-from vector is not guaranteed to be
// empty.
void SrcP2PJob::DropConverters()
{
    if (!m_resamplers.empty())
        m_spareConverters = std::move(m_resamplers);
    m_resamplers.clear();
}

// Gives the target's length only while the converters are held, so callers ask before
// DropConverters.
uint64_t SrcP2PJob::JobLength() const
{
    if (m_resamplers.empty())
        return m_source.GetTotalFrames();
    return SrcTargetLength(m_source.GetTotalFrames(), m_inRate, m_outRate, m_latency);
}

bool SrcP2PJob::ReadBlock(int job)
{
    if (!m_resamplers.empty())
        return ReadPipelined(job);
    if (m_source.ReadBlock())
        return true;
    SrcLogReadFailed(job);
    m_targets.SetFailed();
    return false;
}

bool SrcP2PJob::ReadPipelined(int job)
{
    // The first block of a job is read here; every later one was started by the block before.
    const bool read = m_reader.IsBusy() ? m_reader.Wait() : m_source.ReadBlock();
    if (!read)
    {
        SrcLogReadFailed(job);
        m_targets.SetFailed();
        return false;
    }
    // When the source does not swap, the block is copied channel by channel, since the reader is
    // about to overwrite the source's own block.
    if (!m_source.SwapBlock(m_inputBlock))
    {
        const QDspNChAudioBuffer<double>& block = m_source.GetBlock();
        const size_t bytes = sizeof(double) * static_cast<size_t>(block.Frames());
        for (int c = 0; c < block.ChannelCount(); ++c)
            std::memcpy(m_inputBlock.Channel(c), block.Channel(c), bytes);
    }
    // The source's counter is read between the end of one read and the start of the next, when no
    // worker uses it. With 3 blocks, the calls deliver 1, 2 and 3, and the third starts no further
    // read.
    m_blocksDelivered = m_source.GetBlocksRead();
    if (m_blocksDelivered < m_source.GetBlockCount())
        m_reader.Start([this] { return m_source.ReadBlock(); });
    return true;
}

// Each channel uses its own converter and its own row of both blocks, so the channels need no lock
// among themselves. m_current does not change until WriteBlock.
bool SrcP2PJob::ProcessChannel(int channel)
{
    if (channel < 0 || static_cast<size_t>(channel) >= m_resamplers.size())
        return false;
    m_resamplers[static_cast<size_t>(channel)].Process(m_outputBlocks[m_current].Channel(channel),
                                                       m_inputBlock.Channel(channel));
    return true;
}

// True means that another block follows. False covers both the last block and a failed write.
bool SrcP2PJob::WriteBlock(int job)
{
    if (!m_resamplers.empty())
        return WritePipelined(job);
    const bool written = m_targets.Sink().Write(m_source.GetBlock());
    if (!m_targets.NoteWritten(
            written, BlockFigures(m_source.GetBlock().Frames(), m_source.GetBlocksRead(), m_source.GetBlockCount()),
            job))
        return false;
    return m_source.GetBlocksRead() < m_source.GetBlockCount();
}

SrcJobFigures SrcP2PJob::BlockFigures(uint64_t frames, uint64_t done, uint64_t total) const
{
    SrcJobFigures figures;
    figures.framesPerBlock = SrcCut32(frames);
    figures.blocksDone = SrcCut32(done);
    figures.blocksTotal = SrcCut32(total);
    figures.sampleRate = static_cast<uint32_t>(m_sourceRate);
    return figures;
}

bool SrcP2PJob::WritePipelined(int job)
{
    // The worker may be reading: the source's counters are not touched here.
    if (!m_targets.WriteBehind(m_outputBlocks[m_current],
                               BlockFigures(m_inputBlock.Frames(), m_blocksDelivered, m_blockCount), job))
        return false;
    // Flips between 0 and 1, so the channels fill the other block while the writer has this one.
    m_current ^= 1;
    return m_blocksDelivered < m_blockCount;
}

void SrcP2PJob::WaitForWorkers(int job)
{
    // The result is dropped: a read still under way here is for a block that will not be
    // converted, because the last block of a job starts none.
    m_reader.Wait();
    m_targets.WaitForWriter(job);
}

bool SrcP2PJob::End(int job, bool ok, bool stopped)
{
    // The reader has to be done before JobLength asks the source, and the length is needed before
    // the converters go.
    WaitForWorkers(job);
    const bool kept = m_targets.Finish(JobLength(), job, ok, stopped);
    DropConverters();
    return kept;
}

void SrcP2PJob::EndLater(int job, bool ok, bool stopped, std::function<void(bool)> done)
{
    WaitForWorkers(job);
    // Taken now and passed by value, as the converters are gone by the time the targets are
    // finished and the source may be serving the next job.
    const uint64_t length = JobLength();
    DropConverters();
    m_targets.FinishLater(length, job, ok, stopped, std::move(done));
}
